#pragma once
// blend_pixel: one straight-alpha source pixel over one backdrop pixel.
//
// Pixels are packed RGBA8 words (red in the lowest byte, alpha in the
// highest), i.e. an RGBA8 buffer read as little-endian u32. Every mode shares
// one compositing step (source-over with the mix term B weighted by both
// alphas); the modes only differ in B, which comes from mix.hpp.
//
// Loops that blend many pixels with one mode can hoist the mode dispatch out
// of the loop with dispatch_blend_mode() and call blend_pixel_as<Mode>.

#include <array>
#include <cstdint>
#include <type_traits>

#include "mesk/blend/blend_mode.hpp"
#include "mesk/blend/mix.hpp"

// The per-pixel routines are small and called in the innermost loops.
#define MESK_BLEND_INLINE inline __attribute__((always_inline))

namespace mesk::blend {

// The next 32-bit value of the calling thread's generator; Dissolve uses its
// lowest byte.
std::uint32_t dissolve_threshold();

namespace detail {

// byte / 255.0f for every byte, computed once: the same values as dividing,
// without a division per channel.
inline constexpr std::array<float, 256> kUnit = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.0f;
    return t;
}();

MESK_BLEND_INLINE float channel(std::uint32_t p, int shift) { return kUnit[(p >> shift) & 0xFFu]; }
MESK_BLEND_INLINE Rgb colour(std::uint32_t p) { return {channel(p, 0), channel(p, 8), channel(p, 16)}; }

// v * 255 + 0.5, clamped to 0..255 and truncated (NaN gives 0).
MESK_BLEND_INLINE std::uint32_t to_byte(float v) {
    const float t = v * 255.0f + 0.5f;
    if (!(t > 0.0f)) return 0;
    if (t >= 255.0f) return 255;
    return static_cast<std::uint32_t>(t);
}

template <BlendMode M>
MESK_BLEND_INLINE Rgb mix_term(Rgb cb, Rgb cs) {
    constexpr auto per_channel = [](float (*f)(float, float), Rgb b, Rgb s) {
        return Rgb{f(b.r, s.r), f(b.g, s.g), f(b.b, s.b)};
    };
    using enum BlendMode;
    if constexpr (M == Darken) return per_channel(mix::darken, cb, cs);
    else if constexpr (M == Multiply) return per_channel(mix::multiply, cb, cs);
    else if constexpr (M == ColorBurn) return per_channel(mix::color_burn, cb, cs);
    else if constexpr (M == LinearBurn) return per_channel(mix::linear_burn, cb, cs);
    else if constexpr (M == DarkerColor) return mix::darker_color(cb, cs);
    else if constexpr (M == Lighten) return per_channel(mix::lighten, cb, cs);
    else if constexpr (M == Screen) return per_channel(mix::screen, cb, cs);
    else if constexpr (M == ColorDodge) return per_channel(mix::color_dodge, cb, cs);
    else if constexpr (M == LinearDodge) return per_channel(mix::linear_dodge, cb, cs);
    else if constexpr (M == LighterColor) return mix::lighter_color(cb, cs);
    else if constexpr (M == Overlay) return per_channel(mix::overlay, cb, cs);
    else if constexpr (M == SoftLight) return per_channel(mix::soft_light, cb, cs);
    else if constexpr (M == HardLight) return per_channel(mix::hard_light, cb, cs);
    else if constexpr (M == VividLight) return per_channel(mix::vivid_light, cb, cs);
    else if constexpr (M == LinearLight) return per_channel(mix::linear_light, cb, cs);
    else if constexpr (M == PinLight) return per_channel(mix::pin_light, cb, cs);
    else if constexpr (M == HardMix) return per_channel(mix::hard_mix, cb, cs);
    else if constexpr (M == Difference) return per_channel(mix::difference, cb, cs);
    else if constexpr (M == Exclusion) return per_channel(mix::exclusion, cb, cs);
    else if constexpr (M == Subtract) return per_channel(mix::subtract, cb, cs);
    else if constexpr (M == Divide) return per_channel(mix::divide, cb, cs);
    else if constexpr (M == Hue) return mix::hue(cb, cs);
    else if constexpr (M == Saturation) return mix::saturation(cb, cs);
    else if constexpr (M == Color) return mix::color(cb, cs);
    else if constexpr (M == Luminosity) return mix::luminosity(cb, cs);
    else return cs;  // Normal (and Dissolve's drawn source colour)
}

}  // namespace detail

// blend_pixel with the mode fixed at compile time. Dissolve and PassThrough
// are accepted: PassThrough blends as Normal.
template <BlendMode M>
MESK_BLEND_INLINE std::uint32_t blend_pixel_as(std::uint32_t backdrop, std::uint32_t source, float opacity) {
    constexpr BlendMode mode = M == BlendMode::PassThrough ? BlendMode::Normal : M;
    if constexpr (mode == BlendMode::Normal) {
        if (opacity >= 1.0f && (source >> 24) == 0xFFu) return source;
    }
    const float ab = detail::channel(backdrop, 24);
    float as = detail::channel(source, 24) * opacity;
    const Rgb cb = detail::colour(backdrop);
    const Rgb cs = detail::colour(source);

    Rgb mixed;
    if constexpr (mode == BlendMode::Dissolve) {
        // Each pixel shows the source fully or not at all, with its alpha
        // times the opacity as the chance: a lower opacity thins the pixels
        // out instead of hiding the layer.
        const float r = static_cast<float>(dissolve_threshold() & 0xFFu) / 255.0f;
        as = as > r ? 1.0f : 0.0f;
        mixed = cs;
    } else {
        mixed = detail::mix_term<mode>(cb, cs);
    }

    const float ao = as + ab * (1.0f - as);
    if (ao < 1e-6f) return 0;
    // Not factored on purpose: the results are defined in this evaluation order.
    const auto out = [&](float s, float b, float m) {
        return detail::to_byte((s * as * (1.0f - ab) + b * ab * (1.0f - as) + m * as * ab) / ao);
    };
    return out(cs.r, cb.r, mixed.r) | out(cs.g, cb.g, mixed.g) << 8 | out(cs.b, cb.b, mixed.b) << 16 |
           detail::to_byte(ao) << 24;
}

// Calls f(std::integral_constant<BlendMode, M>{}) for the mode numbered
// `mode`; numbers outside 0..26 (PassThrough included) dispatch as Normal.
template <typename F>
inline decltype(auto) dispatch_blend_mode(std::uint32_t mode, F&& f) {
    using enum BlendMode;
    switch (mode) {
#define MESK_BLEND_CASE(M) \
    case static_cast<std::uint32_t>(M): return f(std::integral_constant<BlendMode, M>{});
        MESK_BLEND_CASE(Dissolve)
        MESK_BLEND_CASE(Darken)
        MESK_BLEND_CASE(Multiply)
        MESK_BLEND_CASE(ColorBurn)
        MESK_BLEND_CASE(LinearBurn)
        MESK_BLEND_CASE(DarkerColor)
        MESK_BLEND_CASE(Lighten)
        MESK_BLEND_CASE(Screen)
        MESK_BLEND_CASE(ColorDodge)
        MESK_BLEND_CASE(LinearDodge)
        MESK_BLEND_CASE(LighterColor)
        MESK_BLEND_CASE(Overlay)
        MESK_BLEND_CASE(SoftLight)
        MESK_BLEND_CASE(HardLight)
        MESK_BLEND_CASE(VividLight)
        MESK_BLEND_CASE(LinearLight)
        MESK_BLEND_CASE(PinLight)
        MESK_BLEND_CASE(HardMix)
        MESK_BLEND_CASE(Difference)
        MESK_BLEND_CASE(Exclusion)
        MESK_BLEND_CASE(Subtract)
        MESK_BLEND_CASE(Divide)
        MESK_BLEND_CASE(Hue)
        MESK_BLEND_CASE(Saturation)
        MESK_BLEND_CASE(Color)
        MESK_BLEND_CASE(Luminosity)
#undef MESK_BLEND_CASE
        default: return f(std::integral_constant<BlendMode, Normal>{});
    }
}

// Blends `source` over `backdrop` with blend mode number `mode` (0..26) and
// `opacity`, a factor on the source alpha (layer opacity times mask, not
// clamped). Straight alpha in and out.
inline std::uint32_t blend_pixel(std::uint32_t backdrop, std::uint32_t source, std::uint32_t mode, float opacity) {
    return dispatch_blend_mode(mode, [&](auto m) { return blend_pixel_as<decltype(m)::value>(backdrop, source, opacity); });
}

}  // namespace mesk::blend
