/*
 * Gathers the panel's input afresh from the application on each call. The palette, folder, scale
 * and selected shape are filled in first, as they need no document; the entries come last, from
 * the active tab's engine.
 */
#include "panels/custom_shapes/input.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "settings/app_settings.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/engine_api/custom_shapes.hpp>
#include <mesk/support/known_folders.hpp>

namespace mesk::ordra_gui::panels::custom_shapes {

std::string shapes_folder() {
    if (!known_folders::get(known_folders::Folder::LocalAppData)) return "~/.local/share/mesk/shapes";
    return engine_api::default_custom_shapes_folder().string();
}

Input input(const App& app) {
    Input in;
    in.palette = current_theme_palette(app.theme);
    in.folder = shapes_folder();
    // A panel text size of 13 gives 1, and 19.5 gives 1.5.
    in.scale = app.settings.ui_metrics().panel_text_size / 13.0f;
    if (app.tool_state.tool.kind == protocol::ToolKind::CustomShape) in.selected = app.tool_state.tool.custom_shape;
    // Without a document there is no active tab to ask, so the entries stay empty.
    if (app.documents.empty()) return in;
    const auto& library = app.active_tab().engine.custom_shapes.shapes;
    in.entries.reserve(library.size());
    for (const auto& e : library) in.entries.push_back({e.name, e.svg, e.id});
    return in;
}

}  // namespace mesk::ordra_gui::panels::custom_shapes
