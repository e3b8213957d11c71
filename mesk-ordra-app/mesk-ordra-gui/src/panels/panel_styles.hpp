#pragma once
// Looks shared by the script and assistant panels, from the theme palette:
// the action button and the thin rule between sections.

#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/space.hpp>

namespace mesk::ordra_gui::panels {

// A bordered button: palette colour 3 at rest with text 10 and border 9;
// hovered 5 with white text and border 4; pressed 4 with white text and
// border 10; disabled 0 with text 12 and border 8. Corner radius 3.
ui::Button::StyleFn panel_button_style(const ThemePalette& palette);

// A horizontal rule 1 pixel high in the divider colour.
ui::Rule thin_rule(const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels
