#include "document/scratch_run.hpp"

#include "document/document_tab.hpp"

#include <utility>

namespace mesk::ordra_gui {

std::expected<engine_api::Engine, std::string> scratch_copy(DocumentTab& tab) {
    // Strokes still finishing belong to the document before the work.
    tab.engine.apply_all_finished_strokes();
    auto copy = engine_api::Engine::duplicate_document(tab.engine);
    if (!copy) return std::unexpected(std::move(copy.error()));
    copy->document.active_layer = tab.engine.document.active_layer;
    copy->brush = tab.engine.brush;
    copy->set_brush_color(tab.engine.brush_color());
    copy->document.clear_history();
    return std::move(*copy);
}

void take_scratch_result(DocumentTab& tab, engine_api::Engine& result, std::string label) {
    engine_api::Engine& live = tab.engine;
    const auto active_before = live.document.active_layer_id();
    if (!result.document.history.empty()) {
        // The work's layers take the place of the document's, as one step
        // whose undo brings the layers before back.
        mesk::document::LayerList before = std::move(live.document.layers);
        live.document.layers = std::move(result.document.layers);
        live.document.active_layer = result.document.active_layer;
        live.document.record_hierarchy_change(std::move(before), active_before, live.document.active_layer_id(),
                                              std::move(label));
        live.rebuild_caches();
        tab.note_change();
    } else {
        // Only the choice of layer changed: the lists are alike.
        live.document.active_layer = result.document.active_layer;
    }
    // Mask editing goes on only on the layer it was on, while that layer
    // keeps its mask: left on, the next stroke would paint a mask onto a
    // layer the work made active.
    const auto& doc = live.document;
    if (doc.active_layer_id() != active_before || doc.active_layer >= doc.layers.size() ||
        !doc.layers[doc.active_layer].mask)
        live.set_editing_mask(false);
    live.brush = result.brush;
    live.set_brush_color(result.brush_color());
    tab.composite_marked = tab.panels_marked = true;
}

}  // namespace mesk::ordra_gui
