#pragma once
// What a document records for the file formats; pixels stay RGBA8 in memory
// whatever these say.

#include <cstdint>
#include <string_view>

namespace mesk::document {

enum class ColorMode : std::uint8_t { Rgb = 0, Grayscale = 1, Indexed = 2, Bitmap = 3, Cmyk = 4 };

enum class BitsPerChannel : std::uint8_t { Eight = 0, Sixteen = 1, ThirtyTwo = 2 };

// "Rgb", "Grayscale", ... as shown in history labels ("Convert to {}").
std::string_view color_mode_name(ColorMode mode);

}  // namespace mesk::document
