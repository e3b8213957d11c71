/*
 * Lays out the toolbar from one Input: command buttons at the left, then two sliders whose values
 * and messages both follow the current tool. input_from flattens brush and tool settings into that
 * Input, view picks one size and opacity pair from it, and the sliders report changes as messages
 * without storing them. bar_height and view take the slider style from the same function, so the
 * bar's height follows the sliders in it.
 */
#include "toolbar/view.hpp"
#include "settings/control_ranges.hpp"

#include "assets/assets.hpp"
#include "messages/history.hpp"
#include "messages/menus.hpp"
#include "tools/tool_settings.hpp"
#include "widget_messages/converters.hpp"
#include "widgets/bordered_box.hpp"
#include "widgets/plain_slider.hpp"
#include "widgets/tooltips.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/image.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>

namespace mesk::ordra_gui::toolbar {

namespace {

using protocol::ToolKind;

constexpr float kButtonSize = 28.0f;
constexpr float kIconSize = 20.0f;
// Room for "Opacity: 100%" and "Size: 500 px" whole at the slider's least
// text size (its width estimate, beside the 25 px stepper), at the default
// panel text size 13.
constexpr float kSliderBoxWidth = 124.0f;
constexpr float kHeight = 28.0f;

ui::ValueSliderStyle slider_style(const ThemePalette& p, const UiMetrics& m) {
    return in_panel_text(plain_slider_style(p), m);
}

// Takes three plain colours, so the closure that calls it need not copy a whole palette. The
// border appears only on hover.
ui::ButtonStyle button_style(ui::Color hover, ui::Color border, ui::Color text, ui::ButtonStatus status) {
    ui::ButtonStyle s;
    s.text_color = text;
    if (status == ui::ButtonStatus::Hovered) {
        s.background = hover;
        s.border = ui::Border{border, 1, ui::Radius(0)};
    } else {
        s.background = ui::Color::Transparent;
    }
    return s;
}

template <class M>
ui::Element icon_button(std::string_view icon, std::string_view tip, M message, const ThemePalette& p) {
    // The filling container and the button's padding of 0 centre the 20 px icon in 28 px, with 4
    // px free on each side. Alpha 1 keeps the icon opaque even where the theme's text colour is
    // translucent.
    auto glyph = ui::container(ui::svg(embedded_asset(icon))
                                   .width(ui::Length::fixed(kIconSize))
                                   .height(ui::Length::fixed(kIconSize))
                                   .tint(p.text.with_alpha(1)))
                     .width(ui::Length::fill())
                     .height(ui::Length::fill())
                     .center();
    auto button = ui::button(std::move(glyph))
                      .width(ui::Length::fixed(kButtonSize))
                      .height(ui::Length::fixed(kButtonSize))
                      .padding(0)
                      .on_press(std::move(message))
                      .style([hover = p.hover_bg, border = p.divider, text = p.text](ui::ButtonStatus st) {
                          return button_style(hover, border, text, st);
                      });
    return ui::container(with_tooltip(std::move(button), std::string(tip), TooltipSide::Bottom, p))
        .width(ui::Length::fixed(kButtonSize))
        .height(ui::Length::fixed(kButtonSize));
}

// The empty text only gives the strip its size; the colour is the container's background.
ui::Element separator(const ThemePalette& p) {
    ui::BoxStyle style;
    style.background = p.divider;
    return ui::container(ui::text("").width(ui::Length::fixed(1)).height(ui::Length::fixed(20)))
        .padding(ui::Padding(0, 2))
        .style(style);
}

}  // namespace

// All four pairs are copied whichever tool is current. The choice is left to view, which therefore
// never needs ToolSettings.
Input input_from(ToolKind tool, float brush_size, float brush_opacity, const ToolSettings& s,
                 const ThemePalette& palette, const UiMetrics& metrics) {
    Input in;
    in.tool = tool;
    in.brush_size = brush_size;
    in.brush_opacity = brush_opacity;
    in.clone_size = s.clone_size;
    in.clone_opacity = s.clone_opacity;
    in.recolor_size = s.recolor_size;
    in.recolor_opacity = s.recolor_opacity;
    in.red_eye_size = s.red_eye_size;
    in.red_eye_opacity = s.red_eye_opacity;
    in.spot_size = s.spot_size;
    in.spot_opacity = s.spot_opacity;
    in.palette = palette;
    in.metrics = metrics;
    return in;
}

float bar_height(const UiMetrics& metrics) {
    // Only the height is read from the style, so a default palette will do and callers need no
    // theme. Slider heights up to 25 give 28; a height of 30 gives 33.
    return std::max(kHeight, slider_style(ThemePalette{}, metrics).height + 3.0f);
}

ui::Element view(const Input& in) {
    const ThemePalette& p = in.palette;
    const ui::ValueSliderStyle sliders = slider_style(p, in.metrics);
    // The boxes widen with the panel text but never go below 124: text size 26 gives 248, size 10
    // still 124.
    const float box_width = kSliderBoxWidth * std::max(1.0f, in.metrics.panel_text_size / 13.0f);
    // Input says nothing of the undo history, so Undo and Redo can be pressed at any time.
    auto left = ui::row(icon_button("icons/new_file.svg", "New", msg::MenuCommand{MenuAction{MenuAction::New}}, p),
                        icon_button("icons/open_file.svg", "Open", msg::MenuCommand{MenuAction{MenuAction::Open}}, p),
                        icon_button("icons/save_file.svg", "Save", msg::MenuCommand{MenuAction{MenuAction::Save}}, p),
                        separator(p), icon_button("icons/undo.svg", "Undo", msg::Undo{}, p),
                        icon_button("icons/redo.svg", "Redo", msg::Redo{}, p))
                    .spacing(0)
                    .align_y(ui::Alignment::Center);

    // At most one flag is true, as the tool has a single value; none means the brush. The slider
    // closures copy the route, so their messages go to the tool this view was built for.
    const widget_messages::ToolSliderRoute route{in.tool == ToolKind::CloneStamp, in.tool == ToolKind::Recolor,
                                                 in.tool == ToolKind::RedEyeRemoval, in.tool == ToolKind::SpotRemoval};
    // The brush pair stands unless a flag replaces it. These branches have to follow the same
    // flags as the route, or a slider would show one tool's value and set another's.
    float size = in.brush_size, opacity = in.brush_opacity;
    if (route.clone_stamp) size = in.clone_size, opacity = in.clone_opacity;
    else if (route.recolor) size = in.recolor_size, opacity = in.recolor_opacity;
    else if (route.red_eye) size = in.red_eye_size, opacity = in.red_eye_opacity;
    else if (route.spot) size = in.spot_size, opacity = in.spot_opacity;

    auto size_box =
        ui::container(ui::ValueSlider("Size", size, controls::kSize.pair(), 1.0f, "px", 0, sliders,
                                      [route](float v) { return widget_messages::tool_size_message(route, v); })
                          .on_release(msg::SliderReleased{}))
            .width(ui::Length::fixed(box_width));
    // Opacity runs from 0 to 1 but is shown in percent, so a step of 0.01 is one percent.
    auto opacity_box =
        ui::container(ui::ValueSlider("Opacity", opacity, {0.0f, 1.0f}, 0.01f, "%", 0, sliders,
                                      [route](float v) { return widget_messages::tool_opacity_message(route, v); })
                          .on_release(msg::SliderReleased{}))
            .width(ui::Length::fixed(box_width));
    auto right = ui::row(std::move(size_box), separator(p), std::move(opacity_box))
                     .spacing(4)
                     .align_y(ui::Alignment::Center);

    // The trailing space takes up the leftover width, which keeps both groups at the left.
    auto main_row = ui::row(std::move(left), separator(p), std::move(right),
                            ui::Space(ui::Length::fill(), ui::Length::shrink()))
                        .spacing(2)
                        .padding(ui::Padding(0, 2))
                        .align_y(ui::Alignment::Center);
    const ui::BoxStyle style = bordered_box(p.panel_bg, p.divider);
    return ui::container(std::move(main_row))
        .width(ui::Length::fill())
        .height(ui::Length::fixed(bar_height(in.metrics)))
        .style(style);
}

}  // namespace mesk::ordra_gui::toolbar
