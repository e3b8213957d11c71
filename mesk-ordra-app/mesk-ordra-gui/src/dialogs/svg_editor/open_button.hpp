#pragma once
// The "Edit SVG" button with which the shape panels open the node editor on
// one SVG shape of a vector layer.

#include "theme/theme_palette.hpp"

#include <mesk/ui/widget.hpp>

#include <cstddef>
#include <cstdint>

namespace mesk::ordra_gui::panels::svg_editor {

ui::Element edit_svg_button(std::uint64_t layer_id, std::size_t shape, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels::svg_editor
