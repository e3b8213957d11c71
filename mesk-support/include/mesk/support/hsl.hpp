#pragma once
// RGB to HSL and back on packed RGBA colours (red in the lowest byte), and
// the drifting colour jitter the brushes use: a colour wanders in hue,
// lightness and saturation by a drift kept per base colour.

#include <cstdint>

namespace mesk::color {

// Hue in degrees [0, 360), saturation and lightness in [0, 1].
struct Hsl {
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
};

Hsl rgb_to_hsl(std::uint32_t rgba);
// The colour of `hsl` (hue in [0, 360)) with the alpha byte of `alpha_from`.
std::uint32_t hsl_to_rgb(Hsl hsl, std::uint32_t alpha_from);

// How far a jittered colour has wandered from its base colour.
struct HslDrift {
    float h = 0.0f;
    float l = 0.0f;
    float s = 0.0f;
};

// The base colour moved by a drift: the hue wrapped into [0, 360), lightness
// and saturation clamped to [0, 1]; the alpha byte is kept.
std::uint32_t drifted_color(std::uint32_t rgba, Hsl base, HslDrift drift);

// A uniform number in [-1, 1] from 24 bits of the thread's generator.
float unit_symmetric();

}  // namespace mesk::color
