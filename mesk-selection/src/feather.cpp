#include "mesk/selection/feather.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::selection {

namespace {

template <class Acc>
Acc floor_div(Acc a, Acc b) {  // b > 0
    Acc q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

// The fall-off at squared distance d2 (single precision throughout, so a
// fully selected source gives the same byte wherever it is computed).
float fall_off(float d2f, float radius) {
    const float t = std::min(std::sqrt(d2f) / radius, 1.0f);
    const float s = 1.0f - t;
    return (3.0f - 2.0f * s) * (s * s);
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

// Partly selected pixels spread their own share: every pixel within the
// radius of one takes at least its value times the fall-off. Destination
// rows are independent; each reads only the sources of the rows within
// reach, so the cost follows the number of partial pixels times the disc.
void spread_partial(SelectionMask& out, const SelectionMask& mask, std::uint32_t width, std::uint32_t height,
                    float radius, std::int64_t big_r) {
    const std::int64_t w = width, h = height;
    std::vector<std::vector<std::pair<std::uint32_t, std::uint8_t>>> sources(static_cast<std::size_t>(h));
    bool any = false;
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x) {
            const std::uint8_t v = mask[static_cast<std::uint64_t>(y) * width + x];
            if (v == 0 || v == 255) continue;
            sources[static_cast<std::size_t>(y)].emplace_back(static_cast<std::uint32_t>(x), v);
            any = true;
        }
    if (!any) return;
    const float rr = radius * radius;
    const std::int64_t reach = std::min<std::int64_t>(big_r, w + h);
    parallel::parallel_for(
        0, static_cast<std::size_t>(h),
        [&](std::size_t begin, std::size_t end) {
            std::vector<float> fall;  // the fall-off by |dx| for the source row's dy
            for (std::size_t y = begin; y < end; ++y) {
                std::uint8_t* row = out.data() + static_cast<std::uint64_t>(y) * width;
                const std::int64_t yy = static_cast<std::int64_t>(y);
                const std::int64_t from = std::max<std::int64_t>(0, yy - reach);
                const std::int64_t to = std::min<std::int64_t>(h - 1, yy + reach);
                for (std::int64_t sy = from; sy <= to; ++sy) {
                    const auto& row_sources = sources[static_cast<std::size_t>(sy)];
                    if (row_sources.empty()) continue;
                    const std::int64_t dy = sy - yy;
                    fall.clear();
                    for (std::int64_t dx = 0; dx < w; ++dx) {
                        const float d2f = static_cast<float>(dx * dx + dy * dy);
                        if (d2f > rr) break;
                        fall.push_back(fall_off(d2f, radius));
                    }
                    if (fall.empty()) continue;
                    const std::int64_t span = static_cast<std::int64_t>(fall.size()) - 1;
                    for (const auto& [sx, v] : row_sources) {
                        const std::int64_t x0 = std::max<std::int64_t>(0, std::int64_t{sx} - span);
                        const std::int64_t x1 = std::min<std::int64_t>(w - 1, std::int64_t{sx} + span);
                        for (std::int64_t x = x0; x <= x1; ++x) {
                            const std::int64_t dx = x > std::int64_t{sx} ? x - sx : sx - x;
                            const std::uint8_t b = to_byte(fall[static_cast<std::size_t>(dx)] * static_cast<float>(v));
                            if (b > row[x]) row[x] = b;
                        }
                    }
                }
            }
        },
        8);
}

// Fully selected pixels spread by distance alone: for every other pixel
// the squared distance to the nearest fully selected one, but only when it
// is within the radius. Rather than
// scanning the radius window around every pixel, this computes the exact
// squared Euclidean distance transform in two separable passes (Meijster et
// al.): per column the vertical distance g to the nearest selected pixel, then
// per row the lower envelope of the parabolas (x - i)^2 + g(i)^2. Vertical
// distances are capped at `cap` (> radius): a capped column can then only give
// distances beyond the radius, which are never used.
template <class G, class Acc>
void feather_exact(SelectionMask& out, const SelectionMask& mask, std::uint32_t width, std::uint32_t height,
                   float radius, std::int64_t big_r, std::uint64_t cap, std::uint8_t level) {
    const std::int64_t w = width, h = height;
    std::vector<G> g(mask.size());
    for (std::int64_t x = 0; x < w; ++x) {
        G prev = static_cast<G>(cap);
        for (std::int64_t y = 0; y < h; ++y) {
            const std::uint64_t i = static_cast<std::uint64_t>(y) * width + x;
            prev = mask[i] >= level ? G{0} : (prev >= cap ? static_cast<G>(cap) : static_cast<G>(prev + 1));
            g[i] = prev;
        }
        for (std::int64_t y = h - 1; y-- > 0;) {
            const std::uint64_t i = static_cast<std::uint64_t>(y) * width + x;
            const G below = g[i + width];
            if (below < g[i]) g[i] = static_cast<G>(below + 1);
        }
    }

    const float rr = radius * radius;
    const Acc r2 = static_cast<Acc>(big_r) * static_cast<Acc>(big_r);
    // Anything from a capped column is at least cap^2; real distances are below it.
    const Acc cap2 = static_cast<Acc>(cap) * static_cast<Acc>(cap);
    std::vector<std::int64_t> s(static_cast<std::size_t>(w)), t(static_cast<std::size_t>(w));
    for (std::int64_t y = 0; y < h; ++y) {
        const std::uint64_t row = static_cast<std::uint64_t>(y) * width;
        const G* gr = g.data() + row;
        const auto f = [&](std::int64_t x, std::int64_t i) {
            const Acc dx = static_cast<Acc>(x - i), gi = static_cast<Acc>(gr[i]);
            return dx * dx + gi * gi;
        };
        const auto sep = [&](std::int64_t i, std::int64_t u) {
            const Acc gu = static_cast<Acc>(gr[u]), gi = static_cast<Acc>(gr[i]);
            const Acc num = static_cast<Acc>(u) * u - static_cast<Acc>(i) * i + gu * gu - gi * gi;
            return floor_div<Acc>(num, static_cast<Acc>(2 * (u - i)));
        };
        std::int64_t q = 0;
        s[0] = 0;
        t[0] = 0;
        for (std::int64_t u = 1; u < w; ++u) {
            while (q >= 0 && f(t[q], s[q]) > f(t[q], u)) --q;
            if (q < 0) {
                q = 0;
                s[0] = u;
            } else {
                const Acc wv = 1 + sep(s[q], u);
                if (wv < static_cast<Acc>(w)) {
                    ++q;
                    s[q] = u;
                    t[q] = static_cast<std::int64_t>(wv);
                }
            }
        }
        for (std::int64_t u = w - 1; u >= 0; --u) {
            const std::uint64_t i = row + static_cast<std::uint64_t>(u);
            // A pixel takes the level's fall-off from the nearest pixel
            // selected at least that much when that is more than it has.
            if (out[i] < level) {
                const Acc d2 = f(u, s[q]);
                const float d2f = static_cast<float>(d2);
                if (d2 < cap2 && d2 <= r2 && d2f <= rr)
                    out[i] = std::max(out[i], to_byte(fall_off(d2f, radius) * static_cast<float>(level)));
            }
            if (u == t[q]) --q;
        }
    }
}

}  // namespace

void feather_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, float radius) {
    if (!(radius > 0.0f) || width == 0 || height == 0 || !fits(mask, width, height)) return;
    const std::int64_t big_r = saturating_cast<std::int32_t>(std::ceil(radius));
    // Distances inside the image never exceed w + h, so a larger cap adds nothing.
    const std::uint64_t cap = std::min<std::uint64_t>(static_cast<std::uint64_t>(big_r) + 1,
                                                      std::uint64_t{width} + height);
    const bool narrow = cap < (std::uint64_t{1} << 31) && width < (std::uint32_t{1} << 31);
    // Every pixel selected at least `level` spreads level x the fall-off
    // (one distance transform over the image).
    SelectionMask out = mask;
    const auto spread_level = [&](std::uint8_t level) {
        if (cap <= std::numeric_limits<std::uint16_t>::max()) {
            if (narrow) feather_exact<std::uint16_t, std::int64_t>(out, mask, width, height, radius, big_r, cap, level);
            else feather_exact<std::uint16_t, __int128>(out, mask, width, height, radius, big_r, cap, level);
        } else {
            if (narrow) feather_exact<std::uint32_t, std::int64_t>(out, mask, width, height, radius, big_r, cap, level);
            else feather_exact<std::uint64_t, __int128>(out, mask, width, height, radius, big_r, cap, level);
        }
    };
    spread_level(255);
    // Partly selected pixels: each spreads over its own disc, unless the
    // discs together cost more than one distance transform per partial
    // value present (a large radius over a wide soft edge). Both give the
    // same bytes: the largest value x fall-off over the pixels selected at
    // least that value is the largest over the pixels themselves.
    std::array<bool, 256> present{};
    std::uint64_t partial = 0;
    for (const std::uint8_t v : mask)
        if (v != 0 && v != 255) present[v] = true, ++partial;
    if (partial == 0) {
        mask = std::move(out);
        return;
    }
    const std::uint64_t levels = static_cast<std::uint64_t>(std::count(present.begin(), present.end(), true));
    const std::uint64_t pixels = std::uint64_t{width} * height;
    const std::uint64_t side = 2 * std::min<std::uint64_t>(cap, std::uint64_t{width} + height) + 1;
    const long double by_disc = static_cast<long double>(partial) * std::min<long double>(side * side, pixels);
    const long double by_level = static_cast<long double>(levels) * pixels * 16.0L;
    if (by_disc <= by_level) {
        spread_partial(out, mask, width, height, radius, big_r);
    } else {
        for (int v = 254; v >= 1; --v)
            if (present[static_cast<std::size_t>(v)]) spread_level(static_cast<std::uint8_t>(v));
    }
    mask = std::move(out);
}

}  // namespace mesk::selection
