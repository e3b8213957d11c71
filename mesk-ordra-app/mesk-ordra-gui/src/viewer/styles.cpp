// The viewer screen's button and box looks.
#include "viewer/styles.hpp"

#include "theme/theme_palette.hpp"

namespace mesk::ordra_gui::viewer {

namespace {

// The returned function ignores the status it is called with, so a button keeps one look whatever
// the pointer does. The style is captured by value and outlives the colours passed in.
ui::Button::StyleFn fixed(ui::ButtonStyle style) {
    return [style](ui::ButtonStatus) { return style; };
}

}  // namespace

ui::Button::StyleFn outlined_button_style(ui::Color background, ui::Color border, ui::Color text) {
    return fixed({background, text, ui::Border{border, 1, ui::Radius(0)}, {}});
}

ui::Button::StyleFn mode_button_style(ui::Color background, ui::Color accent, ui::Color border, ui::Color text,
                                      bool active) {
    // The text colour is chosen together with the background: text_on(accent) goes with the
    // accent, the palette's main text with the plain background. Changing one choice alone could
    // make the label unreadable.
    return fixed({active ? accent : background, active ? text_on(accent) : text, ui::Border{border, 1, ui::Radius(0)},
                  {}});
}

ui::Button::StyleFn accent_button_style(ui::Color color) {
    return fixed({color, text_on(color), ui::Border{color, 1, ui::Radius(0)}, {}});
}

ui::Button::StyleFn overlay_button_style() {
    return fixed({ui::Color::rgba(0, 0, 0, 0.5f), ui::Color::White, ui::Border{ui::Color::Transparent, 0, ui::Radius(8)},
                  {}});
}

ui::BoxStyle panel_style(ui::Color background, ui::Color border) {
    return {std::nullopt, background, ui::Border{border, 1, ui::Radius(8)}, {}};
}

}  // namespace mesk::ordra_gui::viewer
