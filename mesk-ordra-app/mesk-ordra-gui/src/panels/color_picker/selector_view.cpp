/*
 * Lays out the colour selector from one SelectorInput, top to bottom, and turns presses, drags and
 * typing into messages. The edited colour is the common source: the sliders, wheel, grid and alpha
 * row each read it and offer a changed version of it. The mode number decides both which tab is
 * lit and which editor appears below, so those two places must agree on its meaning. No widget
 * here stores a value, so a change becomes visible once a new input is passed in.
 */
#include "panels/color_picker/selector_view.hpp"

#include "panels/color_picker/grid.hpp"
#include "panels/color_picker/hsl.hpp"
#include "panels/color_picker/styles.hpp"
#include "panels/color_picker/wheel.hpp"
#include "panels/color_picker/widgets.hpp"
#include "messages/colour_picker.hpp"
#include "widget_messages/converters.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/scrollable.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <algorithm>

namespace mesk::ordra_gui::color_picker {

namespace {

namespace wm = widget_messages;

constexpr ui::Length kFill = ui::Length::fill();

ui::Element header() {
    return ui::row(ui::text("Color Selector").size(12.0f).width(kFill),
                   ui::button(ui::text("X").size(10.0f)).padding(ui::Padding(2.0f, 7.0f)).on_press(msg::CloseColorSelector{}))
        .align_y(ui::Alignment::Center);
}

ui::Element target_row(const SelectorInput& in) {
    // When the selector edits a colour field of another panel, neither swatch would be the target,
    // so an empty column takes the row's place.
    if (in.target != ColorPickerTarget::Foreground && in.target != ColorPickerTarget::Background) return ui::column();
    const TargetSwatchContext context{in.target, in.palette.accent, in.palette.border};
    return ui::row(ui::text("Foreground").size(10.0f), target_swatch(context, in.primary, ColorPickerTarget::Foreground),
                   ui::text("Background").size(10.0f),
                   target_swatch(context, in.secondary, ColorPickerTarget::Background))
        .spacing(6.0f)
        .align_y(ui::Alignment::Center);
}

ui::Element mode_tabs(const SelectorInput& in) {
    const ThemePalette& p = in.palette;
    // The mode is capped at 3 so that a larger number, say 7, still lights the Grid tab, matching
    // the default case of mode_content. The colours are given by position and must follow the
    // field order of ModeTabColors.
    const ModeTabContext context{std::min<std::size_t>(in.mode, 3), {p.panel_bg, p.hover_bg, p.pressed_bg, p.accent, p.divider, p.text}};
    return ui::row(mode_tab(context, "RGB", 0), mode_tab(context, "Wheel", 1), mode_tab(context, "HSL", 2),
                   mode_tab(context, "Grid", 3))
        .spacing(3.0f);
}

ui::Element hsl_slider(const SelectorInput& in, const Hsl& hsl, std::string label, std::string unit, float max,
                       float step, float value, wm::HslComponent moved) {
    const std::uint8_t alpha = in.color[3];
    // A moved slider supplies one component, so the handler also carries the other components and
    // the alpha, captured by value when the view was built. They stay fixed until the next build
    // replaces the handler.
    return plain_slider(std::move(label), value, {0.0f, max}, step, std::move(unit), 0, in.palette,
                        [hsl, alpha, moved](float v) {
                            return wm::hsl_slider_message(wm::ColorSliderTarget::ColorSelector, hsl.hue,
                                                          hsl.saturation, hsl.lightness, alpha, moved, v);
                        });
}

ui::Element mode_content(const SelectorInput& in) {
    switch (in.mode) {
        case 0:
            return ui::column(color_channel_slider("R", in.color[0], 0, 255, in.palette, in.color, 0),
                              color_channel_slider("G", in.color[1], 0, 255, in.palette, in.color, 1),
                              color_channel_slider("B", in.color[2], 0, 255, in.palette, in.color, 2))
                .spacing(5.0f);
        case 1: {
            ColorWheelCanvas wheel;
            wheel.in_selector = true;
            wheel.color = in.color;
            // The wheel also receives the colour that is not being edited: primary while the
            // background is the target, secondary for every other target, including another
            // panel's colour field.
            wheel.other = in.target == ColorPickerTarget::Background ? in.primary : in.secondary;
            return color_wheel(wheel, ui::Length::fixed(220.0f), ui::Length::fixed(220.0f));
        }
        case 2: {
            // HSL is worked out again from the bytes at each build and is not remembered. Once the
            // colour becomes grey, for example 128, 128, 128, the H and S sliders both stand at 0,
            // whatever hue came before.
            const Hsl hsl = rgb_to_hsl(in.color[0], in.color[1], in.color[2]);
            return ui::column(hsl_slider(in, hsl, "H", "°", 360.0f, 1.0f, hsl.hue, wm::HslComponent::Hue),
                              hsl_slider(in, hsl, "S", "%", 1.0f, 0.01f, hsl.saturation, wm::HslComponent::Saturation),
                              hsl_slider(in, hsl, "L", "%", 1.0f, 0.01f, hsl.lightness, wm::HslComponent::Lightness))
                .spacing(5.0f);
        }
        // Takes mode 3 and anything above it, so an out of range mode still shows an editor.
        default: return color_grid(in.color, true);
    }
}

ui::Element alpha_row(const SelectorInput& in) {
    const ThemePalette& p = in.palette;
    // Reset keeps red, green and blue and makes the colour opaque. It travels as the same
    // ColorSelectorPick message that a left press in the selector's grid sends.
    const Rgba8 opaque{in.color[0], in.color[1], in.color[2], 255};
    return ui::row(color_channel_slider("Alpha", in.color[3], 0, 255, p, in.color, 3),
                   ui::button(ui::text("Reset").size(10.0f).color(p.text_secondary))
                       .padding(ui::Padding(2.0f, 6.0f))
                       .style(subtle_button_style(p.hover_bg, p.divider, p.text_secondary))
                       .on_press(msg::ColorSelectorPick{opaque}))
        .spacing(4.0f)
        .align_y(ui::Alignment::Center);
}

ui::Element hex_row(const SelectorInput& in) {
    // The field shows in.hex, not text formatted from the colour, so half-typed input such as
    // "#12" can stand while it is not yet a colour. Each edit sends the raw text on, without
    // parsing it here.
    return ui::row(ui::text("Hex").size(10.0f),
                   ui::text_input("#RRGGBBAA", in.hex)
                       .font(ui::Font::monospace())
                       .size(10.0f)
                       .width(kFill)
                       .on_input([](std::string text) { return msg::ColorSelectorHexInput{std::move(text)}; }))
        .spacing(6.0f)
        .align_y(ui::Alignment::Center);
}

}  // namespace

ui::Element selector_view(const SelectorInput& in) {
    ui::Element body = ui::column(header(), target_row(in), mode_tabs(in), mode_content(in), alpha_row(in), hex_row(in))
                           .spacing(7.0f)
                           .padding(ui::Padding(10.0f));
    // The panel fills the width up to 320 pixels. The rows sit in a scrollable, so content taller
    // than the 520 limit can still be reached.
    ui::Element panel = ui::container(ui::scrollable(std::move(body)))
                            .width(kFill)
                            .max_width(320.0f)
                            .max_height(520.0f)
                            .style(popup_frame_style(in.palette.panel_bg, in.palette.border));
    return ui::container(std::move(panel)).width(kFill).height(kFill).padding(ui::Padding(8.0f)).center();
}

}  // namespace mesk::ordra_gui::color_picker
