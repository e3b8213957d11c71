#pragma once
// One row per dockable panel: everything the dock, the menus and the settings
// know of a panel. Adding a panel is its folder, its PanelId and its row in
// dock/panel_rows.cpp; the lookups below read the rows.

#include "dock/geometry.hpp"
#include "dock/panel_id.hpp"

#include <mesk/ui/fwd.hpp>
#include <mesk/ui/pane_layout.hpp>

#include <cstdint>
#include <span>
#include <string_view>

namespace mesk::ordra_gui {
class App;
struct ThemePalette;
struct UiMetrics;
}  // namespace mesk::ordra_gui

namespace mesk::ordra_gui::dock {

// What the panel shows, from the App and the window's palette and metrics.
using PanelContent = ui::Element (*)(const App& app, const ThemePalette& palette, const UiMetrics& metrics);

struct PanelRow {
    PanelId id = PanelId::None;
    std::string_view key;    // its name in the saved layout; never change it
    std::string_view title;  // title bar, tooltip, Window menu, saved panel lists
    std::string_view icon;   // embedded SVG asset
    // How it splits off its anchor when shown closed: Vertical to the right, Horizontal below.
    ui::SplitAxis opens = ui::SplitAxis::Vertical;
    // Its place (from 1) in the Window menu's panel items; 0: not in the menu.
    std::uint8_t window_menu_position = 0;
    // Its place (from 1) in the panels a fresh settings file lists as visible; 0: not listed.
    std::uint8_t default_visible_position = 0;
    PanelSizeLimits limits;
    // Without an open document it shows only its title.
    bool needs_document = false;
    PanelContent content = nullptr;
};

// The rows in PanelId order, one per panel.
std::span<const PanelRow> panel_rows();

// The panel's row; the panel must be one (is_panel).
const PanelRow& panel_row(PanelId panel);

// The panels' keys in PanelId order, for the saved layout's readers.
std::span<const std::string_view> panel_keys();

}  // namespace mesk::ordra_gui::dock
