#pragma once
// The message builders that convert a widget's value on the way: numeric
// fields that read their text, the toolbar sliders routed by the current
// tool, colour sliders, pick lists that look a name up, and the palette mode
// names. Views hand these to their widgets; none fails (unreadable text gives
// 0, values outside a byte are clamped).

#include "messages/types.hpp"

#include <mesk/ui/fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mesk::ordra_gui::widget_messages {

// Image Size width and height: an unsigned 32-bit decimal with an optional
// "+"; anything else (a "-", a lone sign, other characters, past the range,
// empty) is 0.
std::uint32_t read_image_size_field(std::string_view text);
// Canvas Size width and height: a signed 32-bit decimal with an optional "+"
// or "-"; anything else is 0.
std::int32_t read_canvas_size_field(std::string_view text);
// Image Size resolution: a decimal number; text that is none is 0.
float read_resolution_field(std::string_view text);

ui::Msg image_size_width_message(std::string text);
ui::Msg image_size_height_message(std::string text);
ui::Msg canvas_size_width_message(std::string text);
ui::Msg canvas_size_height_message(std::string text);
ui::Msg image_size_resolution_message(std::string text);

// The current tool as the toolbar's size and opacity sliders see it; the
// first flag set, in this order, picks the message.
struct ToolSliderRoute {
    bool clone_stamp = false;
    bool recolor = false;
    bool red_eye = false;
    bool spot = false;
};
ui::Msg tool_size_message(ToolSliderRoute route, float value);
ui::Msg tool_opacity_message(ToolSliderRoute route, float value);

// Hue (degrees), saturation and lightness (0..1) to 8-bit red, green, blue.
std::array<std::uint8_t, 3> hsl_to_rgb(float hue, float saturation, float lightness);

// Where a colour slider's colour goes.
enum class ColorSliderTarget : std::uint8_t { ColorSelector, ColorPalette };
enum class HslComponent : std::uint8_t { Hue, Saturation, Lightness };
// A hue, saturation or lightness slider: the moved component replaces its
// held value; the held alpha byte stays.
ui::Msg hsl_slider_message(ColorSliderTarget target, float hue, float saturation, float lightness,
                           std::uint8_t alpha, HslComponent moved, float value);
// A 0..255 channel slider (0 red to 3 alpha): rounded, clamped, written into
// that byte of the held colour.
ui::Msg channel_slider_message(ColorSliderTarget target, Rgba8 color, std::size_t channel, float value);
// The Color Palette panel's 0..1 alpha slider.
ui::Msg palette_alpha_message(Rgba8 color, float value);

// The Geometry panel's cap pick lists: the chosen name's position in the
// panel's list of cap names (0 when absent).
ui::Msg line_cap_start_message(std::span<const std::string> cap_names, std::string_view chosen);
ui::Msg line_cap_end_message(std::span<const std::string> cap_names, std::string_view chosen);
// The path boolean operands: the chosen shape's position, none when absent.
ui::Msg boolean_operand_a_message(std::span<const std::string> shape_names, std::string_view chosen);
ui::Msg boolean_operand_b_message(std::span<const std::string> shape_names, std::string_view chosen);
// Apply Image's source layer: field 15 with the layer's id.
ui::Msg apply_image_source_message(std::uint64_t layer_id);

// The name of a colour-reduction palette mode: "adaptive", "perceptual",
// "web", "grayscale"; "adaptive" for a number past them.
std::string palette_mode_name(std::uint8_t mode);

}  // namespace mesk::ordra_gui::widget_messages
