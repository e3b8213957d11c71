#pragma once
// Colour texts of scripts: "#RRGGBB" or "#RRGGBBAA" after any number of "#".

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace mesk::script {

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

namespace parser {

// The colour check of the parser: red, green and blue as 0..255, or the error
// text ("invalid hex color '...'", "invalid red", "invalid green", "invalid blue").
std::expected<Rgb, std::string> parse_rgb_hex(std::string_view text);

// Mixes two colour texts: f * (b - a) + a per channel, as "#RRGGBB".
std::expected<std::string, std::string> lerp_hex_color(std::string_view a, std::string_view b, float f);

}  // namespace parser

namespace executor {

// A checked colour text as one packed RGBA8 value, red in the lowest byte.
// Unreadable channels give 0 (alpha 255); never reads outside the text.
std::uint32_t parse_hex_color(std::string_view text);

}  // namespace executor

}  // namespace mesk::script
