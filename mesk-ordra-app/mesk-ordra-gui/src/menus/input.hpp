#pragma once
// The application facts the menu bar and the command palette build the menu
// model from, read the same way for both so they always offer the same
// commands with the same enabled states.

#include "dock/panel_id.hpp"
#include "menus/menu_model.hpp"
#include "menus/menu_titles.hpp"
#include "menus/palette_search.hpp"
#include "state/files.hpp"

#include <span>
#include <vector>

namespace mesk::ordra_gui {
class App;
struct DockState;
}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::menus {

struct ModelInputs {
    std::span<const RecentFileEntry> recent_files;
    MenuFacts facts;
    MenuLanguage language = MenuLanguage::English;
};

ModelInputs model_inputs(const App& app);

// The palette's current matches: its query over the entries of the menu
// model built from model_inputs.
std::vector<PaletteEntry> command_palette_matches(const App& app);

// The panels shown in a pane of the dock's tiled area (not on a side rail,
// not floating).
std::vector<PanelId> docked_panels(const DockState& dock);

}  // namespace mesk::ordra_gui::menus
