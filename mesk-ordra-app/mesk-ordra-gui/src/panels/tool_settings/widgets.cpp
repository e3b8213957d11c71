/*
 * Turns plain values into small element trees for the tool-setting sections, and keeps no state
 * between calls. A press, drag or typed text leaves as a message, and the new value shows only
 * when the widgets are built again with it. The toggle buttons share one look: they go through
 * segment, which binds the palette's colours to segment_button_style. Lengths that must grow with
 * the text are given for size 11 and scaled from there. The rounding helpers at the end turn a
 * slider's float into an integer without an out-of-range cast.
 */
#include "panels/tool_settings/widgets.hpp"

#include "messages/colour_picker.hpp"
#include "messages/text_settings.hpp"
#include "messages/tool_settings.hpp"
#include "widgets/bordered_box.hpp"

#include <mesk/ui/beside_or_below.hpp>
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/mouse_area.hpp>
#include <mesk/ui/slider.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/text_input.hpp>

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace mesk::ordra_gui::panels::tool_settings {

using ui::ButtonStatus;
using ui::Length;

namespace {

// Moves each channel the share t of its way to white: 0.2 with t = 0.075 gives 0.2 + 0.8 * 0.075 =
// 0.26. The result is opaque whatever alpha came in.
ui::Color lighten(ui::Color c, float t) {
    return ui::Color::rgba(c.r + (1.0f - c.r) * t, c.g + (1.0f - c.g) * t, c.b + (1.0f - c.b) * t, 1.0f);
}

// Red is the lowest byte and alpha the highest, so 0xFF0000FF is opaque red.
ui::Color unpack(PackedColor c) {
    return ui::Color::rgba(static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                           static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f);
}

ui::Text small(std::string text, float size) { return ui::text(std::move(text)).size(size); }

// A length made for text 11 at `text_size`.
float scaled(float length, float text_size) { return length * text_size / 11.0f; }

// The colours are captured by value because the returned function outlives this call, and perhaps
// the palette it was given.
ui::Button::StyleFn segment(const ThemePalette& p, ui::Color text, bool selected) {
    return [hover = p.hover_bg, idle = p.pressed_bg, sel = p.accent, border = p.divider, text,
            selected](ButtonStatus s) { return segment_button_style(hover, idle, sel, border, text, selected, s); };
}

}  // namespace

ui::Element settings_section_header(std::string_view title, const ThemePalette& palette, const UiMetrics& metrics) {
    // A light panel is already near white and takes the smaller step: 0.9 becomes 0.9035.
    const ui::BoxStyle style =
        bordered_box(lighten(palette.panel_bg, palette.is_light ? 0.035f : 0.075f), palette.divider, 1.0f, 2.0f);
    return ui::container(ui::row(ui::text("■").size(8.0f).color(palette.accent),
                                 // A word wider than a narrow pane breaks rather than run past the box.
                                 ui::text(std::string(title))
                                     .size(metrics.panel_text_size)
                                     .font(metrics.font)
                                     .color(palette.text)
                                     .wrapping(ui::Wrapping::WordOrGlyph))
                             .spacing(4.0f)
                             .align_y(ui::Alignment::Center))
        .width(Length::fill())
        .padding(ui::Padding(4.0f))
        .style(style);
}

float text_row_size(const UiMetrics& metrics) { return metrics.small_text_size - 1.0f; }

// Both arrangements are built up front and the width decides between them at layout, so label and
// control are copied into each. The row's gap of 4 is not added to beside_width here: a caller has
// to count it in.
ui::Element beside_or_below(ui::Element label, ui::Element control, float beside_width, ui::Alignment align) {
    return ui::beside_or_below(ui::row(label, control).spacing(4.0f).align_y(align),
                               ui::column(label, control).spacing(2.0f), beside_width);
}

// An estimate, not a measurement: 0.6 of the text size for each byte, plus 12. "Left" at 11 gives
// 26.4 + 12 = 38.4. A character of several bytes counts several times, so such labels come out
// wider.
float segment_width(std::string_view label, float text_size) {
    return 0.6f * text_size * static_cast<float>(label.size()) + 12.0f;
}

ui::Element labeled_slider_row(std::string label, float value, float min, float max, std::string value_text,
                               std::function<ui::Msg(float)> on_change, std::function<ui::Msg(std::string)> on_input,
                               float text_size) {
    const float label_width = scaled(50.0f, text_size);
    const float field_width = scaled(64.0f, text_size);
    const float least_slider = scaled(40.0f, text_size);
    ui::Element name = small(std::move(label), text_size).width(Length::fixed(label_width));
    // Only the handle is clamped, and std::clamp needs min <= max. The typed field shows
    // value_text as given, so a value outside the range still reads as it is while the handle
    // rests at the end.
    ui::Element slider =
        ui::slider(min, max, std::clamp(value, min, max), std::move(on_change)).step(1.0f).height(16.0f);
    // Called once for each arrangement, so on_input and value_text are copied: moving them would
    // leave the second field without its text and handler.
    const auto field = [&](float width) -> ui::Element {
        return ui::text_input("", value_text)
            .on_input(on_input)
            .size(text_size)
            .width(Length::fixed(width))
            .padding(5.0f);
    };
    // Beside its label where the slider keeps room to drag, else under it
    // with a narrower field: a value of a few digits still shows whole.
    const auto controls = [&](float width) -> ui::Element {
        return ui::row(slider, field(width)).spacing(4.0f).align_y(ui::Alignment::Center);
    };
    // The row needs its three parts and two gaps of 4: at text 11 that is 50 + 40 + 64 + 8 = 162,
    // at text 22 it is 316. Under the label the field shrinks from 64 to 40, scaled alike.
    return ui::beside_or_below(ui::row(name, controls(field_width)).spacing(4.0f).align_y(ui::Alignment::Center),
                               ui::column(name, controls(scaled(40.0f, text_size))).spacing(2.0f),
                               label_width + least_slider + field_width + 8.0f);
}

ui::Element color_row(PackedColor color, float text_size) {
    ui::BoxStyle style;
    style.background = unpack(color);
    style.border = {ui::Color::rgba(0.3f, 0.3f, 0.3f, 1.0f), 1.0f, 2.0f};
    // The selector gets the channels cut straight from the packed value, in the same byte order as
    // unpack, so they never pass through floats.
    const Rgba8 bytes{static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                      static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 24)};
    // The container holds only an empty text, so the swatch has no extent but the fixed width and
    // height.
    ui::Element swatch = ui::mouse_area(ui::container(ui::text(""))
                                            .width(Length::fixed(scaled(14.0f, text_size)))
                                            .height(Length::fixed(scaled(14.0f, text_size)))
                                            .style(style))
                             .on_press(msg::OpenColorSelector{ColorPickerTarget::Text, 0, bytes})
                             .interaction(ui::Interaction::Pointer);
    return ui::row(small("Color:", text_size).width(Length::fixed(scaled(50.0f, text_size))), std::move(swatch))
        .spacing(4.0f)
        .align_y(ui::Alignment::Center);
}

ui::Element text_alignment_button(std::uint8_t current, std::string label, std::uint8_t value,
                                  const ThemePalette& palette, float text_size) {
    // The message carries the label and not the value, which only decides the highlight: rewording
    // a label changes what is sent. The text takes a copy first because the message then takes the
    // string itself.
    return ui::button(small(label, text_size))
        .padding(ui::Padding(2.0f, 4.0f))
        .style(segment(palette, palette.text, current == value))
        .on_press(msg::SetTextAlignment{std::move(label)});
}

ui::Element text_orientation_button(std::uint8_t current, std::string label, std::uint8_t value,
                                    const ThemePalette& palette, float text_size) {
    // The label is the message here too, with the same copy before the move.
    return ui::button(small(label, text_size))
        .padding(ui::Padding(2.0f, 5.0f))
        .style(segment(palette, palette.text, current == value))
        .on_press(msg::SetTextOrientation{std::move(label)});
}

ui::Element recolor_sample_size_button(std::uint32_t n, std::uint32_t current, const ThemePalette& palette,
                                       float text_size) {
    // n is both caption and choice: 3 shows "3x3" and sends 3.
    return ui::button(ui::text(fmt::format("{}x{}", n, n)).size(text_size))
        .padding(ui::Padding(3.0f, 6.0f))
        .style(segment(palette, palette.text, n == current))
        .on_press(msg::SetRecolorSampleSize{n});
}

ui::Element recolor_mode_button(std::uint32_t mode, std::uint32_t current, std::string label,
                                const ThemePalette& palette, float text_size) {
    // The number is sent, so the label can be reworded freely.
    return ui::button(ui::text(std::move(label)).size(text_size))
        .padding(ui::Padding(3.0f, 8.0f))
        .style(segment(palette, palette.text, mode == current))
        .on_press(msg::SetRecolorMode{mode});
}

ui::Element transform_origin_picker(std::uint8_t current, const ThemePalette& palette, float text_size) {
    // Hides the file's helper of the same name, to fix the text size for the title and the cells.
    const auto small = [text_size](std::string text) { return ui::text(std::move(text)).size(text_size); };
    ui::Column column = ui::column(small("Transform origin")).spacing(2.0f);
    for (std::uint8_t r = 0; r < 3; ++r) {
        ui::Row row = ui::row().spacing(2.0f);
        for (std::uint8_t c = 0; c < 3; ++c) {
            // Cells count along the rows from the top left: 0 to 2 on top, 4 in the centre, and
            // row 2, column 0 is 6. A current value above 8 marks no cell.
            const std::uint8_t index = static_cast<std::uint8_t>(3 * r + c);
            const bool selected = index == current;
            row.push(ui::button(small(selected ? "●" : "○"))
                         .padding(ui::Padding(2.0f, 7.0f))
                         .style(segment(palette, palette.text_secondary, selected))
                         .on_press(msg::SetTextOrigin{TextOrigin{index}}));
        }
        column.push(std::move(row));
    }
    return column;
}

ui::Button::StyleFn segment_style(const ThemePalette& palette, bool selected) {
    return segment(palette, palette.text, selected);
}

ui::ButtonStyle segment_button_style(ui::Color hover, ui::Color idle, ui::Color selected_bg, ui::Color border,
                                     ui::Color text, bool selected, ButtonStatus status) {
    ui::ButtonStyle s;
    // Selection wins over hovering, and its text colour is worked out from the background, so the
    // text passed in counts only when unselected. A status other than Hovered, a press included,
    // gets the idle background.
    if (selected) {
        s.background = selected_bg;
        s.text_color = text_on(selected_bg);
    } else {
        s.background = status == ButtonStatus::Hovered ? hover : idle;
        s.text_color = text;
    }
    s.border = {border, 1.0f, 0.0f};
    return s;
}

std::uint32_t round_to_u32(float v) {
    // Written as a negated test so that a NaN, for which each comparison is false, also ends here.
    if (!(v > 0.0f)) return 0;
    const float r = std::round(v);
    // As a float this bound is 4294967296, one past the largest result. The next float below it,
    // 4294967040, still fits, so the cast is reached only by values it can hold; infinity stops
    // here as well.
    if (r >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(r);
}

std::uint8_t round_to_u8(float v) {
    // Going through the wider type first settles negatives and NaN, so only the top is left to
    // cap: 300 gives 255.
    const std::uint32_t r = round_to_u32(v);
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(r, 255));
}

}  // namespace mesk::ordra_gui::panels::tool_settings
