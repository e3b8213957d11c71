#include "menus/input.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "dock/dock_state.hpp"

namespace mesk::ordra_gui::menus {

namespace {

bool active_layer_is_editable_raster(const DocumentTab& tab) {
    const auto& document = tab.engine.document;
    const auto id = document.active_layer_id();
    if (!id) return false;
    const auto info = document.layer_info(*id);
    return info && info->layer_type == protocol::LayerType::Raster && !info->locked && !info->has_adjustment;
}

}  // namespace

ModelInputs model_inputs(const App& app) {
    ModelInputs in;
    in.recent_files = app.recent_files;
    in.document_shown = !app.show_welcome && !app.documents.empty();
    in.editable_raster_layer = in.document_shown && active_layer_is_editable_raster(app.active_tab());
    in.language = app.menu_language;
    return in;
}

std::vector<PaletteEntry> command_palette_matches(const App& app) {
    const ModelInputs in = model_inputs(app);
    const std::vector<PaletteEntry> entries =
        build_menu_cache(in.recent_files, in.document_shown, in.editable_raster_layer, in.language);
    return search_actions(app.palette_query, entries);
}

std::vector<PanelId> docked_panels(const DockState& dock) {
    std::vector<PanelId> panels;
    for (const auto& [pane, panel] : dock.grid.panes()) panels.push_back(panel);
    return panels;
}

}  // namespace mesk::ordra_gui::menus
