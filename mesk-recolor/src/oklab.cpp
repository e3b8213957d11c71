/*
 * Converts packed sRGB to OKLab through linear light, a cone-like space and a cube root, and runs
 * the same steps backwards for the return. The way back first clips the colour to what sRGB can
 * show, using the same linear conversion for the gamut test and for the final result.
 */
#include "mesk/recolor/oklab.hpp"

#include <algorithm>
#include <cmath>

namespace mesk::recolor {

namespace {

// Byte 10 is about 0.039 and takes the straight part of the curve; byte 11, about 0.043, takes the
// power part.
float decode(std::uint8_t v) {
    const float c = static_cast<float>(v) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float encode(float c) { return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

std::array<float, 3> to_linear(const Lab& lab) {
    const float l_ = lab[0] + 0.3963377774f * lab[1] + 0.2158037573f * lab[2];
    const float m_ = lab[0] - 0.1055613458f * lab[1] - 0.0638541728f * lab[2];
    const float s_ = lab[0] - 0.0894841775f * lab[1] - 1.2914855480f * lab[2];
    const float l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
            -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
            -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s};
}

// The small margin keeps rounding errors from making a displayable colour count as outside. NaN
// passes both comparisons, so it needs the finite check.
bool inside(const Lab& lab) {
    for (float c : to_linear(lab))
        if (!std::isfinite(c) || c < -0.00001f || c > 1.00001f) return false;
    return true;
}

std::uint8_t to_byte(float v) {
    const float x = std::round(v);  // halves away from zero
    return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f));
}

}  // namespace

Lab srgb_to_oklab(std::uint32_t color) {
    const float r = decode(static_cast<std::uint8_t>(color)), g = decode(static_cast<std::uint8_t>(color >> 8)),
                b = decode(static_cast<std::uint8_t>(color >> 16));
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

Lab oklab_gamut_clip(const Lab& lab) {
    if (inside(lab)) return lab;
    const float L = std::clamp(lab[0], 0.0f, 1.0f);
    const float c = std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]);
    // Written as a negation so that a NaN chroma also ends here as grey; it also keeps the
    // divisions below from dividing by zero.
    if (!(c > 1.1920929e-7f)) return {L, 0.0f, 0.0f};
    float lo = 0.0f, hi = c;
    // lo stays at the largest chroma found to fit, so it is the one returned. Fourteen halvings
    // narrow the gap to c / 16384.
    for (int i = 0; i < 14; ++i) {
        const float mid = (lo + hi) / 2.0f;
        if (inside({L, lab[1] * mid / c, lab[2] * mid / c})) lo = mid;
        else hi = mid;
    }
    return {L, lab[1] * lo / c, lab[2] * lo / c};
}

std::uint32_t oklab_to_srgb(const Lab& lab) {
    const auto lin = to_linear(oklab_gamut_clip(lab));
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        // Removes the margin that the gamut test allows.
        const float c = std::clamp(lin[i], 0.0f, 1.0f);
        out |= static_cast<std::uint32_t>(to_byte(encode(c) * 255.0f)) << (8 * i);
    }
    return out;
}

}  // namespace mesk::recolor
