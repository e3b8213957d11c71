/*
 * Turns what a widget reports, text or a number, into the message to send, and keeps no state. The
 * numeric fields go through drop_plus and from_chars, and a failed read becomes 0 rather than an
 * error. The colour sliders put the moved value into a copy of the held colour, and colour_message
 * then picks the message for the target. The pick lists send a position instead of a name, so
 * position_of and its not-found result decide what goes out.
 */
#include "widget_messages/converters.hpp"

#include "panels/color_picker/hsl.hpp"
#include "messages/brushes.hpp"
#include "messages/clone.hpp"
#include "messages/colour_picker.hpp"
#include "messages/colours.hpp"
#include "messages/image_dialogs.hpp"
#include "messages/shapes.hpp"
#include "messages/tool_settings.hpp"

#include <mesk/ui/message.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace mesk::ordra_gui::widget_messages {

namespace {

// Rounds before clamping: 127.5 gives 128, 300 gives 255 and -4 gives 0.
std::uint8_t to_byte(float value) {
    // NaN is the one value unequal to itself. The clamp would let it through, and converting it to
    // an integer is undefined.
    if (!(value == value)) return 0;  // NaN
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0f, 255.0f));
}

// The palette's message carries the four channels packed into one value, the selector's carries
// the array itself.
ui::Msg colour_message(ColorSliderTarget target, Rgba8 color) {
    if (target == ColorSliderTarget::ColorPalette) return msg::SetPrimaryColor{pack_rgba(color[0], color[1], color[2], color[3])};
    return msg::ColorSelectorPick{color};
}

// Gives names.size() when the name is absent, so callers must test the result before using it as
// an index. Of equal names the first wins.
std::size_t position_of(std::span<const std::string> names, std::string_view chosen) {
    const auto it = std::ranges::find(names, chosen);
    return static_cast<std::size_t>(it - names.begin());
}

protocol::LineCap cap_at(std::span<const std::string> names, std::string_view chosen) {
    const std::size_t at = position_of(names, chosen);
    // The bound of 3 keeps the cast to positions 0 to 3. A name found at position 4 is treated
    // like an absent one and gives the zero value.
    return at < names.size() && at <= 3 ? static_cast<protocol::LineCap>(at) : protocol::LineCap{};
}

std::optional<std::size_t> operand(std::span<const std::string> names, std::string_view chosen) {
    const std::size_t at = position_of(names, chosen);
    if (at == names.size()) return std::nullopt;
    return at;
}

}  // namespace

namespace {

// The whole text as one number of type T; false when anything is left over,
// nothing was read or the number is out of T's range.
template <class T>
bool read_whole(std::string_view text, T& value) {
    // Also catches the empty view drop_plus returns for a doubled sign, so that text counts as
    // unreadable.
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For "12px" from_chars reads 12 without an error and stops at the "p"; only the end check
    // refuses it.
    return error == std::errc{} && end == text.data() + text.size();
}

// A leading "+" is accepted once; from_chars reads no "+" itself.
std::string_view drop_plus(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus and then read as -5 in the signed and
        // decimal fields.
        if (text.starts_with('+') || text.starts_with('-')) return {};
    }
    return text;
}

}  // namespace

// For an unsigned type from_chars takes no minus, so "-5" gives 0, as does 4294967296, one past
// the range.
std::uint32_t read_image_size_field(std::string_view text) {
    text = drop_plus(text);
    std::uint32_t value = 0;
    return read_whole(text, value) ? value : 0;
}

std::int32_t read_canvas_size_field(std::string_view text) {
    text = drop_plus(text);
    std::int32_t value = 0;
    return read_whole(text, value) ? value : 0;
}

// Does not use read_whole, because a number out of range still has a meaning here: infinity or 0.
float read_resolution_field(std::string_view text) {
    text = drop_plus(text);
    float value = 0.0f;
    if (text.empty()) return 0.0f;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    // This must come before the range test. An out-of-range number is still consumed to its end,
    // while text that is no number stops at its start and leaves here with 0.
    if (end != last) return 0.0f;
    // The same error reports too large and too small and leaves value untouched, so a second read
    // as double tells them apart.
    if (error == std::errc::result_out_of_range) {
        // Past the float range: a huge number is infinite, a tiny one is 0.
        double wide = 0.0;
        const auto [wide_end, wide_error] = std::from_chars(text.data(), last, wide);
        if (wide_error == std::errc{} && wide_end == last) {
            // "1e-50" fits a double and narrows to 0 here, while "1e39" is past the float range
            // and goes on to infinity. The test also keeps the cast defined.
            if (std::abs(wide) <= std::numeric_limits<float>::max()) return static_cast<float>(wide);
            return wide < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        }
        // Past the double range as well, only the exponent's sign is left to judge by: "1e-400"
        // gives 0, "-1e400" negative infinity.
        const auto e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        if (tiny) return 0.0f;
        return text.starts_with('-') ? -std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::infinity();
    }
    return error == std::errc{} ? value : 0.0f;
}

ui::Msg image_size_width_message(std::string text) { return msg::SetImageSizeWidth{read_image_size_field(text)}; }
ui::Msg image_size_height_message(std::string text) { return msg::SetImageSizeHeight{read_image_size_field(text)}; }
ui::Msg canvas_size_width_message(std::string text) { return msg::SetCanvasSizeWidth{read_canvas_size_field(text)}; }
ui::Msg canvas_size_height_message(std::string text) { return msg::SetCanvasSizeHeight{read_canvas_size_field(text)}; }
ui::Msg image_size_resolution_message(std::string text) {
    return msg::SetImageSizeResolution{read_resolution_field(text)};
}

ui::Msg tool_size_message(ToolSliderRoute route, float value) {
    if (route.clone_stamp) return msg::SetCloneSize{value};
    if (route.recolor) return msg::SetRecolorSize{value};
    if (route.red_eye) return msg::SetRedEyeSize{value};
    if (route.spot) return msg::SetSpotSize{value};
    // With no flag set the general tool size is changed; the value is passed on unclamped.
    return msg::SetToolSize{value};
}

ui::Msg tool_opacity_message(ToolSliderRoute route, float value) {
    if (route.clone_stamp) return msg::SetCloneOpacity{value};
    if (route.recolor) return msg::SetRecolorOpacity{value};
    if (route.red_eye) return msg::SetRedEyeOpacity{value};
    if (route.spot) return msg::SetSpotOpacity{value};
    // The fallback here is the brush's opacity, not a general tool setting as for the size.
    return msg::SetBrushOpacity{value};
}

std::array<std::uint8_t, 3> hsl_to_rgb(float h, float s, float l) { return color_picker::hsl_to_rgb(h, s, l); }

// The caller passes all three held components because bytes alone cannot restore them: a grey has
// no hue. With 200, 0.5, 0.5 held and saturation moved to 0.8, the conversion gets 200, 0.8, 0.5.
ui::Msg hsl_slider_message(ColorSliderTarget target, float hue, float saturation, float lightness,
                           std::uint8_t alpha, HslComponent moved, float value) {
    switch (moved) {
        case HslComponent::Hue: hue = value; break;
        case HslComponent::Saturation: saturation = value; break;
        case HslComponent::Lightness: lightness = value; break;
    }
    const auto rgb = hsl_to_rgb(hue, saturation, lightness);
    return colour_message(target, Rgba8{rgb[0], rgb[1], rgb[2], alpha});
}

ui::Msg channel_slider_message(ColorSliderTarget target, Rgba8 color, std::size_t channel, float value) {
    // A channel past the last leaves the colour as it was, but the message is still sent.
    if (channel < color.size()) color[channel] = to_byte(value);
    return colour_message(target, color);
}

ui::Msg palette_alpha_message(Rgba8 color, float value) {
    // Scales to the byte range first: 0.5 becomes 127.5 and is stored as 128.
    color[3] = to_byte(value * 255.0f);
    return colour_message(ColorSliderTarget::ColorPalette, color);
}

ui::Msg line_cap_start_message(std::span<const std::string> cap_names, std::string_view chosen) {
    return msg::SetShapeCapStart{cap_at(cap_names, chosen)};
}
ui::Msg line_cap_end_message(std::span<const std::string> cap_names, std::string_view chosen) {
    return msg::SetShapeCapEnd{cap_at(cap_names, chosen)};
}
// The message holds only a position, so shape_names must be in the order its receiver counts in.
// An absent name still sends a message, with no operand.
ui::Msg boolean_operand_a_message(std::span<const std::string> shape_names, std::string_view chosen) {
    return msg::SetBooleanOperandA{operand(shape_names, chosen)};
}
ui::Msg boolean_operand_b_message(std::span<const std::string> shape_names, std::string_view chosen) {
    return msg::SetBooleanOperandB{operand(shape_names, chosen)};
}

ui::Msg apply_image_source_message(std::uint64_t layer_id) {
    // The dialog's general field message carries a size_t, hence the cast of the id.
    return msg::SetImageDialogField{ImageDialogField{ImageDialogFieldIndex::ApplyImageSource, static_cast<std::size_t>(layer_id)}};
}

std::string palette_mode_name(std::uint8_t mode) {
    switch (mode) {
        case 1: return "perceptual";
        case 2: return "web";
        case 3: return "grayscale";
        // Mode 0 shares this branch with unknown numbers.
        default: return "adaptive";
    }
}

}  // namespace mesk::ordra_gui::widget_messages
