#pragma once
// blend_pixel on 4, 8 or 16 pixels at once, lane by lane: every lane computes
// exactly what blend_pixel_as<M> computes for that pixel (the same single-
// precision operations in the same order; IEEE vector arithmetic rounds each
// lane like its scalar counterpart). Only the modes that mix channel by
// channel have a vector form; Dissolve and the whole-colour modes do not.
//
// Vectors of 8 and 16 lanes need AVX2 or AVX-512 code: only the source files
// built for those instruction sets use them (span_*.cpp).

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

// Bytes to floats of 0..1: byte / 255.0f, the division the scalar code reads
// from its table.
struct DivideUnit {
    template <typename F, typename U>
    static MESK_BLEND_INLINE F of(U bytes) {
        return __builtin_convertvector(bytes, F) / 255.0f;
    }
};

template <typename F, typename Unit, typename U>
MESK_BLEND_INLINE F unit(U px, int shift) {
    return Unit::template of<F>((px >> shift) & 0xFFu);
}

// v * 255 + 0.5, clamped to 0..255 and truncated; NaN gives 0. The upper
// clamp keeps a NaN (min with the NaN second), which the conversion turns
// into the most negative integer and the lower clamp into 0.
template <typename F>
MESK_BLEND_INLINE typename LanesOf<F>::U to_bytes(F v) {
    using I = typename LanesOf<F>::I;
    const F t = v * 255.0f + 0.5f;
    const F capped = t > 255.0f ? F{} + 255.0f : t;
    const I i = __builtin_convertvector(capped, I);
    return reinterpret_cast<typename LanesOf<F>::U>(i < 0 ? I{} : i);
}

template <BlendMode M, typename F>
MESK_BLEND_INLINE F mix_channel(F cb, F cs) {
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

// blend_pixel_as<M>(backdrop[i], source[i], opacity[i]) for every lane.
// `Unit` turns bytes into floats (any exact form of byte / 255.0f).
template <BlendMode M, typename Unit = detail::DivideUnit, typename U, typename F>
MESK_BLEND_INLINE U blend_pixels_as(U backdrop, U source, F opacity) {
    static_assert(kHasVectorForm<M>);
    using I = typename LanesOf<F>::I;
    constexpr BlendMode mode = M == BlendMode::PassThrough ? BlendMode::Normal : M;
    const F ab = detail::unit<F, Unit>(backdrop, 24);
    const F as = detail::unit<F, Unit>(source, 24) * opacity;
    const F one_ab = 1.0f - ab;
    const F one_as = 1.0f - as;
    const F ao = as + ab * one_as;
    U out = U{};
    for (int shift = 0; shift < 24; shift += 8) {
        const F cb = detail::unit<F, Unit>(backdrop, shift);
        const F cs = detail::unit<F, Unit>(source, shift);
        const F m = detail::mix_channel<mode>(cb, cs);
        out |= detail::to_bytes((cs * as * one_ab + cb * ab * one_as + m * as * ab) / ao) << shift;
    }
    out |= detail::to_bytes(ao) << 24;
    out = reinterpret_cast<U>(ao < 1e-6f) ? U{} : out;
    if constexpr (mode == BlendMode::Normal) {
        const I fast = (opacity >= 1.0f) & reinterpret_cast<I>((source >> 24) == 0xFFu);
        out = reinterpret_cast<U>(fast) ? source : out;
    }
    return out;
}

}  // namespace mesk::blend
