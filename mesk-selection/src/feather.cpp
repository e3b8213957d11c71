#include "mesk/selection/feather.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "mesk/support/large_buffer.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"

namespace mesk::selection {

namespace {

// The fall-off at squared distance d2 (single precision throughout, so a
// value gives the same byte wherever it is computed).
float fall_off(float d2f, float radius) {
    const float t = std::min(std::sqrt(d2f) / radius, 1.0f);
    const float s = 1.0f - t;
    return (3.0f - 2.0f * s) * (s * s);
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

template <class Acc>
Acc floor_div(Acc a, Acc b) {  // b > 0
    Acc q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

// Columns are split into strips; a level's column walks run strip by strip,
// and a walk writes only its own column.
constexpr std::size_t kStrips = 16;
// A level whose walks take fewer steps than this (at most) runs them on one
// thread.
constexpr std::uint64_t kFewWalkSteps = std::uint64_t{1} << 16;
// Rows are scanned for sources in this many bands.
constexpr std::size_t kBands = 16;
// The fall-off is tabled by squared distance up to this size.
constexpr std::uint64_t kTable = std::uint64_t{1} << 22;

struct Spot {
    std::uint32_t x, y;
};

// Every pixel's value is the largest, over the levels L present, of
// L x the fall-off at its distance to the nearest pixel selected at least L
// (the largest over the pixels themselves, grouped by value). Levels run
// from 255 down, and each costs only what changes:
//  - A pixel selected at least L but whose four neighbours are too is never
//    the nearest such pixel to one outside, so only edge pixels are sources,
//    each at its own value's level.
//  - g holds, per pixel, the vertical distance to the nearest source in its
//    column (capped past the reach); a new source walks its column while it
//    lowers g.
//  - Per row, a pixel can only gain at level L through a column whose g fell
//    at L (otherwise its distance is the one the higher level already used,
//    and L is lower). So each row builds the lower envelope of the parabolas
//    (x - i)^2 + g(i)^2 over just those columns (Meijster et al.) and visits
//    only the pixels within reach of them. Columns inside the level's
//    selection are left out: the nearest source of a pixel outside it is
//    never reached through one.
// False when stopped on request, with `out` as it was.
template <class G, class Acc>
bool feather_levels(SelectionMask& out, std::uint32_t width, std::uint32_t height, float radius, std::uint64_t reach) {
    const progress::Handle watch = progress::here();
    const std::uint64_t w = width, h = height;
    // The values as they were; `out` takes the result in place.
    large_buffer::Scratch<std::uint8_t> mask(out.size());
    large_buffer::copy(mask.data(), out.data(), out.size());
    const std::size_t strips = static_cast<std::size_t>(std::min<std::uint64_t>(kStrips, w));
    const auto strip_of = [&](std::uint64_t x) { return static_cast<std::size_t>(x * strips / w); };
    const std::size_t bands = static_cast<std::size_t>(std::min<std::uint64_t>(kBands, h));

    // Sources by level and strip: counted per band, then placed band by band.
    const std::size_t cells = 256 * strips;
    std::vector<std::uint64_t> counts(bands * cells, 0);
    const auto is_source = [&](std::uint64_t x, std::uint64_t y, std::uint8_t v) {
        const std::uint8_t* p = mask.data() + y * w + x;
        return (x > 0 && p[-1] < v) || (x + 1 < w && p[1] < v) || (y > 0 && *(p - w) < v) ||
               (y + 1 < h && *(p + w) < v);
    };
    const auto scan = [&](std::size_t band, const auto& take) {
        const std::uint64_t y0 = h * band / bands, y1 = h * (band + 1) / bands;
        for (std::uint64_t y = y0; y < y1; ++y) {
            const std::uint8_t* row = mask.data() + y * w;
            for (std::uint64_t x = 0; x < w; ++x) {
                const std::uint8_t v = row[x];
                if (v != 0 && is_source(x, y, v)) take(x, y, v);
            }
        }
    };
    parallel::parallel_for_each(0, bands, [&](std::size_t band) {
        std::uint64_t* c = counts.data() + band * cells;
        scan(band, [&](std::uint64_t x, std::uint64_t, std::uint8_t v) { ++c[v * strips + strip_of(x)]; });
    });
    // Offsets ordered by level, then strip, then band.
    std::vector<std::uint64_t> start(cells + 1, 0);
    std::vector<std::uint64_t> offsets(bands * cells, 0);
    std::uint64_t total = 0;
    for (std::size_t cell = 0; cell < cells; ++cell) {
        start[cell] = total;
        for (std::size_t band = 0; band < bands; ++band) {
            offsets[band * cells + cell] = total;
            total += counts[band * cells + cell];
        }
    }
    start[cells] = total;
    if (total == 0) return true;
    std::vector<Spot> sources(static_cast<std::size_t>(total));
    parallel::parallel_for_each(0, bands, [&](std::size_t band) {
        std::uint64_t* o = offsets.data() + band * cells;
        scan(band, [&](std::uint64_t x, std::uint64_t y, std::uint8_t v) {
            sources[static_cast<std::size_t>(o[v * strips + strip_of(x)]++)] =
                Spot{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
        });
    });

    const Acc r = static_cast<Acc>(reach);
    const Acc r2 = r * r;
    std::vector<float> table;
    if (static_cast<std::uint64_t>(r2) < kTable) {
        table.resize(static_cast<std::size_t>(r2) + 1);
        for (std::size_t d2 = 0; d2 < table.size(); ++d2) table[d2] = fall_off(static_cast<float>(d2), radius);
    }
    const auto fall = [&](Acc d2) {
        return table.empty() ? fall_off(static_cast<float>(d2), radius) : table[static_cast<std::size_t>(d2)];
    };

    large_buffer::Scratch<G> g(out.size());
    parallel::parallel_for(
        0, static_cast<std::size_t>(h),
        [&](std::size_t begin, std::size_t end) {
            std::fill(g.data() + begin * w, g.data() + end * w, static_cast<G>(reach + 1));
        },
        64);
    std::vector<std::vector<std::uint64_t>> listed(strips);  // (y << 32 | x) of columns whose g fell
    std::vector<std::uint8_t> row_level(static_cast<std::size_t>(h), 0);
    std::vector<std::uint32_t> rows;

    for (int level = 255; level >= 1; --level) {
        const auto L = static_cast<std::uint8_t>(level);
        const std::size_t first = static_cast<std::size_t>(level) * strips;
        if (start[first] == start[first + strips]) continue;
        // Each level's share of the work is about its sources'.
        watch.report(total - start[first + strips], total);
        if (watch.stop_requested()) {
            large_buffer::copy(out.data(), mask.data(), out.size());
            return false;
        }

        // A level of few sources is walked on this thread: handing it to the
        // pool would cost more than the walks.
        const std::uint64_t level_sources = start[first + strips] - start[first];
        const auto walk_strip = [&](std::size_t strip) {
            auto& list = listed[strip];
            list.clear();
            const auto lower = [&](std::uint64_t x, std::uint64_t y, std::uint64_t k) {
                const std::uint64_t i = y * w + x;
                if (g[i] <= k) return false;
                g[i] = static_cast<G>(k);
                if (k == 0 || mask[i] < L) list.push_back(y << 32 | x);
                return true;
            };
            for (std::uint64_t n = start[first + strip]; n < start[first + strip + 1]; ++n) {
                const Spot s = sources[static_cast<std::size_t>(n)];
                if (!lower(s.x, s.y, 0)) continue;
                for (std::uint64_t k = 1; k <= reach && k <= s.y; ++k)
                    if (!lower(s.x, s.y - k, k)) break;
                for (std::uint64_t k = 1; k <= reach && s.y + k < h; ++k)
                    if (!lower(s.x, s.y + k, k)) break;
            }
            // Two sources of a column may both lower a pixel: list it once.
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        };
        parallel::parallel_for(
            0, strips,
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t strip = begin; strip < end; ++strip) walk_strip(strip);
            },
            level_sources * (reach + 1) < kFewWalkSteps ? strips : 1);

        rows.clear();
        for (const auto& list : listed)
            for (const std::uint64_t key : list) {
                const auto y = static_cast<std::uint32_t>(key >> 32);
                if (row_level[y] != L) row_level[y] = L, rows.push_back(y);
            }

        std::vector<std::uint8_t> lut;
        if (!table.empty()) {
            lut.resize(table.size());
            for (std::size_t d2 = 0; d2 < table.size(); ++d2) lut[d2] = to_byte(table[d2] * static_cast<float>(L));
        }
        parallel::parallel_for(
            0, rows.size(),
            [&](std::size_t begin, std::size_t end) {
                std::vector<std::int64_t> xs, site, from;
                std::vector<Acc> gg;
                for (std::size_t n = begin; n < end; ++n) {
                    const std::uint64_t y = rows[n];
                    xs.clear();
                    gg.clear();
                    for (const auto& list : listed) {
                        auto it = std::lower_bound(list.begin(), list.end(), y << 32);
                        for (; it != list.end() && (*it >> 32) == y; ++it) {
                            const auto x = static_cast<std::int64_t>(*it & 0xffffffffu);
                            xs.push_back(x);
                            const Acc gv = static_cast<Acc>(g[y * w + static_cast<std::uint64_t>(x)]);
                            gg.push_back(gv);
                        }
                    }
                    const auto lo = std::max<std::int64_t>(0, xs.front() - static_cast<std::int64_t>(reach));
                    const auto hi = std::min<std::int64_t>(static_cast<std::int64_t>(w) - 1,
                                                           xs.back() + static_cast<std::int64_t>(reach));
                    const auto f = [&](std::int64_t x, std::size_t k) {
                        const Acc dx = static_cast<Acc>(x - xs[k]);
                        return dx * dx + gg[k] * gg[k];
                    };
                    site.resize(xs.size());
                    from.resize(xs.size());
                    std::int64_t q = -1;
                    for (std::size_t u = 0; u < xs.size(); ++u) {
                        while (q >= 0 && f(from[q], static_cast<std::size_t>(site[q])) > f(from[q], u)) --q;
                        if (q < 0) {
                            q = 0;
                            site[0] = static_cast<std::int64_t>(u);
                            from[0] = lo;
                            continue;
                        }
                        const auto i = static_cast<std::size_t>(site[q]);
                        const Acc xi = xs[i], xu = xs[u];
                        const Acc num = xu * xu - xi * xi + gg[u] * gg[u] - gg[i] * gg[i];
                        const Acc next = 1 + floor_div<Acc>(num, 2 * (xu - xi));
                        if (next <= static_cast<Acc>(hi)) {
                            ++q;
                            site[q] = static_cast<std::int64_t>(u);
                            from[q] = static_cast<std::int64_t>(next);
                        }
                    }
                    std::uint8_t* row = out.data() + y * w;
                    for (std::int64_t e = 0; e <= q; ++e) {
                        const auto k = static_cast<std::size_t>(site[e]);
                        const Acc rest = r2 - gg[k] * gg[k];
                        if (rest < 0) continue;
                        auto half = static_cast<Acc>(std::sqrt(static_cast<double>(rest)));
                        while (half > 0 && half * half > rest) --half;
                        while ((half + 1) * (half + 1) <= rest) ++half;
                        const std::int64_t x0 =
                            std::max<std::int64_t>(from[e], xs[k] - static_cast<std::int64_t>(half));
                        const std::int64_t x1 = std::min<std::int64_t>(e < q ? from[e + 1] - 1 : hi,
                                                                       xs[k] + static_cast<std::int64_t>(half));
                        for (std::int64_t x = x0; x <= x1; ++x) {
                            if (row[x] >= L) continue;
                            const Acc d2 = f(x, k);
                            const std::uint8_t b = lut.empty() ? to_byte(fall(d2) * static_cast<float>(L))
                                                               : lut[static_cast<std::size_t>(d2)];
                            if (b > row[x]) row[x] = b;
                        }
                    }
                }
            },
            16);
    }
    return true;
}

}  // namespace

bool feather_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, float radius) {
    if (!(radius > 0.0f) || width == 0 || height == 0 || !fits(mask, width, height)) return true;
    // Distances inside the image stay below w + h, so a longer reach adds nothing.
    const std::uint64_t reach = std::min<std::uint64_t>(
        static_cast<std::uint64_t>(saturating_cast<std::int64_t>(std::ceil(radius))), std::uint64_t{width} + height);
    const bool narrow = std::uint64_t{width} + height < (std::uint64_t{1} << 30);
    // The narrowest g that holds the reach past the radius.
    if (reach + 1 <= std::numeric_limits<std::uint8_t>::max())
        return narrow ? feather_levels<std::uint8_t, std::int64_t>(mask, width, height, radius, reach)
                      : feather_levels<std::uint8_t, __int128>(mask, width, height, radius, reach);
    if (reach + 1 <= std::numeric_limits<std::uint16_t>::max())
        return narrow ? feather_levels<std::uint16_t, std::int64_t>(mask, width, height, radius, reach)
                      : feather_levels<std::uint16_t, __int128>(mask, width, height, radius, reach);
    return narrow ? feather_levels<std::uint32_t, std::int64_t>(mask, width, height, radius, reach)
                  : feather_levels<std::uint64_t, __int128>(mask, width, height, radius, reach);
}

}  // namespace mesk::selection
