#pragma once
// sRGB (packed RGBA8, red in the lowest byte) to OKLab and back.

#include <array>
#include <cstdint>

namespace mesk::recolor {

using Lab = std::array<float, 3>;  // L, a, b

Lab srgb_to_oklab(std::uint32_t color);  // alpha ignored
// Gamut-clipped, then encoded; the alpha byte of the result is 0.
std::uint32_t oklab_to_srgb(const Lab& lab);
// Colours outside sRGB lose chroma at fixed lightness and hue until they fit.
Lab oklab_gamut_clip(const Lab& lab);

}  // namespace mesk::recolor
