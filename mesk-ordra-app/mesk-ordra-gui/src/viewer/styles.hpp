#pragma once
// The looks of the viewer screen's buttons and boxes. None reacts to the
// pointer, and none has a shadow.

#include <mesk/ui/button.hpp>
#include <mesk/ui/style.hpp>

namespace mesk::ordra_gui::viewer {

// Plain buttons of the top bar: the given background, border (1 px, square)
// and text.
ui::Button::StyleFn outlined_button_style(ui::Color background, ui::Color border, ui::Color text);
// The three mode buttons: the accent with white text when active, else the
// box background with the main text; the border colour either way.
ui::Button::StyleFn mode_button_style(ui::Color background, ui::Color accent, ui::Color border, ui::Color text,
                                      bool active);
// Exit Viewer and Edit: the colour as background and border, white text.
ui::Button::StyleFn accent_button_style(ui::Color color);
// The previous and next buttons over the picture: half-transparent black,
// white text, rounded.
ui::Button::StyleFn overlay_button_style();
// The boxes around the folder tree, the preview and the browser.
ui::BoxStyle panel_style(ui::Color background, ui::Color border);

}  // namespace mesk::ordra_gui::viewer
