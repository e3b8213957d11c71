/*
 * Turns palette colours into widget styles for the menu and the picker. Both panels go through one
 * box builder, so a change to its fill, border or shadow reaches both, and only the corner radius
 * tells them apart.
 */
#include "menus/layer_context_menu/styles.hpp"

#include "widgets/bordered_box.hpp"

namespace mesk::ordra_gui::layer_context_menu {

namespace {

ui::BoxStyle box(const ThemePalette& p, float radius) {
    ui::BoxStyle style = bordered_box(p.panel_bg, p.border, 1.0f, radius);
    style.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, 0.45f), ui::Vector{2.0f, 4.0f}, 10.0f};
    return style;
}

}  // namespace

ui::ButtonStyle item_style(const ThemePalette& p, ui::ButtonStatus status) {
    ui::ButtonStyle style;
    // Any status other than Hovered gets the panel's own fill, so an idle entry blends into the
    // box.
    style.background = status == ui::ButtonStatus::Hovered ? p.hover_bg : p.panel_bg;
    style.text_color = p.text;
    return style;
}

ui::RuleStyle rule_style(ui::Color color) {
    ui::RuleStyle style;
    style.color = color;
    style.width = 1.0f;
    style.radius = ui::Radius(0.0f);
    return style;
}

ui::BoxStyle panel_style(const ThemePalette& p) { return box(p, 4.0f); }
ui::BoxStyle picker_panel_style(const ThemePalette& p) { return box(p, 5.0f); }

}  // namespace mesk::ordra_gui::layer_context_menu
