#pragma once
// What the dock gathers from App for the Color Palette panel.

#include "app/fwd.hpp"
#include "panels/color_picker/view.hpp"

namespace mesk::ordra_gui::color_picker {

PaletteInput palette_input(const App& app, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::color_picker
