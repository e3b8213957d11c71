#pragma once
// The small looks of the view root: the window background, the compact text
// buttons of its menus and the raised box around them. Colours come from the
// theme palette the view passes in.

#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/message.hpp>
#include <mesk/ui/style.hpp>

#include <string>

namespace mesk::ordra_gui::view_root {

// The colour as background; no text colour, no border, no shadow.
ui::Container::StyleFn container_background_style(ui::Color color);

// Background `hover` while hovered, transparent otherwise; text in `text`; no
// border and no shadow.
ui::ButtonStyle compact_text_button_style(ui::Color hover, ui::Color text, ui::ButtonStatus status);

// Background `background`, inherited text colour, a 1 px border in `border`
// with radius 4 and a black shadow (alpha 0.45) 4 px down, blurred 12 px.
ui::BoxStyle raised_panel_style(ui::Color background, ui::Color border);

// A label of text_size (line height 1.3) with padding 6 above and below and
// 12 on the sides that sends `message` when pressed.
ui::Button compact_text_button(const ThemePalette& palette, std::string label, ui::Msg message,
                               float text_size = 12.0f);

}  // namespace mesk::ordra_gui::view_root
