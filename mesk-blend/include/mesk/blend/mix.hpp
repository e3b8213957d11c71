#pragma once
// The mix term B(Cb, Cs) of every blend mode, one small pure function each.
// Separable modes work on one channel (values 0..1); the whole-colour modes
// work on the three channels at once. All arithmetic is single precision and
// written in the evaluation order the results are defined by.

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace mesk::blend {

// Lanes of floats, integer masks, packed pixels and bytes (vec.hpp): 4 lanes for
// every build, 8 and 16 for the sources built for AVX2 and AVX-512.
template <int W>
struct Lanes;
template <>
struct Lanes<4> {
    using F = float __attribute__((vector_size(16)));
    using I = std::int32_t __attribute__((vector_size(16)));
    using U = std::uint32_t __attribute__((vector_size(16)));
    using B = std::uint8_t __attribute__((vector_size(4)));
};
template <>
struct Lanes<8> {
    using F = float __attribute__((vector_size(32)));
    using I = std::int32_t __attribute__((vector_size(32)));
    using U = std::uint32_t __attribute__((vector_size(32)));
    using B = std::uint8_t __attribute__((vector_size(8)));
};
template <>
struct Lanes<16> {
    using F = float __attribute__((vector_size(64)));
    using I = std::int32_t __attribute__((vector_size(64)));
    using U = std::uint32_t __attribute__((vector_size(64)));
    using B = std::uint8_t __attribute__((vector_size(16)));
};
// The lane types that go with a float vector.
template <typename F>
struct LanesOf;
template <>
struct LanesOf<Lanes<4>::F> : Lanes<4> {};
template <>
struct LanesOf<Lanes<8>::F> : Lanes<8> {};
template <>
struct LanesOf<Lanes<16>::F> : Lanes<16> {};
template <typename F>
concept FloatLanes = requires { typename LanesOf<F>::U; };

using F4 = Lanes<4>::F;
using I4 = Lanes<4>::I;
using U4 = Lanes<4>::U;

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

namespace mix {

// The separable modes are written once for single floats and for vectors of
// lanes (vec.hpp), so both evaluate every lane in the same order.
inline float select(bool c, float a, float b) { return c ? a : b; }
template <typename T>
inline T splat(float v) {
    if constexpr (std::is_same_v<T, float>) return v;
    else return T{} + v;
}
inline float abs_value(float v) { return std::fabs(v); }
inline float square_root(float v) { return std::sqrt(v); }
template <FloatLanes F>
inline F select(typename LanesOf<F>::I c, F a, F b) {
    return c ? a : b;
}
template <FloatLanes F>
inline F abs_value(F v) {
    using U = typename LanesOf<F>::U;
    return reinterpret_cast<F>(reinterpret_cast<U>(v) & 0x7FFFFFFFu);
}
// Lane by lane with the builtin: no library function of the scalar code is
// instantiated for the wide instruction sets.
template <FloatLanes F>
inline F square_root(F v) {
    for (std::size_t i = 0; i < sizeof(F) / sizeof(float); ++i) v[i] = __builtin_sqrtf(v[i]);
    return v;
}

template <typename T> inline T min2(T a, T b) { return select(b < a, b, a); }
template <typename T> inline T max2(T a, T b) { return select(b > a, b, a); }

// --- separable modes: B(cb, cs) on one channel ---

template <typename T> inline T normal(T, T cs) { return cs; }
template <typename T> inline T darken(T cb, T cs) { return min2(cb, cs); }
template <typename T> inline T multiply(T cb, T cs) { return cb * cs; }
// A white backdrop stays white and a black backdrop stays black, whatever the
// source: the limits other editors and the compositing formulas agree on.
template <typename T> inline T color_burn(T cb, T cs) {
    return select(cb >= 1.0f, splat<T>(1.0f),
                  select(cs <= 0.0f, splat<T>(0.0f), 1.0f - min2(splat<T>(1.0f), (1.0f - cb) / cs)));
}
template <typename T> inline T linear_burn(T cb, T cs) { return max2(splat<T>(0.0f), cb + cs - 1.0f); }
template <typename T> inline T lighten(T cb, T cs) { return max2(cb, cs); }
template <typename T> inline T screen(T cb, T cs) { return 1.0f - (1.0f - cb) * (1.0f - cs); }
template <typename T> inline T color_dodge(T cb, T cs) {
    return select(cb <= 0.0f, splat<T>(0.0f),
                  select(cs >= 1.0f, splat<T>(1.0f), min2(splat<T>(1.0f), cb / (1.0f - cs))));
}
template <typename T> inline T linear_dodge(T cb, T cs) { return min2(splat<T>(1.0f), cb + cs); }
template <typename T> inline T hard_light(T cb, T cs) {
    return select(cs < 0.5f, 2.0f * cb * cs, 1.0f - 2.0f * (1.0f - cb) * (1.0f - cs));
}
template <typename T> inline T overlay(T cb, T cs) {
    return select(cb < 0.5f, 2.0f * cb * cs, 1.0f - 2.0f * (1.0f - cb) * (1.0f - cs));
}
// The square-root form for every backdrop: no separate piece for dark ones.
template <typename T> inline T soft_light(T cb, T cs) {
    return select(cs <= 0.5f, cb - (1.0f - 2.0f * cs) * cb * (1.0f - cb),
                  cb + (2.0f * cs - 1.0f) * (square_root(cb) - cb));
}
template <typename T> inline T vivid_light(T cb, T cs) {
    return select(cs <= 0.5f, color_burn(cb, 2.0f * cs), color_dodge(cb, 2.0f * (cs - 0.5f)));
}
template <typename T> inline T linear_light(T cb, T cs) {
    const T v = select(cs > 0.5f, cb + 2.0f * (cs - 0.5f), cb + 2.0f * cs - 1.0f);
    return min2(splat<T>(1.0f), max2(splat<T>(0.0f), v));
}
template <typename T> inline T pin_light(T cb, T cs) {
    return select(cs < 0.5f, min2(cb, 2.0f * cs), max2(cb, 2.0f * (cs - 0.5f)));
}
// White only where the two channels add up to more than one: bytes that add
// up to exactly 255 give black, whichever way their float sum rounds (half a
// level of slack).
template <typename T> inline T hard_mix(T cb, T cs) {
    return select(cb + cs > 1.0f + 0.5f / 255.0f, splat<T>(1.0f), splat<T>(0.0f));
}
template <typename T> inline T difference(T cb, T cs) { return abs_value(cb - cs); }
template <typename T> inline T exclusion(T cb, T cs) { return cb + cs - 2.0f * cb * cs; }
template <typename T> inline T subtract(T cb, T cs) { return max2(splat<T>(0.0f), cb - cs); }
// Dividing by zero gives white, except black divided by black, which stays black.
template <typename T> inline T divide(T cb, T cs) {
    return select(cs == 0.0f, select(cb == 0.0f, splat<T>(0.0f), splat<T>(1.0f)), min2(splat<T>(1.0f), cb / cs));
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
