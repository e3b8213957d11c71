/*
 * Builds four stateless widgets for picking colours. Each takes its colour, label and current
 * choice as arguments and hands back an element whose presses or moves become messages, so nothing
 * here changes the application's state itself. The two swatches share one box helper and differ in
 * size, style and message. A widget shows the values it was built with, so a change of colour,
 * target or mode appears only once it is built again.
 */
#include "panels/color_picker/widgets.hpp"

#include "messages/colour_picker.hpp"
#include "theme/theme_palette.hpp"
#include "widget_messages/converters.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

namespace mesk::ordra_gui::color_picker {

namespace {

// The space inside has nothing to draw: the colour and border come from the container's style
// alone, and the fixed size is set on both so that the box keeps it.
ui::Element empty_box(float width, float height, ui::BoxStyle style) {
    return ui::container(ui::Space(ui::Length::fixed(width), ui::Length::fixed(height)))
        .width(ui::Length::fixed(width))
        .height(ui::Length::fixed(height))
        .style(style);
}

}  // namespace

ui::Element color_swatch_button(Rgba8 color, std::string label, ColorPickerTarget target, std::size_t style_kind,
                                float text_size) {
    ui::Element square = ui::mouse_area(empty_box(30, 22, swatch_button_style(color)))
                             .on_press(msg::OpenColorSelector{target, style_kind, color})
                             .interaction(ui::Interaction::Pointer);
    return ui::row(ui::text(std::move(label)).size(text_size).width(ui::Length::fill()), std::move(square))
        .spacing(6.0f)
        .width(ui::Length::fill())
        .align_y(ui::Alignment::Center);
}

ui::Element target_swatch(const TargetSwatchContext& context, Rgba8 color, ColorPickerTarget index) {
    const bool selected = context.current == index;
    return ui::mouse_area(empty_box(34, 26, target_swatch_style(color, selected, context.highlight, context.normal_border)))
        .on_press(msg::ColorSelectorSwitchTarget{index, 0})
        .interaction(ui::Interaction::Pointer);
}

ui::Element mode_tab(const ModeTabContext& context, std::string label, std::size_t index) {
    return ui::button(ui::text(std::move(label)).size(10.0f))
        .padding(ui::Padding(4.0f, 10.0f))
        .style(mode_tab_style(context.current == index, context.colors))
        .on_press(msg::SetColorSelectorMode{index});
}

ui::Element color_channel_slider(std::string label, float value, float min, float max, const ThemePalette& palette,
                                 Rgba8 color, std::size_t channel) {
    // The callback runs after this function has returned, so it holds its own copies of the colour
    // and channel. Each move starts from the colour given at build time.
    return plain_slider(std::move(label), value, {min, max}, 1.0f, "", 0, palette, [color, channel](float v) {
        return widget_messages::channel_slider_message(widget_messages::ColorSliderTarget::ColorSelector, color,
                                                       channel, v);
    });
}

}  // namespace mesk::ordra_gui::color_picker
