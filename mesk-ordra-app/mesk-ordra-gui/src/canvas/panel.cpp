// The Canvas panel's view: the GPU canvas program of this frame, built from
// the panel's input alone.
#include "canvas/panel.hpp"

#include "canvas/canvas_view.hpp"

#include <mesk/ordra_canvas_core/texture_update.hpp>
#include <mesk/support/log.hpp>
#include <mesk/ui/shader.hpp>

namespace mesk::ordra_gui::canvas {

ordra_canvas_core::ShaderCanvas shader_canvas_for(const PanelInput& in) {
    ordra_canvas_core::ShaderCanvas c;
    // Copying the struct copies references, so every write below still lands in the document
    // although the input is const.
    UploadCells cells = in.cells;
    // A frame that was built but never drawn leaves its changes to this one.
    if (cells.upload_ticket && !cells.upload_ticket->load()) {
        // This merge must come before the unconfirmed fields are overwritten below, or the undrawn
        // frame's changes would be lost.
        if (cells.unconfirmed_full) cells.full_upload = true;
        if (cells.unconfirmed_selection) cells.selection_dirty = true;
        if (cells.unconfirmed_region)
            cells.dirty_region = cells.dirty_region
                                     ? ordra_canvas_core::unite(*cells.dirty_region, *cells.unconfirmed_region)
                                     : *cells.unconfirmed_region;
    }
    std::optional<DirtyRect> pending = std::exchange(cells.dirty_region, std::nullopt);
    const bool full = std::exchange(cells.full_upload, false);
    // A full upload already covers the rectangle, so only one of the two is ever recorded as
    // unconfirmed.
    if (full) pending.reset();
    cells.unconfirmed_region = pending;
    cells.unconfirmed_full = full;
    // Each frame gets its own ticket, so a late confirmation of an older frame cannot count for
    // this one.
    cells.upload_ticket = std::make_shared<std::atomic<bool>>(false);
    c.upload_ticket = cells.upload_ticket;
    if (!full && pending) {
        auto packed = ordra_canvas_core::texture_update::pack_dirty_region(in.composite, in.canvas_w, *pending);
        if (packed) {
            c.texture_update = std::move(*packed);
        } else {
            log::error(kCanvasLogTarget, "failed to pack canvas texture update: {}", packed.error());
            // The pending rectangle has left its cell by now; asking for a full upload makes the
            // next build send those pixels anyway. This frame keeps full_upload false, as that was
            // read before.
            cells.full_upload = true;
        }
    }
    c.composite_pixels = in.composite_pixels;
    c.pan_offset = {in.pan_offset.first, in.pan_offset.second};
    c.selection_mask = in.selection_overlay;
    c.canvas_w = in.canvas_w;
    c.canvas_h = in.canvas_h;
    c.zoom = in.zoom;
    c.modifiers = in.modifiers;
    c.anim_time = 2.0f * in.selection_phase;
    c.full_upload = full;
    c.space_held = in.space_held;
    // Read after the merge above, so a selection change carried over from an undrawn frame is sent
    // too.
    c.selection_dirty = std::exchange(cells.selection_dirty, false);
    cells.unconfirmed_selection = c.selection_dirty;
    c.quick_mask = in.quick_mask;
    return c;
}

ui::Element canvas_panel_view(const PanelInput& input) {
    return ui::shader(CanvasWidget{shader_canvas_for(input)}).width(ui::Length::fill()).height(ui::Length::fill());
}

}  // namespace mesk::ordra_gui::canvas
