#pragma once
// The fixed head of a native document file: the magic, the version, the
// header length (little-endian u32 values).

#include <cstdint>

namespace mesk::native {

inline constexpr char kMagic[4] = {'M', 'E', 'S', 'K'};
inline constexpr std::uint32_t kWriteVersion = 4;

inline std::uint32_t read_u32le(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

inline void put_u32le(std::uint8_t* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace mesk::native
