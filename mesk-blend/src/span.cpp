/*
 * Picks the function that blends a run of pixels, by mode number and lane count. The processor's
 * features set the widest count allowed, and each width has its own table of vector functions,
 * built on first use and kept in a function-local static. A mode whose table entry is null gets a
 * scalar loop over blend_pixel_as instead.
 */
#include "mesk/blend/span.hpp"

#include "span_kernel.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mesk::blend {

namespace detail {
#if MESK_BLEND_WIDE_SPANS
// Built with AVX2 and AVX-512 instructions in their own files.
void avx2_span_table(SpanFunction* out);
void avx512_span_table(SpanFunction* out);
#endif
}  // namespace detail

namespace {

// The vector span functions of one lane count by mode number.
struct SpanTable {
    SpanFunction modes[detail::kSpanModes] = {};
};

struct Sse {
    template <typename F, typename U>
    static MESK_BLEND_INLINE F of(U bytes) {
        return detail::DivideUnit::of<F>(bytes);
    }
    static MESK_BLEND_INLINE bool any(I4 mask) {
#if defined(__SSE2__)
        return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#else
        return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
    }
};

// The one-pixel loop, for the modes without a vector form.
template <BlendMode M>
void pixel_span(std::uint8_t* dst, const std::uint8_t* src, std::uint32_t n, const SpanParams& p) {
    // Times and over 255 so that a missing mask rounds exactly like a coverage byte of 255 in the
    // group formula below.
    const float unmasked_group = p.opacity * 255.0f / 255.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t s;
        std::memcpy(&s, src + std::size_t{i} * 4, 4);
        std::uint32_t a = s >> 24;
        // A skipped pixel keeps its destination bytes and, in Dissolve, draws no random number.
        if (a == 0) continue;
        float factor;
        if (p.kind == SpanKind::Layer) {
            if (p.coverage && p.coverage[i] == 0) continue;
            // Divides before multiplying, while the group branch multiplies first; the two orders
            // can round differently, so they stay separate.
            factor = p.coverage ? static_cast<float>(p.coverage[i]) / 255.0f * p.opacity : p.opacity;
        } else {
            factor = p.coverage ? p.opacity * static_cast<float>(p.coverage[i]) / 255.0f : unmasked_group;
            // Written as a negation so that a NaN factor is skipped too.
            if (!(factor > 0.0f)) continue;
        }
        if (p.clip) {
            // Rounds to nearest in integers: alpha 1 under clip 128 gives (128 + 127) / 255 = 1,
            // under clip 127 it gives 0 and the pixel is skipped.
            a = (a * p.clip[i] + 127) / 255;
            if (a == 0) continue;
        }
        std::uint32_t d;
        std::memcpy(&d, dst + std::size_t{i} * 4, 4);
        d = blend_pixel_as<M>(d, (s & 0x00FFFFFFu) | a << 24, factor);
        std::memcpy(dst + std::size_t{i} * 4, &d, 4);
    }
}

SpanFunction pixel_span_function(std::uint32_t mode) {
    return dispatch_blend_mode(mode, [](auto m) -> SpanFunction { return &pixel_span<decltype(m)::value>; });
}

int detect_lanes() {
#if MESK_BLEND_WIDE_SPANS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq"))
        return 16;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return 8;
#endif
    return 4;
}

const SpanTable* table_of(int lanes) {
    static const int widest = detect_lanes();
    // Checked before any table is built, so the wide builders run only where their instructions
    // were detected.
    if (lanes > widest) return nullptr;
    switch (lanes) {
        case 4: {
            static const SpanTable t = [] {
                SpanTable made;
                detail::SpanKernel<4, Sse>::table(made.modes);
                return made;
            }();
            return &t;
        }
#if MESK_BLEND_WIDE_SPANS
        case 8: {
            static const SpanTable t = [] {
                SpanTable made;
                detail::avx2_span_table(made.modes);
                return made;
            }();
            return &t;
        }
        case 16: {
            static const SpanTable t = [] {
                SpanTable made;
                detail::avx512_span_table(made.modes);
                return made;
            }();
            return &t;
        }
#endif
        default:
            return nullptr;
    }
}

}  // namespace

int span_lanes() {
    static const int widest = detect_lanes();
    return widest;
}

SpanFunction span_function(std::uint32_t mode, int lanes) {
    const SpanTable* t = table_of(lanes);
    if (!t) return nullptr;
    // Must come before the lookup, which would otherwise read past the table.
    if (mode >= detail::kSpanModes) mode = 0;
    if (t->modes[mode]) return t->modes[mode];
    return pixel_span_function(mode);
}

SpanFunction span_function(std::uint32_t mode) { return span_function(mode, span_lanes()); }

}  // namespace mesk::blend
