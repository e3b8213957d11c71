#pragma once
// The rows of the text section: the section title bar, a slider with its
// typed value field, the anchor grid of new text and the text colour row.

#include "messages/types.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/message.hpp>

#include <functional>
#include <string>

namespace mesk::ui {
class Element;
}

namespace mesk::ordra_gui::panels::properties {

// "■" and a 13-px title on the raised surface, filling the width.
ui::Element section_header(std::string title, const ThemePalette& palette);
// An 11-px label 50 wide, a min..max slider of step 1 showing the value
// clamped into the range, and a 64-px field showing `value_text` as given.
ui::Element slider_row(std::string label, float value, float min, float max, std::string value_text,
                       std::function<ui::Msg(float)> on_change, std::function<ui::Msg(std::string)> on_input);
// "Transform origin" over a 3 x 3 grid; the cell of `origin` shows "●".
ui::Element origin_picker(TextOrigin origin, const ThemePalette& palette);
// "Color:" and a 14 x 14 swatch that opens the colour selector for the text.
ui::Element text_color_row(PackedColor color);

}  // namespace mesk::ordra_gui::panels::properties
