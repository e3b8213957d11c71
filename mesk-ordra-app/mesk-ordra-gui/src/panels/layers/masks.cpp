// Layer masks and the layer context menu: add, remove and toggle a layer's
// mask (each a history step that undo and redo reverse), open the menu on a
// row or a mask thumbnail, close it.
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/layers.hpp"
#include "messages/masks.hpp"
#include "messages/ticks.hpp"
#include "panels/layers/commands.hpp"

#include <mesk/document/commands.hpp>
#include <mesk/support/log.hpp>

#include <memory>

namespace mesk::ordra_gui::handlers {

namespace {

using namespace panels::layers;

// What a mask step's history entry keeps on each side: the layer's whole
// mask, so that undo and redo give it back or take it away.
document::MaskState mask_state(const engine_api::Engine& engine, std::uint64_t id) {
    for (const auto& layer : engine.document.layers)
        if (layer.id == id) return document::MaskState::of(layer);
    return {};
}

std::size_t index_of(const engine_api::Engine& engine, std::uint64_t id) {
    const auto& layers = engine.document.layers;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == id) return i;
    return layers.size();
}

bool active_has_mask(const engine_api::Engine& engine) {
    const auto& doc = engine.document;
    return doc.active_layer < doc.layers.size() && doc.layers[doc.active_layer].mask.has_value();
}

ui::Task mask_tail(App& app, DocumentTab& tab) {
    app.tool_notice.reset();
    tab.unsaved = true;
    refresh_rows(tab);
    return refresh_tail(app);
}

// An id that names no layer changes and records nothing: the active layer
// may be another one, whose mask must not become this step's "before".
ui::Task masks(App& app, msg::AddLayerMask& m) {
    app.layer_context_menu.reset();
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    if (!find_layer(engine, m.layer_id)) return app.finish_update();
    auto before = mask_state(engine, m.layer_id);
    engine.add_layer_mask(m.layer_id);
    engine.set_active_layer(m.layer_id);
    engine.set_editing_mask(active_has_mask(engine));
    engine.document.record_mask_change(index_of(engine, m.layer_id), std::move(before), "Add Layer Mask");
    return mask_tail(app, tab);
}

ui::Task masks(App& app, msg::RemoveLayerMask& m) {
    app.layer_context_menu.reset();
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    if (!find_layer(engine, m.layer_id)) return app.finish_update();
    auto before = mask_state(engine, m.layer_id);
    engine.set_active_layer(m.layer_id);
    const std::size_t index = engine.document.active_layer;
    engine.remove_layer_mask(m.layer_id);
    if (active_layer_id(engine) == m.layer_id) engine.set_editing_mask(false);
    engine.document.record_mask_change(index, std::move(before), "Remove Layer Mask");
    return mask_tail(app, tab);
}

ui::Task masks(App& app, msg::ToggleLayerMask& m) {
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    if (!find_layer(engine, m.layer_id)) return app.finish_update();
    const bool had_mask = layer_has_mask(engine, m.layer_id);
    auto before = mask_state(engine, m.layer_id);
    engine.set_active_layer(m.layer_id);
    const std::size_t index = engine.document.active_layer;
    engine.toggle_layer_mask(m.layer_id);
    std::string label;
    if (had_mask) {
        label = "Remove Layer Mask";
        if (active_layer_id(engine) == m.layer_id) engine.set_editing_mask(false);
    } else {
        engine.set_active_layer(m.layer_id);
        label = "Add Layer Mask";
        engine.set_editing_mask(active_has_mask(engine));
    }
    engine.document.record_mask_change(index, std::move(before), std::move(label));
    return mask_tail(app, tab);
}

ui::Task masks(App& app, msg::OpenLayerContextMenu& m) {
    const auto& engine = app.active_tab().engine;
    const bool exists = engine.document.layer_info(m.layer_id).has_value();
    if (!exists || (m.target == LayerEditTarget::Mask && !layer_has_mask(engine, m.layer_id))) {
        log::warn(kAppLogTarget, "Layer context target is stale: id={} target={}", m.layer_id, target_name(m.target));
        app.layer_context_menu.reset();
        return ui::Task::none();
    }
    group::Layers select = msg::LayerTargetSelect{m.layer_id, m.target};
    ui::Task task = handle(app, select);
    app.layer_context_menu = LayerContextMenu{m.layer_id, m.x, m.y, m.target};
    return task;
}

ui::Task masks(App& app, msg::CloseLayerContextMenu&) {
    app.layer_context_menu.reset();
    app.adjustment_picker_target.reset();
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::Masks& m) {
    return std::visit([&](auto& message) { return masks(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
