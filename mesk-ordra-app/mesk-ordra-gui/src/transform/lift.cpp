#include "transform/lift.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "transform/preview.hpp"

namespace mesk::ordra_gui {

void float_lifted_pixels(App& app, DocumentTab& tab, std::vector<std::uint8_t> mask, TransformBox lifted,
                         PixelBytes before, PixelBytes cut) {
    auto& engine = tab.engine;
    const auto layer_id = engine.document.active_layer_id();
    engine.set_active_layer_pixels(std::move(cut));
    engine.deselect();
    tab.set_selection(mask);
    // The composite with the hole is the backdrop the box floats over.
    tab.render_composite_region();
    tab.floating_paste = lifted;
    tab.transform_layer = layer_id;
    tab.layer_before_transform = std::move(before);
    tab.selection_before_transform = std::move(mask);
    tab.transform = std::move(lifted);
    tab.transform_handle = BoxHandle::None;
    tab.transform_drag_point.reset();
    tab.transform_at_press.reset();
    tab.composite_before_transform = tab.composite;
    stage_transform_preview(tab, std::nullopt);
    app.invalidate_panels();
}

}  // namespace mesk::ordra_gui
