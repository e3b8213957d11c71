/*
 * Connects the canvas program with the application in both directions. Events go through the
 * program's own update, and the canvas message it returns is rewrapped as an application message.
 * For drawing, a tab's state is turned into the program of one frame. That build also moves the
 * tab's pending upload marks into unconfirmed fields behind a new ticket, so each build relies on
 * what the previous one left there.
 */
#include <mesk/ordra_gui/canvas_view.hpp>

#include <mesk/ordra_canvas_core/texture_update.hpp>
#include <mesk/support/log.hpp>

namespace mesk::ordra_gui::canvas {

namespace cm = ordra_canvas_core::canvas_message;

std::pair<ui::Status, std::optional<Message>> CanvasWidget::update(State& s, const ui::Event& e, const ui::Rect& b,
                                                                   ui::Cursor c) const {
    auto [status, message] = program.update(s, e, b, c);
    // Stays empty when the program reports nothing or a kind not listed here; the status is
    // returned either way.
    std::optional<Message> out;
    if (message) {
        if (auto* v = std::get_if<cm::ViewChanged>(&*message)) out = Message(msg::CanvasWheelZoom{v->pan_x, v->pan_y, v->zoom});
        else if (auto* h = std::get_if<cm::Hovered>(&*message)) out = Message(msg::PointerPixel{h->x, h->y});
        else if (auto* p = std::get_if<cm::Pressed>(&*message))
            out = Message(msg::CanvasPressed{p->at, p->x, p->y, p->modifiers});
        else if (auto* d = std::get_if<cm::Dragged>(&*message)) out = Message(msg::CanvasDragged{d->at, d->x, d->y});
        else if (std::holds_alternative<cm::Released>(*message)) out = Message(msg::CanvasReleased{});
        else if (auto* c = std::get_if<cm::ContextRequested>(&*message))
            out = Message(msg::OpenCanvasContextMenu{c->x, c->y, c->window_x, c->window_y});
    }
    return {status, std::move(out)};
}

ordra_canvas_core::ShaderCanvas shader_canvas_for(const DocumentTab& tab, float selection_phase,
                                                  std::uint32_t modifiers, bool space_held) {
    ordra_canvas_core::ShaderCanvas c;
    const auto& doc = tab.document.document;
    // A frame that was built but never drawn leaves its changes to this one.
    if (tab.upload_ticket && !tab.upload_ticket->load()) {
        // Example: a frame takes rectangle A and is never drawn, then B becomes dirty. The ticket
        // still reads false, so this build sends the union of A and B.
        if (tab.unconfirmed_full) tab.full_upload = true;
        if (tab.unconfirmed_selection) tab.selection_dirty = true;
        if (tab.unconfirmed_region)
            tab.dirty_region = tab.dirty_region ? ordra_canvas_core::unite(*tab.dirty_region, *tab.unconfirmed_region)
                                                : *tab.unconfirmed_region;
    }
    // Emptying the cells here means a change made after this build is left for the next one.
    std::optional<DirtyRect> pending = std::exchange(tab.dirty_region, std::nullopt);
    const bool full = std::exchange(tab.full_upload, false);
    if (full) pending.reset();
    // Stored after the reset, so a full upload leaves no rectangle to carry over.
    tab.unconfirmed_region = pending;
    tab.unconfirmed_full = full;
    tab.upload_ticket = std::make_shared<std::atomic<bool>>(false);
    c.upload_ticket = tab.upload_ticket;
    if (!full && pending) {
        auto packed = ordra_canvas_core::texture_update::pack_dirty_region(tab.composite, doc.width, *pending);
        if (packed) {
            c.texture_update = std::move(*packed);
        } else {
            log::error(kCanvasLogTarget, "failed to pack canvas texture update: {}", packed.error());
            // Without this the rectangle could be lost, since its cell is already empty and a
            // drawn frame would confirm it.
            tab.full_upload = true;
        }
    }
    c.composite_pixels = tab.composite_pixels;
    c.pan_offset = {tab.pan_offset.first, tab.pan_offset.second};
    c.selection_mask = tab.selection_overlay;
    c.canvas_w = doc.width;
    c.canvas_h = doc.height;
    c.zoom = tab.zoom;
    c.modifiers = modifiers;
    // A phase from 0 to 1 gives a time from 0 to 2, so 0.25 becomes 0.5.
    c.anim_time = 2.0f * selection_phase;
    c.full_upload = full;
    c.space_held = space_held;
    c.selection_dirty = std::exchange(tab.selection_dirty, false);
    // Overwritten on every build, also with false, so a confirmed selection change is not sent
    // again.
    tab.unconfirmed_selection = c.selection_dirty;
    c.quick_mask = tab.quick_mask;
    return c;
}

}  // namespace mesk::ordra_gui::canvas
