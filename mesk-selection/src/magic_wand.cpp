#include "mesk/selection/magic_wand.hpp"

#include "mesk/support/parallel.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mesk::selection {

namespace {

// The leading pixels of a row a multiple of 16 long, matched 16 at a time:
// out[x] is 255 where every channel lies within `tolerance` of `ref`, and a
// pixel of alpha 0 gives `transparent` (whether transparent black matches).
// Returns how many pixels it did; the caller does the rest one by one.
std::uint32_t match_wide(const std::uint8_t* p, std::uint8_t* out, std::uint32_t n, const int ref[4],
                         std::uint8_t tolerance, bool transparent) {
#if defined(__SSE2__)
    std::uint32_t seed = 0;
    for (int c = 0; c < 4; ++c) seed |= static_cast<std::uint32_t>(ref[c]) << (8 * c);
    const __m128i colour = _mm_set1_epi32(static_cast<int>(seed));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(tolerance));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i clear = _mm_set1_epi32(transparent ? -1 : 0);
    const __m128i zero = _mm_setzero_si128();
    // Four pixels: all ones where they match. A byte's distance from the
    // seed's is the larger of the two saturated differences; it is within
    // the tolerance where taking the tolerance off leaves nothing.
    const auto four = [&](const std::uint8_t* q) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i distance = _mm_or_si128(_mm_subs_epu8(v, colour), _mm_subs_epu8(colour, v));
        const __m128i within = _mm_cmpeq_epi32(_mm_subs_epu8(distance, limit), zero);
        const __m128i hidden = _mm_cmpeq_epi32(_mm_and_si128(v, alpha), zero);
        return _mm_or_si128(_mm_and_si128(hidden, clear), _mm_andnot_si128(hidden, within));
    };
    const std::uint32_t wide = n & ~std::uint32_t{15};
    for (std::uint32_t x = 0; x < wide; x += 16, p += 64) {
        // Lanes of all ones or all zeros pack to bytes of 255 or 0.
        const __m128i low = _mm_packs_epi32(four(p), four(p + 16));
        const __m128i high = _mm_packs_epi32(four(p + 32), four(p + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi16(low, high));
    }
    return wide;
#else
    (void)p, (void)out, (void)n, (void)ref, (void)tolerance, (void)transparent;
    return 0;
#endif
}

}  // namespace

std::expected<SelectionMask, std::string> magic_wand_mask(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                          std::uint32_t height, std::uint32_t seed_x,
                                                          std::uint32_t seed_y, std::uint8_t tolerance,
                                                          bool contiguous) {
    auto mask = new_mask(width, height);
    if (!mask) return mask;
    const auto pixel_at = [&](std::uint32_t x, std::uint32_t y) -> const std::uint8_t* {
        const std::uint64_t off = (static_cast<std::uint64_t>(y) * width + x) * 4;
        return off + 4 <= rgba.size() ? rgba.data() + off : nullptr;
    };
    if (seed_x >= width || seed_y >= height) return mask;
    const std::uint8_t* seed = pixel_at(seed_x, seed_y);
    if (!seed) return mask;
    // A fully transparent pixel shows no colour: the bytes under alpha 0 (left
    // by an eraser or a paste) do not split a transparent area.
    const auto channel = [](const std::uint8_t* p, int c) { return p[3] == 0 ? 0 : int(p[c]); };
    const int ref[4] = {channel(seed, 0), channel(seed, 1), channel(seed, 2), channel(seed, 3)};
    const auto matches = [&](const std::uint8_t* p) {
        for (int c = 0; c < 4; ++c)
            if (std::abs(channel(p, c) - ref[c]) > tolerance) return false;
        return true;
    };

    std::uint8_t* m = mask->data();
    if (!contiguous) {
        const bool transparent = std::max({ref[0], ref[1], ref[2], ref[3]}) <= tolerance;
        // Rows side by side: each writes only its own mask row.
        const std::uint64_t whole = rgba.size() / 4;
        parallel::parallel_for(0, height, [&](std::size_t y0, std::size_t y1) {
            for (std::size_t y = y0; y < y1; ++y) {
                const std::uint64_t start = static_cast<std::uint64_t>(y) * width;
                if (start >= whole) break;
                const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(width, whole - start));
                const std::uint8_t* p = rgba.data() + start * 4;
                std::uint8_t* row = m + start;
                const std::uint32_t done = match_wide(p, row, n, ref, tolerance, transparent);
                p += std::size_t{done} * 4;
                for (std::uint32_t x = done; x < n; ++x, p += 4) {
                    // Within tolerance on every channel, without branches; the
                    // colour under alpha 0 counts as nothing, as above.
                    const int shown = -int(p[3] != 0);
                    const int d0 = std::abs((int(p[0]) & shown) - ref[0]), d1 = std::abs((int(p[1]) & shown) - ref[1]);
                    const int d2 = std::abs((int(p[2]) & shown) - ref[2]), d3 = std::abs(int(p[3]) - ref[3]);
                    row[x] = std::max(std::max(d0, d1), std::max(d2, d3)) <= tolerance ? 255 : 0;
                }
            }
        }, 16);
        return mask;
    }
    // Every pixel is compared with the seed's colour, so visiting order does not
    // change the region; a pixel is marked when queued and so queued once. The
    // queue only ever holds the current front, so it stays small.
    std::deque<std::pair<std::uint32_t, std::uint32_t>> queue;
    m[static_cast<std::uint64_t>(seed_y) * width + seed_x] = 255;
    queue.emplace_back(seed_x, seed_y);
    const auto visit = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint64_t i = static_cast<std::uint64_t>(y) * width + x;
        if (m[i] != 0) return;
        const std::uint8_t* p = pixel_at(x, y);
        if (!p || !matches(p)) return;
        m[i] = 255;
        queue.emplace_back(x, y);
    };
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        if (x > 0) visit(x - 1, y);
        if (x + 1 < width) visit(x + 1, y);
        if (y > 0) visit(x, y - 1);
        if (y + 1 < height) visit(x, y + 1);
    }
    return mask;
}

}  // namespace mesk::selection
