#pragma once
// What the dock gathers from App for the Color Palette panel.

#include "panels/color_picker/view.hpp"

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::color_picker {

PaletteInput palette_input(const App& app, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::color_picker
