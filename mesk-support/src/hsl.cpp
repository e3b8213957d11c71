/*
 * Converts packed 32-bit colours, red in the lowest byte, to hue, saturation and lightness and
 * back. Hue is in degrees; the other two run from 0 to 1. drifted_color adds offsets to an already
 * converted base and takes just the top byte from the packed colour.
 */
#include "mesk/support/hsl.hpp"

#include "mesk/support/rng.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace mesk::color {

Hsl rgb_to_hsl(std::uint32_t rgba) {
    const float r = (rgba & 255) / 255.0f, g = ((rgba >> 8) & 255) / 255.0f, b = ((rgba >> 16) & 255) / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out;
    out.lightness = (mx + mn) / 2.0f;
    // For greys hue and saturation keep their defaults, which avoids dividing by zero.
    if (mx != mn) {
        const float d = mx - mn;
        out.saturation = out.lightness > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
        // Adding 6 keeps the angle positive: -0.5 becomes 5.5, so 330 degrees.
        if (mx == r)
            out.hue = 60.0f * std::fmod((g - b) / d + (g < b ? 6.0f : 0.0f), 6.0f);
        else if (mx == g)
            out.hue = 60.0f * ((b - r) / d + 2.0f);
        else
            out.hue = 60.0f * ((r - g) / d + 4.0f);
    }
    return out;
}

std::uint32_t hsl_to_rgb(Hsl hsl, std::uint32_t alpha_from) {
    const float h = hsl.hue, l = hsl.lightness;
    const float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * hsl.saturation;
    const float x = c * (1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f));
    const float m = l - c / 2.0f;
    std::array<float, 3> v{};
    if (h < 60.0f) v = {c, x, 0};
    else if (h < 120.0f) v = {x, c, 0};
    else if (h < 180.0f) v = {0, c, x};
    else if (h < 240.0f) v = {0, x, c};
    else if (h < 300.0f) v = {x, 0, c};
    else v = {c, 0, x};
    std::uint32_t out = alpha_from & 0xFF000000u;
    for (int i = 0; i < 3; ++i)
        out |= static_cast<std::uint32_t>(std::clamp(std::round((v[i] + m) * 255.0f), 0.0f, 255.0f)) << (8 * i);
    return out;
}

std::uint32_t drifted_color(std::uint32_t rgba, Hsl base, HslDrift drift) {
    // fmod keeps the sign, so 10 - 30 gives -20 and then 340; hsl_to_rgb picks its sector assuming
    // 0 to 360.
    float hue = std::fmod(base.hue + drift.h, 360.0f);
    if (hue < 0.0f) hue += 360.0f;
    const float lightness = std::clamp(base.lightness + drift.l, 0.0f, 1.0f);
    const float saturation = std::clamp(base.saturation + drift.s, 0.0f, 1.0f);
    return hsl_to_rgb(Hsl{hue, saturation, lightness}, rgba);
}

float unit_symmetric() {
    const std::uint32_t v = rng::thread_rng().next_u32() >> 8;  // 24 bits
    // 24 bits fit a float exactly, so both ends, -1 and 1, can occur.
    return static_cast<float>(v) / 16777215.0f * 2.0f - 1.0f;
}

}  // namespace mesk::color
