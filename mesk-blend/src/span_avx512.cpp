// The span loop in 16 lanes; this file alone is built with AVX-512.
#include <immintrin.h>

#include "span_kernel.hpp"

namespace mesk::blend::detail {

namespace {

struct Avx512 {
    // byte / 255.0f without a division: the product with the rounded
    // reciprocal, corrected once by its exact remainder (exact for 0..255).
    template <typename F, typename U>
    static MESK_BLEND_INLINE F of(U bytes) {
        const __m512 i = reinterpret_cast<__m512>(__builtin_convertvector(reinterpret_cast<typename LanesOf<F>::I>(bytes), F));
        const __m512 r = _mm512_set1_ps(1.0f / 255.0f);
        const __m512 q = _mm512_mul_ps(i, r);
        const __m512 e = _mm512_fnmadd_ps(q, _mm512_set1_ps(255.0f), i);
        return reinterpret_cast<F>(_mm512_fmadd_ps(e, r, q));
    }
    template <typename I>
    static MESK_BLEND_INLINE bool any(I mask) {
        const __m512i m = reinterpret_cast<__m512i>(mask);
        return _mm512_test_epi32_mask(m, m) != 0;
    }
};

}  // namespace

void avx512_span_table(SpanFunction* out) { SpanKernel<16, Avx512>::table(out); }

}  // namespace mesk::blend::detail
