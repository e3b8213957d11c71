#pragma once
// Colours as records hold them: four bytes red, green, blue, alpha (straight
// alpha). Where one value is passed instead, it is the same four bytes read as
// a little-endian word: red in bits 0-7, alpha in bits 24-31.

#include <array>
#include <cstdint>

namespace mesk::protocol {

using Color = std::array<std::uint8_t, 4>;

constexpr std::uint32_t pack_color(const Color& c) {
    return static_cast<std::uint32_t>(c[0]) | (static_cast<std::uint32_t>(c[1]) << 8) |
           (static_cast<std::uint32_t>(c[2]) << 16) | (static_cast<std::uint32_t>(c[3]) << 24);
}

constexpr Color unpack_color(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

}  // namespace mesk::protocol
