/*
 * Moves selected pixels from the active layer into the tab's floating box. It copies them, cuts
 * the hole, recomposites, and stores the earlier pixels and mask in the tab before drawing the
 * first preview.
 */
#include "transform/lift.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "selection/clipboard.hpp"
#include "transform/preview.hpp"

namespace mesk::ordra_gui {

bool lift_selection(App& app, DocumentTab& tab, std::vector<std::uint8_t> mask) {
    // The box lifts the layer's own pixels, not a live preview's.
    app.end_layer_preview_before_edit();
    auto& engine = tab.engine;
    const auto& doc = engine.document;
    TransformBox lifted = selection::clipboard::copy_from_active_layer(doc, mask, doc.width, doc.height);
    // Both checks come before the layer is written, so a failed lift leaves its pixels alone.
    if (lifted.pixels.empty() || lifted.source_width == 0 || lifted.source_height == 0) return false;
    auto before = engine.active_layer_pixels();
    if (!before) return false;
    PixelBytes cut = *before;
    selection::clipboard::leave_unselected_share(cut, mask);
    const auto layer_id = engine.document.active_layer_id();
    engine.set_active_layer_pixels(std::move(cut));
    engine.deselect();
    tab.set_selection(mask);
    // The composite with the hole is the backdrop the box floats over.
    tab.render_composite_region();
    tab.floating_paste = lifted;
    tab.transform_layer = layer_id;
    tab.layer_before_transform = std::move(*before);
    tab.selection_before_transform = std::move(mask);
    tab.transform = std::move(lifted);
    tab.transform_handle = BoxHandle::None;
    tab.transform_drag_point.reset();
    tab.transform_at_press.reset();
    // Taken after the hole is composited and before the box is drawn: the preview restores from
    // this picture, so a box in it would leave a trail.
    tab.composite_before_transform = tab.composite();
    stage_transform_preview(tab, std::nullopt);
    app.invalidate_panels();
    return true;
}

}  // namespace mesk::ordra_gui
