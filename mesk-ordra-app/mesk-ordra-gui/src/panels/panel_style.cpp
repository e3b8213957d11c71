/*
 * Turns a ThemePalette into ready-made looks for panels: the card frame, the tooltip, the action
 * button and the section rule. The style closures hold copies of the palette values they need, so
 * they stay valid after the caller's palette is gone. A theme change therefore shows only once the
 * widgets are built again with the new palette.
 */
#include "panels/panel_style.hpp"

#include "widgets/bordered_box.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui::panels {

ui::BoxStyle panel_card_style(const ThemePalette& p) {
    ui::BoxStyle s = bordered_box(p.panel_bg, p.divider);
    // The shadow is weaker on a light theme, 0.18 against 0.38 opacity, and falls 1 px downwards.
    s.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, p.is_light ? 0.18f : 0.38f), {0, 1}, 3};
    return s;
}


ui::Element with_tooltip(ui::Element content, std::string label, ui::TooltipPosition position,
                         const ThemePalette& palette) {
    const ui::BoxStyle box = tooltip_style(palette);
    return ui::tooltip(std::move(content),
                       ui::text(std::move(label)).size(12.0f).line_height(ui::LineHeight::relative(1.3f)).color(palette.text),
                       position)
        .gap(14)
        .padding(7)
        .snap_within_viewport(true)
        .style([box] { return box; });
}

ui::Button::StyleFn panel_button_style(const ThemePalette& palette) {
    // Called with the button's current status. On the two accent fills the label colour comes from
    // text_on for that same fill, so a changed fill needs its text_on argument changed too.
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
                s.text_color = text_on(p.accent_alt);
                s.border.color = p.accent;
                break;
            case ui::ButtonStatus::Pressed:
                s.background = p.accent;
                s.text_color = text_on(p.accent);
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
