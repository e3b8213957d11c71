#pragma once
// The built-in TrueType font, registered in every font store as "default".

#include <cstdint>
#include <span>

namespace mesk::text {

inline constexpr const char* kDefaultFontName = "default";

// The bytes of the embedded font file.
std::span<const std::uint8_t> default_font_bytes();

}  // namespace mesk::text
