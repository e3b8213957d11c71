#include "mesk/selection/feather.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "mesk/support/numeric.hpp"

namespace mesk::selection {

namespace {

template <class Acc>
Acc floor_div(Acc a, Acc b) {  // b > 0
    Acc q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

// Feathering needs, for every unselected pixel, the squared distance to the
// nearest selected pixel, but only when it is within the radius. Rather than
// scanning the radius window around every pixel, this computes the exact
// squared Euclidean distance transform in two separable passes (Meijster et
// al.): per column the vertical distance g to the nearest selected pixel, then
// per row the lower envelope of the parabolas (x - i)^2 + g(i)^2. Vertical
// distances are capped at `cap` (> radius): a capped column can then only give
// distances beyond the radius, which are never used.
template <class G, class Acc>
void feather_exact(SelectionMask& mask, std::uint32_t width, std::uint32_t height, float radius, std::int64_t big_r,
                   std::uint64_t cap) {
    const std::int64_t w = width, h = height;
    std::vector<G> g(mask.size());
    for (std::int64_t x = 0; x < w; ++x) {
        G prev = static_cast<G>(cap);
        for (std::int64_t y = 0; y < h; ++y) {
            const std::uint64_t i = static_cast<std::uint64_t>(y) * width + x;
            prev = mask[i] != 0 ? G{0} : (prev >= cap ? static_cast<G>(cap) : static_cast<G>(prev + 1));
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
    SelectionMask out(mask.size(), 0);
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
            if (mask[i] != 0) {
                out[i] = 255;  // partial selections become full
            } else {
                const Acc d2 = f(u, s[q]);
                const float d2f = static_cast<float>(d2);
                if (d2 < cap2 && d2 <= r2 && d2f <= rr) {
                    const float tt = std::min(std::sqrt(d2f) / radius, 1.0f);
                    const float sv = 1.0f - tt;
                    const float v = ((3.0f - 2.0f * sv) * (sv * sv)) * 255.0f;
                    out[i] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
                }
            }
            if (u == t[q]) --q;
        }
    }
    mask = std::move(out);
}

}  // namespace

void feather_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, float radius) {
    if (!(radius > 0.0f) || width == 0 || height == 0 || !fits(mask, width, height)) return;
    const std::int64_t big_r = saturating_cast<std::int32_t>(std::ceil(radius));
    // Distances inside the image never exceed w + h, so a larger cap adds nothing.
    const std::uint64_t cap = std::min<std::uint64_t>(static_cast<std::uint64_t>(big_r) + 1,
                                                      std::uint64_t{width} + height);
    const bool narrow = cap < (std::uint64_t{1} << 31) && width < (std::uint32_t{1} << 31);
    if (cap <= std::numeric_limits<std::uint16_t>::max()) {
        if (narrow) feather_exact<std::uint16_t, std::int64_t>(mask, width, height, radius, big_r, cap);
        else feather_exact<std::uint16_t, __int128>(mask, width, height, radius, big_r, cap);
    } else {
        if (narrow) feather_exact<std::uint32_t, std::int64_t>(mask, width, height, radius, big_r, cap);
        else feather_exact<std::uint64_t, __int128>(mask, width, height, radius, big_r, cap);
    }
}

}  // namespace mesk::selection
