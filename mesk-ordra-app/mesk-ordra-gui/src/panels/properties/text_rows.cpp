/*
 * Builds widget rows from the values passed in and keeps nothing between calls, so a row shows a
 * new value when its function runs again with that value. User actions leave as messages: the
 * slider row calls the two callbacks it was given, while the origin grid and the colour swatch
 * attach ready-made messages to their press events. Text sizes and widths here are fixed numbers,
 * not taken from the interface metrics. Style callbacks hold copies of what they need, because the
 * toolkit calls them after these functions have returned.
 */
#include "panels/properties/text_rows.hpp"

#include "messages/colour_picker.hpp"
#include "messages/text_settings.hpp"
#include "panels/panel_style.hpp"
#include "panels/properties/sections.hpp"

#include <mesk/protocol/color.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/slider.hpp>
#include <mesk/ui/text_input.hpp>

#include <algorithm>

namespace mesk::ordra_gui::panels::properties {

ui::Element section_header(std::string title, const ThemePalette& palette) {
    ui::BoxStyle style;
    style.background = raised_surface(palette);
    style.border = ui::Border{palette.divider, 1.0f, ui::Radius(2)};
    return ui::container(ui::row(sections::label("\u25A0", 8.0f).color(palette.accent),
                                 sections::label(std::move(title), 13.0f).color(palette.text))
                             .spacing(6.0f)
                             .align_y(ui::Alignment::Center))
        .width(ui::Length::fill())
        .padding(ui::Padding(4.0f, 8.0f))
        .style([style] { return style; });
}

// Only the slider position is clamped: with a range of 1 to 200, a value of 250 puts the handle at
// 200 while the field still shows `value_text`. `min` must not exceed `max`, as `std::clamp`
// requires.
ui::Element slider_row(std::string label, float value, float min, float max, std::string value_text,
                       std::function<ui::Msg(float)> on_change, std::function<ui::Msg(std::string)> on_input) {
    return ui::row(sections::label(std::move(label), 11.0f).width(ui::Length::fixed(50.0f)),
                   ui::slider(min, max, std::clamp(value, min, max), std::move(on_change)).step(1.0f).height(16.0f),
                   ui::text_input("", std::move(value_text))
                       .size(11.0f)
                       .width(ui::Length::fixed(64.0f))
                       .padding(ui::Padding(5.0f))
                       .on_input(std::move(on_input)))
        .spacing(4.0f)
        .align_y(ui::Alignment::Center);
}

ui::Element origin_picker(TextOrigin origin, const ThemePalette& palette) {
    ui::Column grid;
    grid.spacing(2.0f);
    grid.push(sections::label("Transform origin", 11.0f));
    for (std::uint8_t r = 0; r < 3; ++r) {
        ui::Row row;
        row.spacing(2.0f);
        for (std::uint8_t col = 0; col < 3; ++col) {
            // Cells are numbered row by row from 0, so row 1, column 2 is 5. The same number is
            // compared with `origin` and cast back for the message, so the values of `TextOrigin`
            // must follow this order.
            const std::uint8_t index = 3 * r + col;
            const bool selected = index == static_cast<std::uint8_t>(origin);
            auto style = [selected, p = palette](ui::ButtonStatus status) {
                ui::ButtonStyle s;
                if (selected) {
                    s.background = p.accent;
                    s.text_color = ui::Color::White;
                } else {
                    // The current cell keeps the accent colour whatever the pointer does; the
                    // others react to hovering alone.
                    s.background = status == ui::ButtonStatus::Hovered ? p.hover_bg : p.pressed_bg;
                    s.text_color = p.text_secondary;
                }
                s.border = ui::Border{p.divider, 1.0f, ui::Radius(0)};
                return s;
            };
            row.push(ui::button(sections::label(selected ? "\u25CF" : "\u25CB", 11.0f))
                         .padding(ui::Padding(2.0f, 7.0f))
                         .style(style)
                         .on_press(msg::SetTextOrigin{.origin = static_cast<TextOrigin>(index)}));
        }
        grid.push(std::move(row));
    }
    return grid;
}

ui::Element text_color_row(PackedColor color) {
    const protocol::Color c = protocol::unpack_color(color);
    ui::BoxStyle style;
    // Scales 0..255 channels to the toolkit's 0..1, so 51 becomes 0.2; alpha is scaled too.
    style.background = ui::Color::rgba(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
    style.border = ui::Border{ui::Color::rgb(0.3f, 0.3f, 0.3f), 1.0f, ui::Radius(2)};
    ui::Element swatch = ui::container(ui::text(""))
                             .width(ui::Length::fixed(14.0f))
                             .height(ui::Length::fixed(14.0f))
                             .padding(ui::Padding(0.0f))
                             .style([style] { return style; });
    // The message takes its colour when the row is built, so the selector opens with the colour
    // the swatch shows.
    return ui::row(sections::label("Color:", 11.0f).width(ui::Length::fixed(50.0f)),
                   ui::mouse_area(std::move(swatch))
                       .interaction(ui::Interaction::Pointer)
                       .on_press(msg::OpenColorSelector{.target = ColorPickerTarget::Text, .style_kind = 0, .color = c}))
        .spacing(4.0f)
        .align_y(ui::Alignment::Center);
}

}  // namespace mesk::ordra_gui::panels::properties
