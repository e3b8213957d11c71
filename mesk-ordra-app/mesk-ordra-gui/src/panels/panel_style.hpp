#pragma once
// Looks that the dock's panels share: the panel frame, the raised surface of
// headers and list rows, the standard tooltip, the bordered action button and
// the thin rule between sections.

#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/style.hpp>
#include <mesk/ui/tooltip.hpp>

#include <string>

namespace mesk::ordra_gui::panels {

// Panel background and 1-px border, no radius, a small shadow.
ui::BoxStyle panel_card_style(const ThemePalette& palette);
// The standard tooltip around any element (the bubble of
// widgets/tooltips.hpp): a 12-px label in the text colour, 14 px from the
// element, padding 7, kept inside the window.
ui::Element with_tooltip(ui::Element content, std::string label, ui::TooltipPosition position,
                         const ThemePalette& palette);

// A bordered button: palette colour 3 at rest with text 10 and border 9;
// hovered 5 with white text and border 4; pressed 4 with white text and
// border 10; disabled 0 with text 12 and border 8. Corner radius 3.
ui::Button::StyleFn panel_button_style(const ThemePalette& palette);

// A horizontal rule 1 pixel high in the divider colour.
ui::Rule thin_rule(const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels
