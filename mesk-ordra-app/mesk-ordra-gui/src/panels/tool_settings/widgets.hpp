#pragma once
// The building blocks of the tool-setting sections (Tool Settings and
// Properties panels): the section title bar, the slider row with a typed
// field, the text tool's colour row and toggle buttons, the Recolor
// section's segment buttons, the transform-origin grid, and the shared
// segment look. Pure functions of plain values.

#include "messages/types.hpp"
#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/widget.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::panels::tool_settings {

// "■" and the title, at the panel text size, in a lightened surface box.
ui::Element settings_section_header(std::string_view title, const ThemePalette& palette, const UiMetrics& metrics);

// The size of the text rows' labels, fields and choices: one step under the
// small text size (11 at the default sizes).
float text_row_size(const UiMetrics& metrics);

// Label (50 wide at text 11), a whole-step slider over min..max and a text
// field (64 wide at text 11), their texts at `text_size`; in a pane too
// narrow for the three side by side, the slider and a narrower field go
// under the label.
ui::Element labeled_slider_row(std::string label, float value, float min, float max, std::string value_text,
                               std::function<ui::Msg(float)> on_change, std::function<ui::Msg(std::string)> on_input,
                               float text_size);

// A label and its control side by side where the width offered is at least
// `beside_width`, else the control under its label: a narrow pane with large
// text would squeeze the control to nothing.
ui::Element beside_or_below(ui::Element label, ui::Element control, float beside_width,
                            ui::Alignment align = ui::Alignment::Center);

// About how wide a segment button of `label` at `text_size` is: what a
// choice needs beside its label.
float segment_width(std::string_view label, float text_size);

// "Color:" and a swatch (14 x 14 at text 11) that opens the colour selector for the text.
ui::Element color_row(PackedColor color, float text_size);

// The text choices in the theme's segment colours: the current one on the accent.
ui::Element text_alignment_button(std::uint8_t current, std::string label, std::uint8_t value,
                                  const ThemePalette& palette, float text_size);
ui::Element text_orientation_button(std::uint8_t current, std::string label, std::uint8_t value,
                                    const ThemePalette& palette, float text_size);
// The theme's segment button: the accent when selected, else the pressed
// background (hover colour when hovered), with the divider as border.
ui::Button::StyleFn segment_style(const ThemePalette& palette, bool selected);

ui::Element recolor_sample_size_button(std::uint32_t n, std::uint32_t current, const ThemePalette& palette,
                                       float text_size);
ui::Element recolor_mode_button(std::uint32_t mode, std::uint32_t current, std::string label,
                                const ThemePalette& palette, float text_size);

// The 3 x 3 anchor grid under "Transform origin"; the current cell shows "●".
ui::Element transform_origin_picker(std::uint8_t current, const ThemePalette& palette, float text_size);

ui::ButtonStyle segment_button_style(ui::Color hover, ui::Color idle, ui::Color selected_bg, ui::Color border,
                                     ui::Color text, bool selected, ui::ButtonStatus status);

// Whether a range makes a slider logarithmic: 0 < min < max and max/min >= 20.
constexpr bool logarithmic_range(float min, float max) { return min > 0.0f && min < max && max / min >= 20.0f; }

// A slider value rounded half away from zero into an unsigned integer; a
// negative or not-a-number value gives 0, anything too large the maximum.
std::uint32_t round_to_u32(float v);
std::uint8_t round_to_u8(float v);

}  // namespace mesk::ordra_gui::panels::tool_settings
