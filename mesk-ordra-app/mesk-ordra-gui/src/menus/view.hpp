#pragma once
// The open title-bar menu, drawn below the title bar: a click catcher that
// dismisses it, the dropdown (285 px wide, scrolling when the window is too
// short), the hidden menus gathered into More, the Image menu's open
// submenu, and the Window menu's check marks for the docked panels. Also the
// canvas context menu, whose rows are dropdown rows. Pure functions of their
// inputs; the open menu and submenu live in the application state.

#include "dock/panel_id.hpp"
#include "menus/menu_item.hpp"
#include "menus/menu_model.hpp"
#include "menus/menu_titles.hpp"
#include "settings/ui_metrics.hpp"
#include "state/files.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/geometry.hpp>
#include <mesk/ui/message.hpp>
#include <mesk/ui/style.hpp>
#include <mesk/ui/widget.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::menus {

inline constexpr float kDropdownWidth = 285.0f;
inline constexpr float kRowHeight = 22.0f;
inline constexpr float kSeparatorHeight = 5.0f;

struct MenuBarInput {
    std::optional<MenuId> open_menu;
    std::uint8_t open_submenu = 3;  // 0 Mode, 1 Adjustments, 3 none
    std::span<const RecentFileEntry> recent_files;
    MenuFacts facts;
    MenuLanguage language = MenuLanguage::English;
    ThemePalette palette;
    std::span<const PanelId> docked_panels;
    float window_width = 0;
    float window_height = 0;
    UiMetrics metrics;
};

// Nothing while no menu is open (or the index names no menu); otherwise the
// catcher, the dropdown and the submenu, bottom to top.
std::optional<ui::Element> menu_bar(const MenuBarInput& input);

// One row's content: check column, label, shortcut column, arrow column.
ui::Element dropdown_view(const MenuItem& item, bool checked, const ThemePalette& palette, const UiMetrics& metrics);

// Fills the window: an empty band of `band` px on top (the title bar stays
// reachable), below it an area whose left press sends `message`.
ui::Element click_catcher(ui::Msg message, float band);

// The popup box: background, a 1 px square border and a soft shadow.
ui::BoxStyle popup_panel_style(ui::Color background, ui::Color border);

// A row's height: 22 at the default text, taller for a larger interface
// text so its line (1.3 of the size) and the row's padding fit.
float menu_row_height(const UiMetrics& metrics);
// The dropdown's width: 285 at the default text, grown with a larger text so
// the labels and shortcuts keep their room.
float dropdown_width(const UiMetrics& metrics);

// The dropdown's height: 5 per separator, `row_height` per other row, 2
// more, within max(window_height - title_bar_height - 8, 80).
float dropdown_list_height(std::span<const MenuItem> items, float window_height, float title_bar_height,
                           float row_height = kRowHeight);

// The dropdown's left edge: after the visible titles shown before the open
// one (all of them when it is not visible), never past window_width minus
// the dropdown's width.
float dropdown_left(std::span<const std::uint8_t> visible, std::uint8_t open, MenuLanguage language,
                    float window_width, const UiMetrics& metrics);

// The rows of the More menu: a heading, the items and a separator for each
// hidden menu, then More's own items, tidied.
std::vector<MenuItem> more_menu_items(std::span<const Menu> model, std::span<const std::uint8_t> hidden);

// The canvas context menu at (x, y) in window pixels: Copy, Paste, Paste as
// New Layer, New Layer and three quick filters, with Cut, Deselect and Crop
// Image while there is a selection. Its rows are the menu bar's, in the
// user's interface font and size.
std::vector<MenuItem> canvas_context_items(bool has_selection);
// Opened near a window edge it is moved back inside the window (the
// `window` size; an empty size leaves it where it was opened).
ui::Element canvas_context_menu(float x, float y, bool has_selection, const ThemePalette& palette,
                                const UiMetrics& metrics, ui::Size window = {});

}  // namespace mesk::ordra_gui::menus
