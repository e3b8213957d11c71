#pragma once
// The viewer's thumbnail grid: four cells a row, each with its thumbnail (or
// "..." while it is still to come, "Error" when it failed) and a short
// caption; pressing a cell selects that picture.

#include "viewer/viewer_state.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/fwd.hpp>

#include <string>
#include <string_view>

namespace mesk::ordra_gui {
struct ThemePalette;
}

namespace mesk::ordra_gui::viewer {

ui::Element browser_pane(const ViewerState& state, const ThemePalette& palette);
// A cell's look by status; the selected cell has the accent border and a
// faint accent background.
ui::Button::StyleFn thumbnail_cell_style(const ThemePalette& palette, bool selected);
// The name as it stands when it has at most 15 characters, else its first 12
// followed by "..." (characters are Unicode scalar values).
std::string thumbnail_caption(std::string_view name);

}  // namespace mesk::ordra_gui::viewer
