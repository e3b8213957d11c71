#include "panels/panel_style.hpp"

#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui::panels {

ui::BoxStyle panel_card_style(const ThemePalette& p) {
    ui::BoxStyle s;
    s.background = p.panel_bg;
    s.border = ui::Border{p.divider, 1, ui::Radius(0)};
    s.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, p.is_light ? 0.18f : 0.38f), {0, 1}, 3};
    return s;
}

ui::Color raised_surface(const ThemePalette& p) {
    const float t = p.is_light ? 0.035f : 0.075f;
    const ui::Color c = p.panel_bg;
    return ui::Color::rgba(c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, 1);
}

ui::BoxStyle tooltip_box_style(const ThemePalette& p) {
    ui::BoxStyle s;
    s.text_color = p.text;
    s.background = p.panel_bg.with_alpha(1);
    s.border = ui::Border{p.border, 1, ui::Radius(5)};
    s.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, 0.32f), {0, 2}, 6};
    return s;
}

ui::Element with_tooltip(ui::Element content, std::string label, ui::TooltipPosition position,
                         const ThemePalette& palette) {
    const ui::BoxStyle box = tooltip_box_style(palette);
    return ui::tooltip(std::move(content),
                       ui::text(std::move(label)).size(12.0f).line_height(ui::LineHeight::relative(1.3f)).color(palette.text),
                       position)
        .gap(14)
        .padding(7)
        .snap_within_viewport(true)
        .style([box] { return box; });
}

}  // namespace mesk::ordra_gui::panels
