#pragma once
// The span loop of span.hpp, written once for any lane count and built once
// per instruction set: span.cpp (4 lanes, every x86-64), span_avx2.cpp (8)
// and span_avx512.cpp (16), each compiled with its own instruction flags.
//
// Every template here is instantiated with an `Isa` type from the including
// file's anonymous namespace (its `of<F>(bytes)` gives byte / 255.0f exactly,
// its `any(mask)` whether some lane is set), so each instantiation is private to that file:
// no wide-instruction code can end up in a function other files share.
// Including files call nothing of the scalar blend code for the same reason.
//
// The integer roads, and why they give blend_pixel's bytes. With Cb, Cs the
// channel bytes, a the source alpha byte, and the factor exactly 1:
// - Opaque backdrop (alpha 255): the exact result is
//     (Cb (255 - a) 255 + B a) / 65025,  B = the mix term x 65025,
//   the float road computes it to within 1e-3 of a level (a few roundings of
//   values at most 2), and the byte is that value rounded half up. Where B
//   is a multiple of 255 (the mix term of whole levels: Normal, Darken ...)
//   the value is a whole number of 255ths and never lies within 1/510 of a
//   half, so integer rounding is the float result. For the product modes
//   (Multiply, Screen ...) it may: there the remainder is checked against a
//   guard band 6x wider than the float error, and a block with any lane in it
//   takes the float road. The alpha is 255 either way.
// - Transparent backdrop (alpha 0): every term but the source's drops out,
//   so the colour is (Cs x as) / as, within two roundings of Cs, which
//   lands on the source byte; the alpha is the float road's own as.
// - Normal, opaque source at full strength: blend_pixel's own copy.

#include <cstdint>
#include <cstring>
#include <utility>

#include "mesk/blend/span.hpp"
#include "mesk/blend/vec.hpp"

namespace mesk::blend::detail {

// Span functions by mode number: one per per-pixel mode (0..26).
inline constexpr std::size_t kSpanModes = 27;

// The mix term of modes whose value times 255 is a whole number for byte
// inputs (`Scaled`), or times 65025 (`Product`); `None` for the rest.
enum class IntegerForm : std::uint8_t { None, Scaled, Product };

template <BlendMode M>
constexpr IntegerForm integer_form() {
    using enum BlendMode;
    switch (M) {
        case Normal: case PassThrough: case Darken: case Lighten: case LinearBurn: case LinearDodge:
        case Difference: case Subtract: case HardMix: case PinLight: case LinearLight:
            return IntegerForm::Scaled;
        case Multiply: case Screen: case Overlay: case HardLight: case Exclusion:
            return IntegerForm::Product;
        default:
            return IntegerForm::None;
    }
}

// Half-width of the band around a rounding tie, in units of 1 / 130050 of a
// level, where the product modes leave the decision to the float road.
inline constexpr std::uint32_t kTieGuard = 256;

template <int W, typename Isa>
struct SpanKernel {
    using F = typename Lanes<W>::F;
    using I = typename Lanes<W>::I;
    using U = typename Lanes<W>::U;
    using Bytes = typename Lanes<W>::B;

    static MESK_BLEND_INLINE U load_pixels(const std::uint8_t* p) {
        U v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static MESK_BLEND_INLINE void store_pixels(std::uint8_t* p, U v) { std::memcpy(p, &v, sizeof v); }
    static MESK_BLEND_INLINE U load_bytes(const std::uint8_t* p) {
        Bytes b;
        std::memcpy(&b, p, sizeof b);
        return __builtin_convertvector(b, U);
    }
    static MESK_BLEND_INLINE U splat(std::uint32_t v) { return U{} + v; }
    static MESK_BLEND_INLINE F unit(U bytes) { return Isa::template of<F>(bytes); }
    static MESK_BLEND_INLINE U min_u(U a, U b) { return a < b ? a : b; }
    static MESK_BLEND_INLINE U max_u(U a, U b) { return a > b ? a : b; }

    // The mix term as a whole number: times 255 (Scaled) or 65025 (Product).
    template <BlendMode M>
    static MESK_BLEND_INLINE U integer_mix(U cb, U cs) {
        using enum BlendMode;
        const U full = splat(255);
        if constexpr (M == Darken) return min_u(cb, cs);
        else if constexpr (M == Lighten) return max_u(cb, cs);
        else if constexpr (M == LinearBurn) return cb + cs > full ? cb + cs - full : U{};
        else if constexpr (M == LinearDodge) return min_u(cb + cs, full);
        else if constexpr (M == Difference) return max_u(cb, cs) - min_u(cb, cs);
        else if constexpr (M == Subtract) return cb > cs ? cb - cs : U{};
        else if constexpr (M == HardMix) return cb + cs >= splat(256) ? full : U{};
        else if constexpr (M == PinLight)
            return cs < splat(128) ? min_u(cb, 2u * cs) : max_u(cb, 2u * cs > full ? 2u * cs - full : U{});
        else if constexpr (M == LinearLight) {
            const U sum = cb + 2u * cs;
            return min_u(sum > full ? sum - full : U{}, full);
        } else if constexpr (M == Multiply) return cb * cs;
        else if constexpr (M == Screen) return splat(65025) - (full - cb) * (full - cs);
        else if constexpr (M == Overlay)
            return cb < splat(128) ? 2u * cb * cs : splat(65025) - 2u * (full - cb) * (full - cs);
        else if constexpr (M == HardLight)
            return cs < splat(128) ? 2u * cb * cs : splat(65025) - 2u * (full - cb) * (full - cs);
        else if constexpr (M == Exclusion) return 255u * cb + 255u * cs - 2u * cb * cs;
        else return cs;  // Normal
    }

    // The blend over an opaque backdrop at factor 1 in integers; false when
    // some active lane lies too close to a rounding tie to decide here.
    template <BlendMode M>
    static MESK_BLEND_INLINE bool over_opaque(U d, U s, U a, I active, U& out) {
        const U na = splat(255) - a;
        U result = splat(0xFF000000u);
        I unsure = I{};
        for (int shift = 0; shift < 24; shift += 8) {
            const U cb = (d >> shift) & 0xFFu;
            const U cs = (s >> shift) & 0xFFu;
            const U mixed = integer_mix<M>(cb, cs);
            U q;
            if constexpr (integer_form<M>() == IntegerForm::Scaled) {
                q = (cb * na + mixed * a + 127u) / 255u;
            } else {
                const U t = 2u * (cb * na * 255u + mixed * a) + 65025u;
                q = t / 130050u;
                const U r = t - q * 130050u;
                unsure |= (r < kTieGuard) | (r > 130050u - kTieGuard);
            }
            result |= q << shift;
        }
        if constexpr (integer_form<M>() == IntegerForm::Product)
            if (Isa::any(unsure & active)) return false;
        out = result;
        return true;
    }

    // The blend over a transparent backdrop: the source colour with alpha as.
    static MESK_BLEND_INLINE U over_transparent(U s, U a, F factor) {
        const F as = unit(a) * factor;
        const U r = (s & 0x00FFFFFFu) | to_bytes(as) << 24;
        return reinterpret_cast<U>(as < 1e-6f) ? U{} : r;
    }

    // One block of W pixels. `tame`: the factors lie in 0..1, where the
    // integer roads hold.
    template <BlendMode M>
    static MESK_BLEND_INLINE void block(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* coverage,
                                        const std::uint8_t* clip, const SpanParams& p, bool tame) {
        U s = load_pixels(src);
        U a = s >> 24;
        if (clip) a = (a * load_bytes(clip) + 127u) / 255u;
        I active = a != 0u;
        F factor;
        bool full;  // every active lane blends at factor exactly 1
        if (!coverage) {
            factor = F{} + p.opacity;
            full = p.opacity == 1.0f;
        } else {
            const U m = load_bytes(coverage);
            if (p.kind == SpanKind::Layer) {
                active &= m != 0u;
                factor = unit(m) * p.opacity;
            } else {
                factor = p.opacity * __builtin_convertvector(m, F) / 255.0f;
                active &= factor > 0.0f;
            }
            full = !Isa::any(active & (factor != 1.0f));
        }
        if (!Isa::any(active)) return;
        s = (s & 0x00FFFFFFu) | a << 24;
        const U d = load_pixels(dst);
        U r;
        constexpr bool normal = M == BlendMode::Normal || M == BlendMode::PassThrough;
        if (!tame) {
            r = blend_pixels_as<M, Isa>(d, s, factor);
        } else if (normal && full && !Isa::any(active & (a != 255u))) {
            r = s;
        } else {
            const U da = d >> 24;
            bool done = false;
            if constexpr (integer_form<M>() != IntegerForm::None)
                done = full && !Isa::any(active & (da != 255u)) && over_opaque<M>(d, s, a, active, r);
            if (!done) {
                if (!Isa::any(active & (da != 0u))) r = over_transparent(s, a, factor);
                else r = blend_pixels_as<M, Isa>(d, s, factor);
            }
        }
        store_pixels(dst, reinterpret_cast<U>(active) ? r : d);
    }

    template <BlendMode M>
    static void span(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t n, const SpanParams& params) {
        SpanParams p = params;
        if (p.kind == SpanKind::Group && !p.coverage) {
            // The factor of an unmasked group: opacity x 255 / 255.
            p.opacity = p.opacity * 255.0f / 255.0f;
            if (!(p.opacity > 0.0f)) return;
        }
        const bool tame = p.opacity >= 0.0f && p.opacity <= 1.0f;
        std::uint32_t i = 0;
        for (; i + W <= n; i += W)
            block<M>(dst + std::size_t{i} * 4, src + std::size_t{i} * 4, p.coverage ? p.coverage + i : nullptr,
                     p.clip ? p.clip + i : nullptr, p, tame);
        if (i == n) return;
        // The last pixels through one padded block: transparent source
        // pixels are left alone.
        const std::uint32_t rest = n - i;
        alignas(64) std::uint8_t s[W * 4] = {}, d[W * 4] = {}, c[W] = {}, k[W] = {};
        std::memcpy(s, src + std::size_t{i} * 4, std::size_t{rest} * 4);
        std::memcpy(d, dst + std::size_t{i} * 4, std::size_t{rest} * 4);
        if (p.coverage) std::memcpy(c, p.coverage + i, rest);
        if (p.clip) std::memcpy(k, p.clip + i, rest);
        block<M>(d, s, p.coverage ? c : nullptr, p.clip ? k : nullptr, p, tame);
        std::memcpy(dst + std::size_t{i} * 4, d, std::size_t{rest} * 4);
    }

    // Writes the vector span function of every mode into `out` (nullptr for
    // the modes without a vector form).
    static void table(SpanFunction* out) {
        [&]<std::size_t... Mode>(std::index_sequence<Mode...>) {
            ((out[Mode] = vector_span<static_cast<BlendMode>(Mode)>()), ...);
        }(std::make_index_sequence<kSpanModes>{});
    }

    template <BlendMode M>
    static SpanFunction vector_span() {
        if constexpr (kHasVectorForm<M>) return &span<M>;
        else return nullptr;
    }
};

}  // namespace mesk::blend::detail
