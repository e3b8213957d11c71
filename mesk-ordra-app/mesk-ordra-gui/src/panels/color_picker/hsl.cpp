/*
 * Converts between RGB bytes and hue, saturation and lightness with plain float arithmetic and no
 * shared state. Rounding to bytes means a round trip may not return the exact hue or saturation it
 * began with.
 */
#include "panels/color_picker/hsl.hpp"

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::color_picker {

Hsl rgb_to_hsl(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const float r = red / 255.0f;
    const float g = green / 255.0f;
    const float b = blue / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    Hsl out;
    out.lightness = (max + min) / 2.0f;
    // A grey keeps hue and saturation at 0; going on would divide by d = 0.
    if (max == min) return out;
    const float d = max - min;
    out.saturation = out.lightness > 0.5f ? d / (2.0f - max - min) : d / (max + min);
    float h6 = 0;
    // The hue is counted in sixths of the circle. Adding 6 keeps it from going negative: 255, 0,
    // 128 gives -0.502 + 6 = 5.498, about 330 degrees.
    if (max == r) h6 = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (max == g) h6 = (b - r) / d + 2.0f;
    else h6 = (r - g) / d + 4.0f;
    out.hue = h6 / 6.0f * 360.0f;
    return out;
}

std::array<std::uint8_t, 3> hsl_to_rgb(float hue, float saturation, float lightness) {
    const auto byte = [](float v) {
        // NaN passes through clamp, and casting it to an integer is undefined, so it becomes 0
        // first.
        if (!(v == v)) return std::uint8_t{0};
        return static_cast<std::uint8_t>(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    if (saturation == 0.0f) return {byte(lightness), byte(lightness), byte(lightness)};
    // q is the highest channel value and p the lowest. Hue 36, saturation 0.85 and lightness 0.95
    // give q = 0.9925 and p = 0.9075, and the bytes 253, 244, 231.
    const float q = lightness < 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    const float p = 2.0f * lightness - q;
    const auto channel = [&](float t) {
        // Wraps by one turn at most, which is enough for hues from 0 to 360.
        if (t < 0.0f) t += 1.0f;
        else if (t > 1.0f) t -= 1.0f;
        if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
        if (t < 0.5f) return q;
        if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
        return p;
    };
    const float t = hue / 360.0f;
    return {byte(channel(t + 1.0f / 3.0f)), byte(channel(t)), byte(channel(t - 1.0f / 3.0f))};
}

}  // namespace mesk::ordra_gui::color_picker
