// Layer masks and the layer context menu: add, remove and toggle a layer's
// mask (each listed in the history although the pixels stay), open the menu
// on a row or a mask thumbnail, close it.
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

// One history entry for a mask step: a pixel edit of the layer from its
// pixels before the step to its pixels after, pushed although they are
// equal, so the step is listed and its undo and redo keep every byte.
void record_mask_step(engine_api::Engine& engine, std::size_t index, std::vector<std::uint8_t> before,
                      std::string label) {
    auto& doc = engine.document;
    if (index >= doc.layers.size()) return;
    document::PixelEditHalf old_half{std::move(before), std::nullopt, std::nullopt};
    document::PixelEditHalf new_half{doc.layers[index].pixels, std::nullopt, std::nullopt};
    doc.modified = true;
    doc.history.push(std::make_unique<document::PixelEditCommand>(std::move(old_half), std::move(new_half),
                                                                  std::move(label), std::nullopt, std::nullopt, index,
                                                                  std::nullopt));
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
// may be another one, whose pixels must not become this step's "before".
ui::Task masks(App& app, msg::AddLayerMask& m) {
    app.layer_context_menu.reset();
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    if (!find_layer(engine, m.layer_id)) return app.finish_update();
    auto before = engine.layer_pixels(m.layer_id).value_or(std::vector<std::uint8_t>{});
    engine.add_layer_mask(m.layer_id);
    engine.set_active_layer(m.layer_id);
    engine.set_editing_mask(active_has_mask(engine));
    record_mask_step(engine, index_of(engine, m.layer_id), std::move(before), "Add Layer Mask");
    return mask_tail(app, tab);
}

ui::Task masks(App& app, msg::RemoveLayerMask& m) {
    app.layer_context_menu.reset();
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    if (!find_layer(engine, m.layer_id)) return app.finish_update();
    auto before = engine.layer_pixels(m.layer_id).value_or(std::vector<std::uint8_t>{});
    engine.set_active_layer(m.layer_id);
    const std::size_t index = engine.document.active_layer;
    engine.remove_layer_mask(m.layer_id);
    if (active_layer_id(engine) == m.layer_id) engine.set_editing_mask(false);
    record_mask_step(engine, index, std::move(before), "Remove Layer Mask");
    return mask_tail(app, tab);
}

ui::Task masks(App& app, msg::ToggleLayerMask& m) {
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    if (!find_layer(engine, m.layer_id)) return app.finish_update();
    const bool had_mask = layer_has_mask(engine, m.layer_id);
    auto before = engine.layer_pixels(m.layer_id).value_or(std::vector<std::uint8_t>{});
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
    record_mask_step(engine, index, std::move(before), std::move(label));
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
