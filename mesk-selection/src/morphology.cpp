#include "mesk/selection/morphology.hpp"

#include "mesk/support/large_buffer.hpp"
#include "mesk/support/parallel.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mesk::selection {

namespace {

// Grow and shrink by n four-neighbour steps are thresholds of the city-block
// distance to the nearest seed pixel: a pixel is reached after n steps exactly
// when that distance is at most n. Two raster passes give the distance for the
// whole mask, so the cost does not depend on n. Distances are capped at `cap`
// (they are only compared with n), which keeps the scratch buffer narrow.
template <class T>
std::vector<T> city_block_distance(const SelectionMask& m, std::uint32_t w, std::uint32_t h, bool seeds_nonzero,
                                   bool outside_is_seed, T cap) {
    std::vector<T> d(m.size());
    const auto inc = [cap](T v) -> T { return v >= cap ? cap : static_cast<T>(v + 1); };
    const T outside = outside_is_seed ? T{0} : cap;
    for (std::uint64_t y = 0; y < h; ++y) {
        const std::uint64_t row = y * w;
        for (std::uint64_t x = 0; x < w; ++x) {
            const std::uint64_t i = row + x;
            const bool seed = (m[i] != 0) == seeds_nonzero;
            T v = seed ? T{0} : cap;
            v = std::min(v, inc(x > 0 ? d[i - 1] : outside));
            v = std::min(v, inc(y > 0 ? d[i - w] : outside));
            d[i] = v;
        }
    }
    for (std::uint64_t y = h; y-- > 0;) {
        const std::uint64_t row = y * w;
        for (std::uint64_t x = w; x-- > 0;) {
            const std::uint64_t i = row + x;
            T v = d[i];
            v = std::min(v, inc(x + 1 < w ? d[i + 1] : outside));
            v = std::min(v, inc(y + 1 < h ? d[i + w] : outside));
            d[i] = v;
        }
    }
    return d;
}

// Calls f(distances, n) with distances capped at n + 1 in the narrowest type.
// Distances within the image never exceed w + h, so a larger n acts like w + h.
template <class F>
void with_distances(const SelectionMask& m, std::uint32_t w, std::uint32_t h, bool seeds_nonzero,
                    bool outside_is_seed, std::uint32_t n, F&& f) {
    const std::uint64_t n_eff = std::min<std::uint64_t>(n, std::uint64_t{w} + h);
    const std::uint64_t cap = n_eff + 1;
    if (cap <= std::numeric_limits<std::uint8_t>::max())
        f(city_block_distance<std::uint8_t>(m, w, h, seeds_nonzero, outside_is_seed, std::uint8_t(cap)), n_eff);
    else if (cap <= std::numeric_limits<std::uint16_t>::max())
        f(city_block_distance<std::uint16_t>(m, w, h, seeds_nonzero, outside_is_seed, std::uint16_t(cap)), n_eff);
    else if (cap <= std::numeric_limits<std::uint32_t>::max())
        f(city_block_distance<std::uint32_t>(m, w, h, seeds_nonzero, outside_is_seed, std::uint32_t(cap)), n_eff);
    else
        f(city_block_distance<std::uint64_t>(m, w, h, seeds_nonzero, outside_is_seed, cap), n_eff);
}

// Grey grow and shrink: every pixel takes the largest (grow) or smallest
// (shrink) value of itself and its four neighbours, once per step, so a soft
// edge moves by n pixels keeping its fall-off. On a selection of only 0 and
// 255 this gives the same bytes as the distance form above, which costs the
// same whatever n is and so takes over for such selections when n is large.
constexpr std::uint32_t kStepsBeforeDistances = 128;

bool steps_needed(const SelectionMask& m, std::uint32_t n) {
    return n <= kStepsBeforeDistances ||
           !std::all_of(m.begin(), m.end(), [](std::uint8_t v) { return v == 0 || v == 255; });
}

// dst[x] = max (grow) or min (shrink) of a[x], b[x], row[x - 1], row[x] and
// row[x + 1] for x in [1, w - 1), sixteen at a time; returns where it stopped.
template <bool Grow>
std::size_t cross_wide(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* row, std::uint8_t* dst,
                       std::size_t w) {
#if defined(__SSE2__)
    const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto pick = [](__m128i u, __m128i v) { return Grow ? _mm_max_epu8(u, v) : _mm_min_epu8(u, v); };
    std::size_t x = 1;
    for (; x + 17 <= w; x += 16) {
        const __m128i v =
            pick(pick(pick(load(a + x), load(b + x)), pick(load(row + x - 1), load(row + x + 1))), load(row + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), v);
    }
    return x;
#else
    (void)a, (void)b, (void)row, (void)dst, (void)w;
    return 1;
#endif
}

// One step over rows [y0, y1) from src into dst; returns whether any byte changed.
// Grow ignores neighbours outside the image; shrink counts them as unselected.
template <bool Grow>
bool cross_step(const std::uint8_t* src, std::uint8_t* dst, std::size_t w, std::size_t h, std::size_t y0,
                std::size_t y1) {
    const auto pick = [](std::uint8_t u, std::uint8_t v) { return Grow ? std::max(u, v) : std::min(u, v); };
    bool changed = false;
    for (std::size_t y = y0; y < y1; ++y) {
        const std::uint8_t* row = src + y * w;
        std::uint8_t* out = dst + y * w;
        if (!Grow && (y == 0 || y + 1 == h)) {
            std::memset(out, 0, w);
        } else {
            const std::uint8_t* up = y > 0 ? row - w : row;
            const std::uint8_t* down = y + 1 < h ? row + w : row;
            for (std::size_t x = cross_wide<Grow>(up, down, row, out, w); x + 1 < w; ++x)
                out[x] = pick(pick(pick(up[x], down[x]), pick(row[x - 1], row[x + 1])), row[x]);
            if (Grow) {
                out[0] = pick(pick(up[0], down[0]), pick(row[0], w > 1 ? row[1] : row[0]));
                if (w > 1) out[w - 1] = pick(pick(up[w - 1], down[w - 1]), pick(row[w - 1], row[w - 2]));
            } else {
                out[0] = 0;
                out[w - 1] = 0;
            }
        }
        changed = changed || std::memcmp(out, row, w) != 0;
    }
    return changed;
}

// n steps of the grey grow or shrink, stopping early once a step changes nothing.
template <bool Grow>
void cross_steps(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::uint32_t n) {
    const std::size_t w = width, h = height;
    // Within w + h - 2 steps every pixel reaches every other, and within
    // (min(w, h) + 1) / 2 every pixel reaches the outside of the image.
    if (Grow && std::uint64_t{n} + 2 >= std::uint64_t{w} + h) {
        std::fill(mask.begin(), mask.end(), *std::max_element(mask.begin(), mask.end()));
        return;
    }
    if (!Grow && n >= (std::min(w, h) + 1) / 2) {
        std::fill(mask.begin(), mask.end(), std::uint8_t{0});
        return;
    }
    large_buffer::Scratch<std::uint8_t> other(mask.size());
    std::uint8_t* src = mask.data();
    std::uint8_t* dst = other.data();
    constexpr std::size_t kBand = 64;
    const std::size_t bands = (h + kBand - 1) / kBand;
    std::vector<char> changed(bands);
    for (std::uint32_t step = 0; step < n; ++step) {
        parallel::parallel_for_each(0, bands, [&](std::size_t b) {
            changed[b] = cross_step<Grow>(src, dst, w, h, b * kBand, std::min(h, (b + 1) * kBand)) ? 1 : 0;
        });
        std::swap(src, dst);
        if (std::none_of(changed.begin(), changed.end(), [](char c) { return c != 0; })) break;
    }
    if (src != mask.data()) large_buffer::copy(mask.data(), src, mask.size());
}

}  // namespace

void expand_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::uint32_t n) {
    if (n == 0 || width == 0 || height == 0 || !fits(mask, width, height)) return;
    if (steps_needed(mask, n)) return cross_steps<true>(mask, width, height, n);
    with_distances(mask, width, height, /*seeds_nonzero=*/true, /*outside_is_seed=*/false, n,
                   [&](const auto& d, std::uint64_t steps) {
                       for (std::size_t i = 0; i < mask.size(); ++i)
                           if (mask[i] == 0 && d[i] <= steps) mask[i] = 255;
                   });
}

void contract_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::uint32_t n) {
    if (n == 0 || width == 0 || height == 0 || !fits(mask, width, height)) return;
    if (steps_needed(mask, n)) return cross_steps<false>(mask, width, height, n);
    // The image edge counts as unselected, so every step also eats the pixels touching it.
    with_distances(mask, width, height, /*seeds_nonzero=*/false, /*outside_is_seed=*/true, n,
                   [&](const auto& d, std::uint64_t steps) {
                       for (std::size_t i = 0; i < mask.size(); ++i)
                           if (d[i] <= steps) mask[i] = 0;
                   });
}

void border_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::uint32_t n) {
    if (n == 0 || width == 0 || height == 0 || !fits(mask, width, height)) return;
    // Keep exactly what shrinking by n would remove.
    if (steps_needed(mask, n)) {
        SelectionMask shrunk = mask;
        cross_steps<false>(shrunk, width, height, n);
        for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(mask[i] - shrunk[i]);
        return;
    }
    with_distances(mask, width, height, /*seeds_nonzero=*/false, /*outside_is_seed=*/true, n,
                   [&](const auto& d, std::uint64_t steps) {
                       for (std::size_t i = 0; i < mask.size(); ++i)
                           if (d[i] > steps) mask[i] = 0;
                   });
}

namespace {

// Sum over k in [c - r, c + r] of v[clamp(k, 0, n - 1)], from prefix sums
// (prefix[i] = v[0] + ... + v[i - 1]): the clamped part of the window counts the
// first or last value once per offset that falls outside.
template <class Acc, class V>
Acc clamped_window_sum(const std::vector<Acc>& prefix, const V* v, std::int64_t n, std::int64_t c, std::int64_t r) {
    const std::int64_t lo = c - r, hi = c + r;
    Acc s = prefix[static_cast<std::size_t>(std::min(hi, n - 1) + 1)] - prefix[static_cast<std::size_t>(std::max<std::int64_t>(lo, 0))];
    if (lo < 0) s += static_cast<Acc>(-lo) * static_cast<Acc>(v[0]);
    if (hi > n - 1) s += static_cast<Acc>(hi - (n - 1)) * static_cast<Acc>(v[n - 1]);
    return s;
}

// Box average with edge replication. The window sum is built as a running sum
// of column totals over the (2r + 1) replicated rows, then a clamped window
// over those totals along the row, so every pixel costs the same whatever r is.
// Sums are exact integers; Acc must hold 255 * (2r + 1)^2. Bands of rows run
// side by side, each starting its column totals afresh, into a working copy
// that is then copied back.
template <class Acc>
void smooth_exact(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::int64_t r) {
    const std::int64_t w = width, h = height;
    const Acc area = static_cast<Acc>(2 * r + 1) * static_cast<Acc>(2 * r + 1);
    // The quotients of every possible sum, where they are few: a division a
    // pixel is the dearest step of the pass.
    std::vector<std::uint8_t> quotient;
    if (area <= 4096) {
        quotient.resize(static_cast<std::size_t>(area) * 255 + 1);
        for (std::size_t s = 0; s < quotient.size(); ++s) quotient[s] = static_cast<std::uint8_t>(s / static_cast<std::size_t>(area));
    }
    large_buffer::Scratch<std::uint8_t> out(mask.size());
    const auto row_ptr = [&](std::int64_t y) { return mask.data() + static_cast<std::uint64_t>(y) * width; };
    // Bands several windows high, so that starting each one costs little.
    const std::int64_t band = std::max<std::int64_t>(64, 4 * (2 * r + 1));
    const auto bands = static_cast<std::size_t>((h + band - 1) / band);
    parallel::parallel_for_each(0, bands, [&](std::size_t b) {
        const std::int64_t y0 = static_cast<std::int64_t>(b) * band, y1 = std::min(h, y0 + band);
        std::vector<std::uint64_t> col(static_cast<std::size_t>(w), 0);  // <= 255 * (2r + 1)
        std::vector<Acc> prefix(static_cast<std::size_t>(w) + 1);
        const auto add_row = [&](std::int64_t y, std::uint64_t times, bool subtract) {
            const std::uint8_t* p = row_ptr(y);
            for (std::int64_t x = 0; x < w; ++x) {
                const std::uint64_t v = times * p[x];
                col[x] = subtract ? col[x] - v : col[x] + v;
            }
        };
        // Window of row y0: rows [y0 - r, y0 + r], clamped to the image.
        const std::int64_t lo = y0 - r, hi = y0 + r;
        if (lo < 0) add_row(0, static_cast<std::uint64_t>(-lo), false);
        if (hi > h - 1) add_row(h - 1, static_cast<std::uint64_t>(hi - (h - 1)), false);
        for (std::int64_t y = std::max<std::int64_t>(lo, 0); y <= std::min(hi, h - 1); ++y) add_row(y, 1, false);

        for (std::int64_t y = y0; y < y1; ++y) {
            prefix[0] = 0;
            for (std::int64_t x = 0; x < w; ++x) prefix[x + 1] = prefix[x] + static_cast<Acc>(col[x]);
            std::uint8_t* o = out.data() + static_cast<std::uint64_t>(y) * width;
            if (!quotient.empty())
                for (std::int64_t x = 0; x < w; ++x)
                    o[x] = quotient[static_cast<std::size_t>(clamped_window_sum<Acc>(prefix, col.data(), w, x, r))];
            else
                for (std::int64_t x = 0; x < w; ++x)
                    o[x] = static_cast<std::uint8_t>(clamped_window_sum<Acc>(prefix, col.data(), w, x, r) / area);
            if (y + 1 < y1) {
                add_row(std::clamp<std::int64_t>(y - r, 0, h - 1), 1, true);
                add_row(std::clamp<std::int64_t>(y + 1 + r, 0, h - 1), 1, false);
            }
        }
    });
    large_buffer::copy(mask.data(), out.data(), mask.size());
}

// col[x] = up[x] + row[x] + down[x] for the leading columns, sixteen at a
// time; returns how many it did.
std::size_t column_sums_wide(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down,
                             std::uint16_t* col, std::size_t w) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const std::size_t wide = w & ~std::size_t{15};
    const auto load = [](const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    for (std::size_t x = 0; x < wide; x += 16) {
        const __m128i a = load(up + x), b = load(row + x), c = load(down + x);
        const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                                          _mm_unpacklo_epi8(c, zero));
        const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                                           _mm_unpackhi_epi8(c, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(col + x), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(col + x + 8), high);
    }
    return wide;
#else
    (void)up, (void)row, (void)down, (void)col, (void)w;
    return 0;
#endif
}

// o[x] = (left[x] + left[x + 1] + left[x + 2]) / 9 for the leading columns,
// sixteen at a time; returns how many it did.
std::size_t window_average_wide(const std::uint16_t* left, std::uint8_t* o, std::size_t w) {
#if defined(__SSE2__)
    const __m128i ninth = _mm_set1_epi16(7282);
    const std::size_t wide = w & ~std::size_t{15};
    const auto load = [](const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto eight = [&](const std::uint16_t* l) {
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(load(l), load(l + 1)), load(l + 2));
        return _mm_mulhi_epu16(sum, ninth);
    };
    for (std::size_t x = 0; x < wide; x += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), _mm_packus_epi16(eight(left + x), eight(left + x + 8)));
    return wide;
#else
    (void)left, (void)o, (void)w;
    return 0;
#endif
}

// The same average over a 3 x 3 window (the anti-aliasing of a new
// selection's edge): the sums of three rows, then of three of those column
// sums, in 16 bits, sixteen pixels at a time. A sum is at most 9 * 255, and
// (s * 7282) >> 16 is s / 9 rounded down for every such s.
void smooth_three(SelectionMask& mask, std::uint32_t width, std::uint32_t height) {
    const std::size_t w = width, h = height;
    large_buffer::Scratch<std::uint8_t> out(mask.size());
    const std::uint8_t* m = mask.data();
    constexpr std::size_t kBand = 64;
    parallel::parallel_for_each(0, (h + kBand - 1) / kBand, [&](std::size_t b) {
        std::vector<std::uint16_t> sums(w + 2);
        std::uint16_t* col = sums.data() + 1;  // col[-1] and col[w] replicate the edge columns
        for (std::size_t y = b * kBand; y < std::min(h, (b + 1) * kBand); ++y) {
            const std::uint8_t* up = m + (y > 0 ? y - 1 : 0) * w;
            const std::uint8_t* row = m + y * w;
            const std::uint8_t* down = m + (y + 1 < h ? y + 1 : h - 1) * w;
            for (std::size_t x = column_sums_wide(up, row, down, col, w); x < w; ++x)
                col[x] = static_cast<std::uint16_t>(std::uint32_t{up[x]} + row[x] + down[x]);
            col[-1] = col[0];
            col[w] = col[w - 1];
            std::uint8_t* o = out.data() + y * w;
            const std::uint16_t* left = sums.data();  // left[x] is col[x - 1]
            for (std::size_t x = window_average_wide(left, o, w); x < w; ++x) {
                const std::uint32_t sum = std::uint32_t{left[x]} + left[x + 1] + left[x + 2];
                o[x] = static_cast<std::uint8_t>((sum * 7282u) >> 16);
            }
        }
    });
    large_buffer::copy(mask.data(), out.data(), mask.size());
}

}  // namespace

void smooth_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::int32_t radius) {
    if (radius <= 0 || width == 0 || height == 0 || !fits(mask, width, height)) return;
    const std::int64_t r = radius;
    const auto smooth = [r](SelectionMask& m, std::uint32_t w, std::uint32_t h) {
        // 255 * (2r + 1)^2 fits 64 bits up to r of about 134 million.
        if (r == 1) smooth_three(m, w, h);
        else if (r < (std::int64_t{1} << 26)) smooth_exact<std::uint64_t>(m, w, h, r);
        else smooth_exact<unsigned __int128>(m, w, h, r);
    };
    // Only pixels within r of a selected one can change, so a selection much
    // smaller than the image is averaged over its own box grown by r. Rows
    // and columns replicated at that box's edge are unselected, as the
    // pixels beyond it are, so the result is the same.
    // The box of the selected pixels, band by band side by side.
    struct Box {
        std::uint32_t x0, y0, x1, y1;
    };
    constexpr std::uint32_t kBand = 64;
    std::vector<Box> boxes((height + kBand - 1) / kBand, Box{width, height, 0, 0});
    parallel::parallel_for_each(0, boxes.size(), [&](std::size_t b) {
        Box& box = boxes[b];
        const auto from = static_cast<std::uint32_t>(b * kBand), to = std::min(height, from + kBand);
        for (std::uint32_t y = from; y < to; ++y) {
            const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * width;
            // Empty stretches are passed over eight bytes at a time.
            const std::uint8_t* first = row;
            for (std::uint64_t word = 0; first + 8 <= row + width; first += 8) {
                std::memcpy(&word, first, 8);
                if (word != 0) break;
            }
            first = std::find_if(first, row + width, [](std::uint8_t v) { return v != 0; });
            if (first == row + width) continue;
            const std::uint8_t* last = std::find_if(std::make_reverse_iterator(row + width),
                                                    std::make_reverse_iterator(row), [](std::uint8_t v) { return v != 0; })
                                           .base();
            box.x0 = std::min(box.x0, static_cast<std::uint32_t>(first - row));
            box.x1 = std::max(box.x1, static_cast<std::uint32_t>(last - row));
            box.y0 = std::min(box.y0, y);
            box.y1 = y + 1;
        }
    });
    std::uint32_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (const Box& box : boxes) {
        if (box.y1 == 0) continue;  // nothing selected in the band
        x0 = std::min(x0, box.x0), x1 = std::max(x1, box.x1);
        y0 = std::min(y0, box.y0), y1 = std::max(y1, box.y1);
    }
    if (x1 <= x0) return;  // nothing selected stays so
    const auto grow_down = [r](std::uint32_t v) { return static_cast<std::uint32_t>(std::max<std::int64_t>(v - r, 0)); };
    const auto grow_up = [r](std::uint32_t v, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t{v} + r, limit));
    };
    x0 = grow_down(x0), y0 = grow_down(y0), x1 = grow_up(x1, width), y1 = grow_up(y1, height);
    if (x0 == 0 && y0 == 0 && x1 == width && y1 == height) {
        smooth(mask, width, height);
        return;
    }
    const std::uint32_t bw = x1 - x0, bh = y1 - y0;
    SelectionMask box(static_cast<std::size_t>(bw) * bh);
    for (std::uint32_t y = 0; y < bh; ++y)
        std::copy_n(mask.data() + static_cast<std::size_t>(y0 + y) * width + x0, bw, box.data() + static_cast<std::size_t>(y) * bw);
    smooth(box, bw, bh);
    for (std::uint32_t y = 0; y < bh; ++y)
        std::copy_n(box.data() + static_cast<std::size_t>(y) * bw, bw, mask.data() + static_cast<std::size_t>(y0 + y) * width + x0);
}

}  // namespace mesk::selection
