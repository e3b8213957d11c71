// Layer tree commands. Selecting a layer (by a click on its row, its mask
// thumbnail or by id) is handled here; the other commands come with the
// Layers panel and until then are logged and end.
#include "app/handlers.hpp"
#include "messages/layers.hpp"
#include "messages/ticks.hpp"
#include "document/document_tab.hpp"

#include <mesk/support/log.hpp>

namespace mesk::ordra_gui::handlers {

namespace {

std::string_view target_name(LayerEditTarget t) { return t == LayerEditTarget::Mask ? "Mask" : "Pixels"; }

bool layer_has_mask(const engine_api::Engine& engine, std::uint64_t id) {
    for (const auto& layer : engine.document.layers)
        if (layer.id == id) return layer.mask.has_value();
    return false;
}

std::uint64_t active_layer_id(const engine_api::Engine& engine) {
    return engine.document.active_layer_id().value_or(0);
}

ui::Task layers(App& app, msg::LayerTargetSelect& m) {
    if (app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    if (!engine.document.layer_info(m.layer_id)) {
        log::warn(kAppLogTarget, "LayerTargetSelect({}, {}): layer does not exist", m.layer_id, target_name(m.target));
        return ui::Task::none();
    }
    if (m.target == LayerEditTarget::Mask && !layer_has_mask(engine, m.layer_id)) {
        log::warn(kAppLogTarget, "LayerTargetSelect({}, Mask): mask does not exist", m.layer_id);
        return ui::Task::none();
    }
    app.layer_context_menu.reset();
    if (m.layer_id != active_layer_id(engine)) engine.set_active_layer(m.layer_id);
    const std::uint64_t active = active_layer_id(engine);
    engine.set_editing_mask(m.target == LayerEditTarget::Mask && active != 0 && layer_has_mask(engine, active));
    app.tool_notice.reset();
    tab.layer_rows = engine.document.layer_infos();
    app.invalidate_composite();
    app.invalidate_panels();
    return ui::Task::done(msg::RequestRender{});
}

template <class M>
ui::Task layers(App& app, M& m) {
    return not_built(app, m);
}

}  // namespace

ui::Task handle(App& app, group::Layers& m) {
    return std::visit([&](auto& message) { return layers(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
