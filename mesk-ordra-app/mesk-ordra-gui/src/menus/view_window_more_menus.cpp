// The View, Window and More menus: the same in every build, every leaf
// enabled. The More menu's hidden-menu sections are the menu bar's to add.
#include "menus/menu_builders.hpp"

#include "dock/panel_row.hpp"
#include "menus/menu_model.hpp"

#include <algorithm>
#include <iterator>

namespace mesk::ordra_gui::menus {

// Positions count from 1 in the order of the Window menu. Position 0 is refused first, so a row
// whose window_menu_position is 0 is never returned. If two rows share a position, the first in
// panel_rows() wins and the other is never found.
std::optional<PanelId> window_item_panel(std::size_t position) {
    if (position < 1) return std::nullopt;
    for (const dock::PanelRow& row : dock::panel_rows())
        if (row.window_menu_position == position) return row.id;
    // Also the answer for a position past the last panel, which is how window_menu() knows to
    // stop.
    return std::nullopt;
}

// A position without a panel gives false: the && stops before the empty optional is read.
bool window_item_checked(std::size_t position, std::span<const PanelId> docked_panels) {
    const std::optional<PanelId> panel = window_item_panel(position);
    return panel && std::ranges::find(docked_panels, *panel) != docked_panels.end();
}

namespace detail {

// The shortcut strings are text for the row; nothing in this function binds a key.
std::vector<MenuItem> view_menu() {
    using A = MenuAction;
    return {
        MenuItem::action("Zoom In", "Ctrl++", A::ZoomIn),
        MenuItem::action("Zoom Out", "Ctrl+-", A::ZoomOut),
        MenuItem::action("Fit The Area", "Ctrl+0", A::FitTheArea),
        MenuItem::action("Pixel to Pixel", "Ctrl+1", A::PixelToPixel),
        MenuItem::action("Reset Pan", "", A::ResetPan),
        separator(),
        MenuItem::action("Viewer Mode", "Shift+Esc", A::ViewerMode),
    };
}

std::vector<MenuItem> window_menu() {
    using A = MenuAction;
    // The label and the preset are independent: the row shows the label, while the preset decides
    // what is applied. "Theme: Dark" selects ThemePreset::Photopea, for example.
    const auto theme = [](std::string_view label, ThemePreset preset) {
        return MenuItem::action(label, "", A::theme(preset));
    };
    // The panels first, in their rows' menu order, each under its title.
    std::vector<MenuItem> items;
    // Stops at the first position without a panel, so positions must run 1, 2, 3 with no gap: with
    // 1, 2 and 4 taken, the panel at 4 gets no row. Position p lands at index p - 1.
    for (std::size_t position = 1; const auto panel = window_item_panel(position); ++position)
        items.push_back(MenuItem::action(title(*panel), "", A::toggle_panel(*panel)));
    std::vector<MenuItem> rest{
        separator(),
        theme("Theme: Dark", ThemePreset::Photopea),
        theme("Theme: Classic", ThemePreset::Photoshop),
        theme("Theme: ProDark (Monokai)", ThemePreset::ProDark),
        theme("Theme: Amoled (Dracula)", ThemePreset::Amoled),
        theme("Theme: Classic Light (Solarized)", ThemePreset::PhotoshopLight),
        theme("Theme: ProLight (Nord)", ThemePreset::ProLight),
        theme("Theme: Breeze Dark", ThemePreset::BreezeDark),
        theme("Theme: Breeze Light", ThemePreset::BreezeLight),
        theme("Theme: Breeze High Contrast", ThemePreset::BreezeHighContrast),
        theme("Theme: KDE Blender", ThemePreset::KritaBlender),
        theme("Theme: KDE Bright", ThemePreset::KritaBright),
        theme("Theme: KDE Dark", ThemePreset::KritaDark),
        theme("Theme: KDE Orange", ThemePreset::KritaDarkOrange),
        theme("Theme: KDE Deep", ThemePreset::KritaDarker),
        theme("Theme: KDE Neutral", ThemePreset::KritaNeutral),
        separator(),
        MenuItem::action("Open Documents", "", A::OpenDocuments),
        MenuItem::action("Reset Layout", "", A::ResetLayout),
    };
    // The rows are moved out of `rest`, which is not used again.
    items.insert(items.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return items;
}

std::vector<MenuItem> more_menu() { return {MenuItem::action("About", "", MenuAction::About)}; }

}  // namespace detail
}  // namespace mesk::ordra_gui::menus
