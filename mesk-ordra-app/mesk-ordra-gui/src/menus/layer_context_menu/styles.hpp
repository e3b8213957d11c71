#pragma once
// The looks of the layer context menu and the adjustment-layer picker; the
// rule style is also the canvas context menu's separator.

#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/style.hpp>

namespace mesk::ordra_gui::layer_context_menu {

// Entries: palette colour 2 under the pointer, colour 1 otherwise, text in
// colour 10, no border.
ui::ButtonStyle item_style(const ThemePalette& palette, ui::ButtonStatus status);
// A full 1 px line in the given colour with square ends.
ui::RuleStyle rule_style(ui::Color color);
// The menu's box: colour 1, a 1 px border in colour 9, corners of 4, a shadow.
ui::BoxStyle panel_style(const ThemePalette& palette);
// The picker's box: as the menu's with corners of 5.
ui::BoxStyle picker_panel_style(const ThemePalette& palette);

}  // namespace mesk::ordra_gui::layer_context_menu
