#pragma once
// blend_pixel on four pixels at once, lane by lane: every lane computes
// exactly what blend_pixel_as<M> computes for that pixel (the same single-
// precision operations in the same order; IEEE vector arithmetic rounds each
// lane like its scalar counterpart). Only the modes that mix channel by
// channel have a vector form; Dissolve and the whole-colour modes do not.

#include <cstdint>
#include <cstring>

#include "mesk/blend/blend_pixel.hpp"
#include "mesk/blend/mix.hpp"

namespace mesk::blend {

template <BlendMode M>
inline constexpr bool kHasVectorForm = M != BlendMode::Dissolve && M != BlendMode::DarkerColor &&
                                       M != BlendMode::LighterColor && M != BlendMode::Hue &&
                                       M != BlendMode::Saturation && M != BlendMode::Color &&
                                       M != BlendMode::Luminosity;

namespace detail {

MESK_BLEND_INLINE F4 unit(U4 px, int shift) {
    return __builtin_convertvector(reinterpret_cast<I4>((px >> shift) & 0xFFu), F4) / 255.0f;
}

// v * 255 + 0.5, clamped to 0..255 and truncated; NaN gives 0.
MESK_BLEND_INLINE U4 to_bytes(F4 v) {
    const F4 t = v * 255.0f + 0.5f;
    const I4 positive = t > 0.0f;
    const I4 full = t >= 255.0f;
    const F4 safe = (positive & ~full) ? t : F4{} + 0.0f;
    const I4 bytes = full ? (I4{} + 255) : __builtin_convertvector(safe, I4);
    return reinterpret_cast<U4>(bytes);
}

template <BlendMode M>
MESK_BLEND_INLINE F4 mix_channel(F4 cb, F4 cs) {
    using enum BlendMode;
    if constexpr (M == Darken) return mix::darken(cb, cs);
    else if constexpr (M == Multiply) return mix::multiply(cb, cs);
    else if constexpr (M == ColorBurn) return mix::color_burn(cb, cs);
    else if constexpr (M == LinearBurn) return mix::linear_burn(cb, cs);
    else if constexpr (M == Lighten) return mix::lighten(cb, cs);
    else if constexpr (M == Screen) return mix::screen(cb, cs);
    else if constexpr (M == ColorDodge) return mix::color_dodge(cb, cs);
    else if constexpr (M == LinearDodge) return mix::linear_dodge(cb, cs);
    else if constexpr (M == Overlay) return mix::overlay(cb, cs);
    else if constexpr (M == SoftLight) return mix::soft_light(cb, cs);
    else if constexpr (M == HardLight) return mix::hard_light(cb, cs);
    else if constexpr (M == VividLight) return mix::vivid_light(cb, cs);
    else if constexpr (M == LinearLight) return mix::linear_light(cb, cs);
    else if constexpr (M == PinLight) return mix::pin_light(cb, cs);
    else if constexpr (M == HardMix) return mix::hard_mix(cb, cs);
    else if constexpr (M == Difference) return mix::difference(cb, cs);
    else if constexpr (M == Exclusion) return mix::exclusion(cb, cs);
    else if constexpr (M == Subtract) return mix::subtract(cb, cs);
    else if constexpr (M == Divide) return mix::divide(cb, cs);
    else return cs;
}

}  // namespace detail

// Four blend_pixel_as<M>(backdrop[i], source[i], opacity[i]) at once.
template <BlendMode M>
MESK_BLEND_INLINE U4 blend_pixels_as(U4 backdrop, U4 source, F4 opacity) {
    static_assert(kHasVectorForm<M>);
    constexpr BlendMode mode = M == BlendMode::PassThrough ? BlendMode::Normal : M;
    const F4 ab = detail::unit(backdrop, 24);
    const F4 as = detail::unit(source, 24) * opacity;
    const F4 one_ab = 1.0f - ab;
    const F4 one_as = 1.0f - as;
    const F4 ao = as + ab * one_as;
    U4 out = U4{} + 0u;
    for (int shift = 0; shift < 24; shift += 8) {
        const F4 cb = detail::unit(backdrop, shift);
        const F4 cs = detail::unit(source, shift);
        const F4 m = detail::mix_channel<mode>(cb, cs);
        out |= detail::to_bytes((cs * as * one_ab + cb * ab * one_as + m * as * ab) / ao) << shift;
    }
    out |= detail::to_bytes(ao) << 24;
    out = reinterpret_cast<U4>(ao < 1e-6f) ? (U4{} + 0u) : out;
    if constexpr (mode == BlendMode::Normal) {
        const I4 fast = (opacity >= 1.0f) & reinterpret_cast<I4>((source >> 24) == 0xFFu);
        out = reinterpret_cast<U4>(fast) ? source : out;
    }
    return out;
}

}  // namespace mesk::blend
