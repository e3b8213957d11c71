/*
 * Builds what the grid shows for one docked pane: its body, its frame and its title bar. The
 * caller's body function supplies the body, and pane_view wraps it according to the panel and to
 * whether the pane holds the focus. The Canvas gets only a background, while other panels get an
 * icon and title that report presses and two alternative sets of buttons. Each button carries a
 * dock message with the pane's id, so nothing here changes the dock itself. Style closures capture
 * palettes and styles by value, because they are called after the function that built them has
 * returned.
 */
#include "assets/assets.hpp"
#include "dock/views.hpp"
#include "messages/dock.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>

namespace mesk::ordra_gui::dock {

// Only Hovered and Pressed set a background; in other states the button keeps the default one of
// ButtonStyle. The border is transparent and zero wide, so it serves only to round the corners of
// the fill.
ui::ButtonStyle flat_button_style(ui::ButtonStatus status, const ThemePalette& p) {
    ui::ButtonStyle s;
    s.text_color = p.text_secondary;
    if (status == ui::ButtonStatus::Hovered) s.background = p.hover_bg;
    else if (status == ui::ButtonStatus::Pressed) s.background = p.pressed_bg;
    s.border = ui::Border{ui::Color::Transparent, 0, ui::Radius(2)};
    return s;
}

namespace {

ui::Element panel_icon(PanelId panel, float size, std::optional<ui::Color> tint) {
    auto icon = ui::svg(embedded_asset(icon_path(panel))).width(ui::Length::fixed(size)).height(ui::Length::fixed(size));
    // Without a tint the SVG keeps its own colours.
    if (tint) icon.tint(*tint);
    return icon;
}

}  // namespace

// The width is a parameter while the height stays at button_size, which lets the compact title bar
// ask for a narrower button with the same height and icon.
ui::Element header_button(const UiMetrics& m, const ThemePalette& p, float width, std::string_view icon, ui::Msg message,
                          std::string_view tooltip) {
    auto button = ui::button(ui::svg(embedded_asset(icon))
                                 .width(ui::Length::fixed(m.icon_size))
                                 .height(ui::Length::fixed(m.icon_size))
                                 .tint(p.text_secondary))
                      .padding(m.button_padding)
                      .width(ui::Length::fixed(width))
                      .height(ui::Length::fixed(m.button_size))
                      .on_press(std::move(message))
                      .style([p](ui::ButtonStatus st) { return flat_button_style(st, p); });
    return with_tooltip_str(std::move(button), tooltip, TooltipSide::Bottom, p, m);
}

// Unlike header_button, this leaves the icon untinted and adds no tooltip. It returns the Button
// itself rather than an Element, so a caller can go on configuring it.
ui::Button title_icon_button(const UiMetrics& m, const ThemePalette& p, std::string_view icon, ui::Msg message) {
    return ui::button(
               ui::svg(embedded_asset(icon)).width(ui::Length::fixed(m.icon_size)).height(ui::Length::fixed(m.icon_size)))
        .padding(m.button_padding)
        .width(ui::Length::fixed(m.button_size))
        .height(ui::Length::fixed(m.button_size))
        .on_press(std::move(message))
        .style([p](ui::ButtonStatus st) { return flat_button_style(st, p); });
}

ui::PaneContent pane_view(const ViewInput& in, PaneId pane, PanelId panel) {
    const ThemePalette& p = in.palette;
    ui::PaneContent content;
    content.body = in.body(panel);
    // The Canvas leaves early and so has no title bar, which means no drag area and no buttons to
    // float, hide or close it from here.
    if (panel == PanelId::Canvas) {
        ui::BoxStyle style;
        style.background = p.window_bg;
        content.style = [style] { return style; };
        content.scroll_body = false;  // the tabs and the canvas take the pane's size
        return content;
    }
    const UiMetrics& m = in.metrics;
    // When no pane has the focus this is false for every pane, and each is drawn in the secondary
    // colours.
    const bool focused = in.dock.focus == pane;

    // A title longer than the room the buttons leave ends in "…".
    auto title_row = ui::row(panel_icon(panel, 14, focused ? p.accent : p.text_secondary),
                             elided(ui::text(std::string(title(panel)))
                                        .font(m.font)
                                        .size(m.title_text_size)
                                        .line_height(ui::LineHeight::relative(1.3f))
                                        .color(focused ? p.text : p.text_secondary),
                                    p))
                         .spacing(4)
                         .align_y(ui::Alignment::Center);
    const float area_height = m.header_height - 4;
    // The title area is as wide as the icon and title: the grid shows the
    // full controls when it fits beside them, the compact ones otherwise.
    auto title_area = ui::row(ui::mouse_area(ui::container(std::move(title_row))
                                                 .height(ui::Length::fixed(area_height))
                                                 .align_y(ui::Alignment::Center))
                                  .on_press(msg::DockPanePressed{pane}))
                          .height(ui::Length::fixed(area_height))
                          .align_y(ui::Alignment::Center);

    const float controls_height = m.header_height - m.button_padding;
    auto full = ui::row(header_button(m, p, m.button_size, "icons/panel-auto-hide.svg", msg::DockAutoHidePane{pane},
                                      "Minimize to side rail"),
                        header_button(m, p, m.button_size, "icons/panel-float.svg", msg::DockFloatPane{pane},
                                      "Float panel"),
                        header_button(m, p, m.button_size, "icons/window_max.svg", msg::DockToggleMaximize{pane},
                                      "Maximize / restore"),
                        header_button(m, p, m.button_size, "icons/close_x.svg", msg::DockClosePane{pane}, "Close panel"))
                    .spacing(m.control_spacing)
                    .height(ui::Length::fixed(controls_height))
                    .align_y(ui::Alignment::Center);
    // The narrower button gives up one padding but never shrinks below the icon plus one padding.
    // With an icon of 14 and a padding of 4, a button size of 24 gives max(18, 20) = 20, and a
    // button size of 20 gives max(18, 16) = 18.
    const float compact_width = std::max(m.icon_size + m.button_padding, m.button_size - m.button_padding);
    auto compact = ui::row(header_button(m, p, compact_width, "icons/close_x.svg", msg::DockClosePane{pane}, "Close panel"))
                       .height(ui::Length::fixed(controls_height))
                       .align_y(ui::Alignment::Center);

    // Focus shows in three places that should change together: this border, the icon's tint and
    // the title's colour.
    ui::BoxStyle bar = bordered_box(raised_surface(p), focused ? p.accent : p.divider);
    bar.shadow = ui::Shadow{ui::Color::rgba(0, 0, 0, p.is_light ? 0.18f : 0.38f), {0, 1}, 3};
    // Full controls come before compact ones, and the grid chooses between them by this position.
    content.title_bar = ui::PaneTitleBar{std::move(title_area), ui::Element(std::move(full)),
                                         ui::Element(std::move(compact)), ui::Padding(2, 8), [bar] { return bar; }};
    const ui::BoxStyle pane_style = bordered_box(p.panel_bg, p.border);
    content.style = [pane_style] { return pane_style; };
    return content;
}

}  // namespace mesk::ordra_gui::dock
