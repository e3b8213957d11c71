#pragma once
// Pigment-like colour mixing and the bounded colour drift of successive dabs.
// Colours are packed RGBA8, red in the lowest byte.

#include <cstdint>

namespace mesk::brush_engine {

// The weighted geometric mean of a and b in linear light (t is b's weight);
// the result's alpha byte is 0.
std::uint32_t mix_colors_linear(std::uint32_t a, std::uint32_t b, float t);
// `color` moved one step along its own random walk in hue, lightness and
// saturation (per thread); alpha kept. Amount 0 returns the colour unchanged.
std::uint32_t jitter_color(std::uint32_t color, float amount);
// Forgets the calling thread's walks, so the next jitter starts from the base.
void reset_color_jitter_drift();

}  // namespace mesk::brush_engine
