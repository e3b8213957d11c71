#pragma once
// Looks that the dock's panels share: the panel frame, the raised surface of
// headers and list rows, and the standard tooltip.

#include "theme/theme_palette.hpp"

#include <mesk/ui/style.hpp>
#include <mesk/ui/tooltip.hpp>

#include <string>

namespace mesk::ordra_gui::panels {

// Panel background and 1-px border, no radius, a small shadow.
ui::BoxStyle panel_card_style(const ThemePalette& palette);
// The panel background lightened towards white (t 0.075 dark, 0.035 light).
ui::Color raised_surface(const ThemePalette& palette);
// The tooltip bubble: panel background, strong border, radius 5, shadow.
ui::BoxStyle tooltip_box_style(const ThemePalette& palette);
// The standard tooltip: a 12-px label in the text colour, 14 px from the
// element, padding 7, kept inside the window.
ui::Element with_tooltip(ui::Element content, std::string label, ui::TooltipPosition position,
                         const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels
