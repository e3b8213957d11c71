#pragma once
// The "Palette" grid: ten rows of lightness, a column of greys and nine hues,
// from which a press picks a colour.

#include "messages/types.hpp"

#include <mesk/ui/color.hpp>
#include <mesk/ui/widget.hpp>

#include <array>
#include <cstdint>

namespace mesk::ordra_gui::color_picker {

// Red, green and blue of the cell at row 0..9 (top to bottom) and column 0..9
// (greys first, then the hues 36 to 324 degrees).
std::array<std::uint8_t, 3> grid_cell_rgb(int row, int column);
// Black over light colours (0.299 R + 0.587 G + 0.114 B above 128), else white.
ui::Color contrast_color(Rgba8 color);

// The caption and the framed 10 x 10 cells. The cell whose red, green and
// blue equal the colour's is marked; every pick carries the colour's alpha.
// Left presses set the primary colour (the selector's colour inside the
// selector), right presses the secondary colour.
ui::Element color_grid(Rgba8 color, bool in_selector);

}  // namespace mesk::ordra_gui::color_picker
