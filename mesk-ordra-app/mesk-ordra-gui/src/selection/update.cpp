// The selection commands: the Select tool's rectangle, Select All, Deselect,
// Inverse, the selection mode, Save and Load Selection, Selection to Layer
// Mask, the quick mask and Clear.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "menus/command_rows.hpp"
#include "messages/selection.hpp"
#include "messages/shapes.hpp"
#include "messages/ticks.hpp"
#include "messages/transform.hpp"
#include "painting/press.hpp"
#include "raster/mask_edits.hpp"
#include "selection/combine_mode.hpp"
#include "transform/preview.hpp"
#include "transform/selection_box.hpp"

#include <mesk/support/numeric.hpp>

#include <chrono>
#include <cmath>
#include <span>

namespace mesk::ordra_gui::handlers {

namespace {


// min and max that take the other operand when one is NaN.
float low(float a, float b) { return std::fmin(a, b); }
float high(float a, float b) { return std::fmax(a, b); }

ui::Task select(App& app, msg::SelectRectStart& m) {
    app.active_tab().selection_rect_drag = PointDrag{{m.x, m.y}, {m.x, m.y}};
    return app.finish_update();
}

ui::Task select(App& app, msg::SelectRectDrag& m) {
    if (auto& drag = app.active_tab().selection_rect_drag) drag->current = {m.x, m.y};
    return app.finish_update();
}

ui::Task select(App& app, msg::Deselect&);

ui::Task select(App& app, msg::SelectRectEnd&) {
    DocumentTab& tab = app.active_tab();
    const auto drag = std::exchange(tab.selection_rect_drag, std::nullopt);
    if (!drag) return app.finish_update();
    const auto [sx, sy] = drag->start;
    const auto [cx, cy] = drag->current;
    const std::uint32_t x0 = saturate_u32(low(sx, cx)), y0 = saturate_u32(low(sy, cy));
    const std::uint32_t x1 = saturate_u32(high(sx, cx)), y1 = saturate_u32(high(sy, cy));
    // A click, or a drag along one line, selects nothing; in the replacing
    // mode it drops the selection there was, as a click beside it does in
    // every editor.
    if (x1 <= x0 || y1 <= y0) {
        const bool replaces = selection::combine_mode(app.modifiers, tab.selection_mode) == SelectionCombineMode::Replace;
        if (replaces && tab.engine.document.selection_mask && !tab.transform) {
            msg::Deselect deselect;
            return select(app, deselect);
        }
        return app.finish_update();
    }
    auto previous = selection_copy(tab);
    tab.engine.select_rect(x0, y0, x1, y1);
    app.commit_selection_mask(std::move(previous));
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

ui::Task select(App& app, msg::SelectAll&) {
    // A floating box is put down first: placing it later would drop the new
    // selection with the one it was lifted with.
    app.apply_running_transform();
    DocumentTab& tab = app.active_tab();
    remember_selection(tab);
    tab.engine.select_all();
    tab.selection_sync_pending = true;
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task select(App& app, msg::Deselect&) {
    // A floating box is cancelled first, so the pixels it lifted go back into
    // their layer and the selection they came from is the one removed.
    if (app.active_tab().transform) {
        group::Transform cancel = msg::TransformCancel{};
        (void)handle(app, cancel);
    }
    DocumentTab& tab = app.active_tab();
    // The mask goes away: it moves into the list, no copy of it is made.
    auto& mask = tab.engine.document.selection_mask;
    remember_selection(tab, mask ? std::optional(std::move(*mask)) : std::nullopt);
    tab.selection_rect_drag.reset();
    tab.selection_bounds.reset();
    tab.engine.deselect();
    tab.set_selection(std::nullopt);
    return handlers::render_now(app);
}

ui::Task select(App& app, msg::InvertSelection&) {
    DocumentTab& tab = app.active_tab();
    remember_selection(tab);
    tab.engine.invert_selection();
    tab.selection_sync_pending = true;
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

ui::Task select(App& app, msg::SetSelectionMode& m) {
    app.active_tab().selection_mode = m.mode;
    return app.finish_update();
}

// Without a selection there is nothing to save: the selection saved before
// is kept, and the user is told.
ui::Task select(App& app, msg::SaveSelection&) {
    DocumentTab& tab = app.active_tab();
    auto selection = selection_copy(tab);
    if (!selection) {
        show_status(app, "There is no selection to save", std::chrono::seconds(5), true);
        return app.finish_update();
    }
    tab.saved_selection = std::move(selection);
    show_status(app, "Selection saved", std::chrono::seconds(3), false);
    return app.finish_update();
}

ui::Task select(App& app, msg::LoadSelection&) {
    DocumentTab& tab = app.active_tab();
    if (!tab.saved_selection) {
        show_status(app, "No selection has been saved in this document", std::chrono::seconds(5), true);
        return app.finish_update();
    }
    // The engine keeps its mask when the saved one no longer fits the canvas.
    const auto& doc = tab.engine.document;
    if (tab.saved_selection->size() != std::size_t(doc.width) * doc.height) {
        show_status(app, "The saved selection does not fit the canvas since its size changed", std::chrono::seconds(6),
                    true);
        return app.finish_update();
    }
    app.apply_running_transform();  // as for Select All
    remember_selection(tab);
    tab.engine.set_selection_mask(*tab.saved_selection);
    tab.selection_sync_pending = true;
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task select(App& app, msg::SelectionToLayerMask&) {
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    auto& doc = engine.document;
    const std::uint64_t target = active_layer_id(tab);
    auto mask = selection_copy(tab);
    if (!mask) {
        show_status(app, "Convert Selection to Layer Mask needs a selection", std::chrono::seconds(5), true);
        return app.finish_update();
    }
    const auto has_layer = [&] {
        return std::any_of(doc.layers.begin(), doc.layers.end(), [&](const auto& l) { return l.id == target; });
    };
    // The mask before, for the undo, which takes away a mask this step made;
    // a stroke still finishing is recorded first, as its own step.
    engine.record_finished_strokes();
    std::optional<document::MaskState> before;
    for (const auto& l : doc.layers)
        if (l.id == target) before = document::MaskState::of(l);
    const bool had_mask = has_layer() && std::any_of(doc.layers.begin(), doc.layers.end(), [&](const auto& l) {
        return l.id == target && l.mask.has_value();
    });
    if (!had_mask) engine.add_layer_mask(target);
    engine.set_layer_mask(target, *mask,
                          protocol::MaskBounds{0, 0, std::int32_t(std::min<std::uint32_t>(doc.height, INT32_MAX)),
                                               std::int32_t(std::min<std::uint32_t>(doc.width, INT32_MAX))});
    engine.set_editing_mask(doc.active_layer < doc.layers.size() && doc.layers[doc.active_layer].mask.has_value());
    const std::uint64_t pushes = doc.history.pushes();
    if (before)
        for (std::size_t i = 0; i < doc.layers.size(); ++i)
            if (doc.layers[i].id == target) doc.record_mask_change(i, std::move(*before), "Selection to Layer Mask");
    // The selection became the mask: the entry drops it, and its undo gives it back.
    deselect_with_step(tab, pushes, std::move(mask));
    tab.note_change();
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task select(App& app, msg::ToggleQuickMask&) {
    DocumentTab& tab = app.active_tab();
    tab.quick_mask = !tab.quick_mask;
    return app.finish_update();
}

ui::Task select(App& app, msg::ClearSelectedPixels&) {
    DocumentTab& tab = app.active_tab();
    // While a box floats the selection is the box: a box of pixels is taken
    // away, leaving the hole it was lifted from, and a box on the outline
    // first gives the selection it shows.
    if (tab.transform && box_holds_outline(tab)) app.apply_running_transform();
    if (discard_floating_box(tab, "Clear Selection")) {
        app.invalidate_composite();
        app.invalidate_panels();
        return handlers::render_now(app);
    }
    const auto& doc = tab.engine.document;
    // The mask being edited is cleared to its value beyond its edges, on any
    // kind of layer; the layer's pixels and shapes stay.
    if (raster::mask_is_edited(tab)) {
        if (doc.layers[doc.active_layer].locked) return menus::refuse_unpaintable(app, "Clear");
        app.end_layer_preview_before_edit();
        const auto& selection = doc.selection_mask;
        raster::clear_mask(tab.engine,
                           selection ? std::optional(std::span<const std::uint8_t>(*selection)) : std::nullopt,
                           selection ? "Clear Selection" : "Clear Layer");
        app.invalidate_composite();
        app.invalidate_panels();
        return app.finish_update();
    }
    // On a vector layer with a shape chosen, Clear (the Delete key) removes
    // that shape, as the canvas panel's Delete does.
    if (tab.selected_shape && doc.active_layer < doc.layers.size() &&
        doc.layers[doc.active_layer].layer_type == protocol::LayerType::Vector) {
        group::Shapes remove = msg::DeleteSelectedShape{};
        return handle(app, remove);
    }
    // A layer drawn from shapes or text would draw the cleared pixels again,
    // and a locked one keeps them: say so instead of seeming to clear.
    if (!menus::active_raster_is_paintable(tab)) return menus::refuse_unpaintable(app, "Clear");
    app.end_layer_preview_before_edit();
    // The engine records the cleared pixels; clearing nothing records nothing,
    // and the user is told there was nothing to clear.
    const std::size_t steps = tab.engine.document.history.pushes();
    tab.engine.clear_selection_pixels();
    if (tab.engine.document.history.pushes() == steps)
        show_status(app, "Nothing to clear: those pixels of the layer are already empty", std::chrono::seconds(4),
                    false);
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::Selection& m) {
    if (app.documents.empty()) return app.finish_update();
    return std::visit([&](auto& message) { return select(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
