#pragma once
// The mix term B(Cb, Cs) of every blend mode, one small pure function each.
// Separable modes work on one channel (values 0..1); the whole-colour modes
// work on the three channels at once. All arithmetic is single precision and
// written in the evaluation order the results are defined by.

#include <cmath>

namespace mesk::blend {

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

namespace mix {

inline float min2(float a, float b) { return b < a ? b : a; }
inline float max2(float a, float b) { return b > a ? b : a; }

// --- separable modes: B(cb, cs) on one channel ---

inline float normal(float, float cs) { return cs; }
inline float darken(float cb, float cs) { return min2(cb, cs); }
inline float multiply(float cb, float cs) { return cb * cs; }
inline float color_burn(float cb, float cs) {
    if (cs <= 0.0f) return 0.0f;
    return 1.0f - min2(1.0f, (1.0f - cb) / cs);
}
inline float linear_burn(float cb, float cs) { return max2(0.0f, cb + cs - 1.0f); }
inline float lighten(float cb, float cs) { return max2(cb, cs); }
inline float screen(float cb, float cs) { return 1.0f - (1.0f - cb) * (1.0f - cs); }
inline float color_dodge(float cb, float cs) {
    if (cs >= 1.0f) return 1.0f;
    return min2(1.0f, cb / (1.0f - cs));
}
inline float linear_dodge(float cb, float cs) { return min2(1.0f, cb + cs); }
inline float hard_light(float cb, float cs) {
    if (cs < 0.5f) return 2.0f * cb * cs;
    return 1.0f - 2.0f * (1.0f - cb) * (1.0f - cs);
}
inline float overlay(float cb, float cs) {
    if (cb < 0.5f) return 2.0f * cb * cs;
    return 1.0f - 2.0f * (1.0f - cb) * (1.0f - cs);
}
// The square-root form for every backdrop: no separate piece for dark ones.
inline float soft_light(float cb, float cs) {
    if (cs <= 0.5f) return cb - (1.0f - 2.0f * cs) * cb * (1.0f - cb);
    return cb + (2.0f * cs - 1.0f) * (std::sqrt(cb) - cb);
}
inline float vivid_light(float cb, float cs) {
    if (cs <= 0.5f) return color_burn(cb, 2.0f * cs);
    return color_dodge(cb, 2.0f * (cs - 0.5f));
}
inline float linear_light(float cb, float cs) {
    const float v = cs > 0.5f ? cb + 2.0f * (cs - 0.5f) : cb + 2.0f * cs - 1.0f;
    return min2(1.0f, max2(0.0f, v));
}
inline float pin_light(float cb, float cs) {
    if (cs < 0.5f) return min2(cb, 2.0f * cs);
    return max2(cb, 2.0f * (cs - 0.5f));
}
// A float comparison on purpose: channel bytes that add up to exactly 255 go
// either way depending on how 1 - cb rounds.
inline float hard_mix(float cb, float cs) { return cs > 1.0f - cb ? 1.0f : 0.0f; }
inline float difference(float cb, float cs) { return std::fabs(cb - cs); }
inline float exclusion(float cb, float cs) { return cb + cs - 2.0f * cb * cs; }
inline float subtract(float cb, float cs) { return max2(0.0f, cb - cs); }
inline float divide(float cb, float cs) {
    if (cs == 0.0f) return 1.0f;
    return min2(1.0f, cb / cs);
}

// --- helpers of the whole-colour modes ---

inline float lum(Rgb c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }
inline float max3(Rgb c) { return max2(max2(c.r, c.g), c.b); }
inline float min3(Rgb c) { return min2(min2(c.r, c.g), c.b); }
inline float sat(Rgb c) { return max3(c) - min3(c); }

// The largest channel becomes s, the smallest 0; a grey gives black.
inline Rgb set_sat(Rgb c, float s) {
    const float mx = max3(c);
    const float mn = min3(c);
    const float range = mx - mn;
    if (range == 0.0f) return {};
    const float f = s / range;
    return {(c.r - mn) * f, (c.g - mn) * f, (c.b - mn) * f};
}

// Pulls an out-of-gamut colour back to 0..1 along the line through its grey.
inline Rgb clip_color(Rgb c) {
    float l = lum(c);
    const float n = min3(c);
    if (n < 0.0f) {
        const float k = l == n ? 1.0f : l / (l - n);
        c = {l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k};
    }
    l = lum(c);
    const float x = max3(c);
    if (x > 1.0f) {
        const float k = l == x ? 1.0f : (1.0f - l) / (x - l);
        c = {l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k};
    }
    return c;
}

inline Rgb set_lum(Rgb c, float l) {
    const float d = l - lum(c);
    return clip_color({c.r + d, c.g + d, c.b + d});
}

// --- whole-colour modes: B(Cb, Cs) on the three channels ---

inline Rgb darker_color(Rgb cb, Rgb cs) { return lum(cs) < lum(cb) ? cs : cb; }
inline Rgb lighter_color(Rgb cb, Rgb cs) { return lum(cs) > lum(cb) ? cs : cb; }
inline Rgb hue(Rgb cb, Rgb cs) { return set_lum(set_sat(cs, sat(cb)), lum(cb)); }
inline Rgb saturation(Rgb cb, Rgb cs) { return set_lum(set_sat(cb, sat(cs)), lum(cb)); }
inline Rgb color(Rgb cb, Rgb cs) { return set_lum(cs, lum(cb)); }
inline Rgb luminosity(Rgb cb, Rgb cs) { return set_lum(cb, lum(cs)); }

}  // namespace mix

// SetLum followed by ClipColor, on loose channels.
inline Rgb set_luminosity(float r, float g, float b, float l) { return mix::set_lum({r, g, b}, l); }

}  // namespace mesk::blend
