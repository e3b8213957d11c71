/*
 * Supplies an action button style and a section rule whose closures copy what they need from the
 * palette, so they do not depend on the caller's object staying alive.
 */
#include "panels/panel_styles.hpp"

namespace mesk::ordra_gui::panels {

ui::Button::StyleFn panel_button_style(const ThemePalette& palette) {
    // Width and radius are set before the switch and hold for each status; the cases differ in
    // colours only. The hovered and pressed labels are fixed white, whatever the accent colours of
    // the theme are.
    return [p = palette](ui::ButtonStatus status) {
        ui::ButtonStyle s;
        s.border.width = 1.0f;
        s.border.radius = ui::Radius(3);
        switch (status) {
            case ui::ButtonStatus::Active:
                s.background = p.pressed_bg;
                s.text_color = p.text;
                s.border.color = p.border;
                break;
            case ui::ButtonStatus::Hovered:
                s.background = p.accent_alt;
                s.text_color = ui::Color::White;
                s.border.color = p.accent;
                break;
            case ui::ButtonStatus::Pressed:
                s.background = p.accent;
                s.text_color = ui::Color::White;
                s.border.color = p.text;
                break;
            case ui::ButtonStatus::Disabled:
                s.background = p.window_bg;
                s.text_color = p.text_muted;
                s.border.color = p.divider;
                break;
        }
        return s;
    };
}

ui::Rule thin_rule(const ThemePalette& palette) {
    return ui::Rule::horizontal(1.0f).style([c = palette.divider] { return ui::RuleStyle{c, 1.0f, {}}; });
}

}  // namespace mesk::ordra_gui::panels
