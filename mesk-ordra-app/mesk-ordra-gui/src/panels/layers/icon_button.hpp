#pragma once
// The small icon buttons of the Layers panel and its toolbar: an embedded
// SVG icon tinted with the text colour, in a button with no background in
// any state, with its label as a tooltip below.

#include "theme/theme_palette.hpp"

#include <mesk/ui/geometry.hpp>
#include <mesk/ui/image_handle.hpp>
#include <mesk/ui/message.hpp>
#include <mesk/ui/widget.hpp>

#include <string>
#include <string_view>

namespace mesk::ordra_gui::panels::layers {

// The button's padding is 2 vertical and 3 horizontal unless given.
ui::Element icon_button(std::string_view icon_path, std::string tooltip, ui::Msg message, const ThemePalette& palette,
                        float size, ui::Padding padding = ui::Padding(2, 3));
// The same with an icon already looked up (rows reuse their handles).
ui::Element icon_button(ui::SvgHandle icon, std::string tooltip, ui::Msg message, const ThemePalette& palette,
                        float size, ui::Padding padding = ui::Padding(2, 3));

}  // namespace mesk::ordra_gui::panels::layers
