/*
 * Reads hex colour text in two ways: strictly for the parser, where bad text comes back as an
 * error, and leniently for the executor, where defaults fill the gaps and the channels are packed
 * into 32 bits. Both drop leading '#' characters and decode digit pairs through the same helper.
 * Interpolation between two colours builds on the strict reading.
 */
#include "mesk/script/color.hpp"

#include <fmt/format.h>

#include <optional>

#include "mesk/support/numeric.hpp"
#include "numbers.hpp"

namespace mesk::script {

namespace {

std::optional<unsigned> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

// Two bytes read as a base-16 number; "+F" reads as the one digit after the sign.
std::optional<unsigned> hex_pair(std::string_view pair) {
    if (pair.size() != 2) return std::nullopt;
    if (pair[0] == '+') return hex_digit(pair[1]);
    const auto hi = hex_digit(pair[0]);
    const auto lo = hex_digit(pair[1]);
    if (!hi || !lo) return std::nullopt;
    return *hi * 16 + *lo;
}

std::string_view skip_hashes(std::string_view s) {
    while (s.starts_with('#')) s.remove_prefix(1);
    return s;
}

}  // namespace

namespace parser {

std::expected<Rgb, std::string> parse_rgb_hex(std::string_view text) {
    const auto hex = skip_hashes(text);
    if (hex.size() != 6 && hex.size() != 8) return std::unexpected(fmt::format("invalid hex color '{}'", hex));
    const auto r = hex_pair(hex.substr(0, 2));
    if (!r) return std::unexpected(std::string("invalid red"));
    const auto g = hex_pair(hex.substr(2, 2));
    if (!g) return std::unexpected(std::string("invalid green"));
    const auto b = hex_pair(hex.substr(4, 2));
    if (!b) return std::unexpected(std::string("invalid blue"));
    return Rgb{static_cast<float>(*r), static_cast<float>(*g), static_cast<float>(*b)};
}

std::expected<std::string, std::string> lerp_hex_color(std::string_view a, std::string_view b, float f) {
    const auto ca = parse_rgb_hex(a);
    if (!ca) return std::unexpected(ca.error());
    const auto cb = parse_rgb_hex(b);
    if (!cb) return std::unexpected(cb.error());
    // The sum stays a float until it is clamped, so an f outside 0..1 cannot leave the byte range:
    // 200 to 250 at f = 2 gives 300, which becomes 255.
    const auto mix = [f](float x, float y) {
        return mesk::saturating_cast<std::uint8_t>(detail::clamp_keep_nan(f * (y - x) + x, 0.0f, 255.0f));
    };
    return fmt::format("#{:02X}{:02X}{:02X}", mix(ca->r, cb->r), mix(ca->g, cb->g), mix(ca->b, cb->b));
}

}  // namespace parser

namespace executor {

std::uint32_t parse_hex_color(std::string_view text) {
    const auto hex = skip_hashes(text);
    const auto channel = [&](std::size_t at, unsigned fallback) -> std::uint32_t {
        // A pair cut off by the end of the text takes the fallback: "#1234" has red 0x12, green
        // 0x34 and blue 0.
        if (at + 2 > hex.size()) return fallback;
        return hex_pair(hex.substr(at, 2)).value_or(fallback);
    };
    const std::uint32_t r = channel(0, 0);
    const std::uint32_t g = channel(2, 0);
    const std::uint32_t b = channel(4, 0);
    const std::uint32_t a = hex.size() >= 8 ? channel(6, 255) : 255;
    // Red is the lowest byte and alpha the highest: "#102030" packs to 0xFF302010.
    return r | g << 8 | b << 16 | a << 24;
}

}  // namespace executor

}  // namespace mesk::script
