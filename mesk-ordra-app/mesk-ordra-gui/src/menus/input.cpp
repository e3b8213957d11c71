/*
 * Reduces the app's state to the plain facts from which the menus and the command palette are
 * built. model_inputs reads the active document with the help of the two predicates above it.
 * command_palette_matches passes that result to build_menu_cache and searches the entries with the
 * typed query, so each call works from the present state.
 */
#include "menus/input.hpp"

#include "app/app.hpp"
#include "dock/dock_state.hpp"
#include "document/document_tab.hpp"
#include "panels/history/steps.hpp"

namespace mesk::ordra_gui::menus {

namespace {

bool active_layer_is_editable_raster(const DocumentTab& tab) {
    const auto& document = tab.engine.document;
    const auto id = document.active_layer_id();
    if (!id) return false;
    const auto info = document.layer_info(*id);
    return info && info->layer_type == protocol::LayerType::Raster && !info->locked && !info->has_adjustment;
}

// Whether Reselect would change the selection: the selection it brings back
// differs from the one there is.
bool reselect_changes(const DocumentTab& tab) {
    // With no earlier selection kept there is nothing to bring back, and the answer is false.
    const auto* kept = tab.selection_steps.earlier(tab.engine.document.history, 0);
    return kept && !kept->same_as(tab.engine.document.selection_mask);
}

}  // namespace

ModelInputs model_inputs(const App& app) {
    ModelInputs in;
    in.recent_files = app.recent_files;
    MenuFacts& facts = in.facts;
    facts.document_shown = !app.show_welcome && !app.documents.empty();
    in.language = app.menu_language;
    // The active tab is asked for only once a document is known to be shown. Before that the
    // remaining facts keep their defaults, while recent files and language are already filled in.
    if (!facts.document_shown) return in;
    const DocumentTab& tab = app.active_tab();
    facts.editable_raster_layer = active_layer_is_editable_raster(tab);
    facts.has_selection = tab.engine.document.selection_mask.has_value();
    facts.can_deselect = facts.has_selection || tab.transform.has_value();
    facts.can_reselect = reselect_changes(tab);
    facts.has_saved_selection = tab.saved_selection.has_value();
    facts.can_undo = handlers::undo_would_act(tab);
    facts.can_redo = handlers::redo_would_act(tab);
    const auto& doc = tab.engine.document;
    // Index 0 is the bottom layer. With 3 layers, 1 and 2 have one below; 0 has none, and 3 is out
    // of range and also gives false.
    facts.has_layer_below = doc.active_layer > 0 && doc.active_layer < doc.layers.size();
    return in;
}

std::vector<PaletteEntry> command_palette_matches(const App& app) {
    const ModelInputs in = model_inputs(app);
    const std::vector<PaletteEntry> entries = build_menu_cache(in.recent_files, in.facts, in.language);
    return search_actions(app.palette_query, entries);
}

std::vector<PanelId> docked_panels(const DockState& dock) {
    std::vector<PanelId> panels;
    for (const auto& [pane, panel] : dock.grid.panes()) panels.push_back(panel);
    return panels;
}

}  // namespace mesk::ordra_gui::menus
