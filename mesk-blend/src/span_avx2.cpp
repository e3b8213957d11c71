// The span loop in 8 lanes; this file alone is built with -mavx2 -mfma.
#include <immintrin.h>

#include "span_kernel.hpp"

namespace mesk::blend::detail {

namespace {

struct Avx2 {
    // byte / 255.0f without a division: the product with the rounded
    // reciprocal, corrected once by its exact remainder (exact for 0..255).
    template <typename F, typename U>
    static MESK_BLEND_INLINE F of(U bytes) {
        const __m256 i = reinterpret_cast<__m256>(__builtin_convertvector(reinterpret_cast<typename LanesOf<F>::I>(bytes), F));
        const __m256 r = _mm256_set1_ps(1.0f / 255.0f);
        const __m256 q = _mm256_mul_ps(i, r);
        const __m256 e = _mm256_fnmadd_ps(q, _mm256_set1_ps(255.0f), i);
        return reinterpret_cast<F>(_mm256_fmadd_ps(e, r, q));
    }
    template <typename I>
    static MESK_BLEND_INLINE bool any(I mask) {
        const __m256i m = reinterpret_cast<__m256i>(mask);
        return !_mm256_testz_si256(m, m);
    }
};

}  // namespace

void avx2_span_table(SpanFunction* out) { SpanKernel<8, Avx2>::table(out); }

}  // namespace mesk::blend::detail
