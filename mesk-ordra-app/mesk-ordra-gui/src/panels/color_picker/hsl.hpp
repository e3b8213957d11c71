#pragma once
// The colour mathematics every colour view shares: RGB bytes to hue,
// saturation and lightness and back.

#include <array>
#include <cstdint>

namespace mesk::ordra_gui::color_picker {

struct Hsl {
    float hue = 0;         // degrees, 0 to below 360; 0 for a grey
    float saturation = 0;  // 0..1
    float lightness = 0;   // 0..1
};

// Ties between the largest channels are decided red first, then green.
Hsl rgb_to_hsl(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// Each channel clamped to 0..1, times 255, rounded half away from zero.
std::array<std::uint8_t, 3> hsl_to_rgb(float hue, float saturation, float lightness);

}  // namespace mesk::ordra_gui::color_picker
