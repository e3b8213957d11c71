#include "mesk/vector/fill.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mesk/blend/blend_pixel.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/vector/draw_meter.hpp"

namespace mesk::vector {
namespace {

void blend_at(protocol::Layer& layer, std::int32_t x, std::int32_t y, std::uint32_t color) {
    layer.put_pixel(x, y, blend::blend_pixel_as<blend::BlendMode::Normal>(layer.get_pixel(x, y), color, 1.0f));
}

// Blends `color` over the pixels lo..hi of row y, which the caller has clipped
// to the layer. A shape filling a large canvas visits hundreds of millions of
// pixels, so the row is walked directly rather than pixel by pixel through the
// bounds checks of get_pixel and put_pixel.
void blend_span(protocol::Layer& layer, std::int32_t y, std::int64_t lo, std::int64_t hi, std::uint32_t color) {
    if (lo > hi) return;
    const std::uint64_t row = static_cast<std::uint64_t>(y) * layer.width;
    // A text layer reads through its offsets, and a short buffer holds only
    // part of the row: both keep the careful path.
    if (layer.data.text() || (row + static_cast<std::uint64_t>(hi) + 1) * 4 > layer.pixels.size()) {
        for (std::int64_t x = lo; x <= hi; ++x) blend_at(layer, static_cast<std::int32_t>(x), y, color);
        return;
    }
    std::uint8_t* p = layer.pixels.data() + (row + static_cast<std::uint64_t>(lo)) * 4;
    const std::uint8_t* const end = p + static_cast<std::size_t>(hi - lo + 1) * 4;
    const auto store = [](std::uint8_t* q, std::uint32_t v) {
        q[0] = static_cast<std::uint8_t>(v);
        q[1] = static_cast<std::uint8_t>(v >> 8);
        q[2] = static_cast<std::uint8_t>(v >> 16);
        q[3] = static_cast<std::uint8_t>(v >> 24);
    };
    if ((color >> 24) == 0xFFu) {
        // One pixel, then copies of what is already filled, doubling each time.
        const std::size_t total = static_cast<std::size_t>(end - p);
        store(p, color);
        for (std::size_t done = 4; done < total;) {
            const std::size_t n = std::min(done, total - done);
            std::memcpy(p + done, p, n);
            done += n;
        }
    } else {
        for (; p != end; p += 4) {
            const std::uint32_t under = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                        (static_cast<std::uint32_t>(p[2]) << 16) |
                                        (static_cast<std::uint32_t>(p[3]) << 24);
            store(p, blend::blend_pixel_as<blend::BlendMode::Normal>(under, color, 1.0f));
        }
    }
    layer.dirty = true;
}

std::uint32_t with_coverage(std::uint32_t color, float c) {
    const float a = static_cast<float>(color >> 24);
    const std::uint32_t scaled = saturating_cast<std::uint8_t>(std::round(c * a));
    return (color & 0x00FFFFFFu) | (scaled << 24);
}

}  // namespace

namespace {

struct Crossing {
    float x;
    int winding;  // +1 for an edge running down, -1 for one running up
};

void fill_contours(protocol::Layer& layer, std::span<const std::span<const protocol::PointF>> contours,
                   std::uint32_t color, FillRule rule) {
    float min_y = INFINITY, max_y = -INFINITY, min_x = INFINITY, max_x = -INFINITY;
    std::size_t edges = 0;
    for (const auto points : contours) {
        if (points.size() < 3) continue;
        edges += points.size();
        for (const auto& p : points) {
            if (!std::isnan(p.x)) {
                min_x = std::min(min_x, p.x);
                max_x = std::max(max_x, p.x);
            }
            if (std::isnan(p.y)) continue;
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
    }
    if (edges == 0) return;
    const std::int32_t first = saturating_cast<std::int32_t>(std::floor(min_y));
    const std::int32_t last = saturating_cast<std::int32_t>(std::ceil(max_y));
    if (first > last) return;
    const std::int64_t height = layer.height;
    const std::int32_t width = saturating_cast<std::int32_t>(static_cast<std::int64_t>(layer.width));
    // Rows outside the layer paint nothing, so only the visible ones are visited.
    const std::int64_t row_lo = std::max<std::int64_t>(first, 0);
    const std::int64_t row_hi = std::min<std::int64_t>(last, height - 1);

    if (row_lo > row_hi) return;
    // Every visible row looks at every edge and at most the whole row.
    const auto visits =
        checked_mul(static_cast<std::uint64_t>(row_hi - row_lo + 1), edges + static_cast<std::uint64_t>(width));
    // What it writes lies within the columns its outline spans.
    const double col_lo = std::clamp(std::floor(static_cast<double>(min_x)), 0.0, static_cast<double>(width));
    const double col_hi = std::clamp(std::ceil(static_cast<double>(max_x)) + 1.0, 0.0, static_cast<double>(width));
    detail::count_rows(static_cast<std::uint64_t>(width),
                       col_hi > col_lo ? static_cast<std::uint64_t>(col_hi - col_lo) : 0,
                       static_cast<std::uint64_t>(row_hi - row_lo + 1));
    if (!detail::count_draw(visits.value_or(~std::uint64_t{0}))) return;
    std::vector<Crossing> xs;
    xs.reserve(16);
    for (std::int64_t row = row_lo; row <= row_hi; ++row) {
        const auto y = static_cast<std::int32_t>(row);
        // Row y is sampled through the middle of its pixels, which span
        // [y, y + 1) as they span [x, x + 1) across.
        const float v = static_cast<float>(y) + 0.5f;
        xs.clear();
        for (const auto points : contours) {
            const std::size_t n = points.size();
            if (n < 3) continue;
            for (std::size_t i = 0; i < n; ++i) {
                const auto& pi = points[i];
                const auto& pj = points[i + 1 == n ? 0 : i + 1];
                const bool crosses = (pi.y <= v && v < pj.y) || (pj.y <= v && v < pi.y);
                if (!crosses || !(std::fabs(pj.y - pi.y) > 1e-6f)) continue;
                const float f = (v - pi.y) / (pj.y - pi.y);
                const float x = pi.x + (pj.x - pi.x) * f;
                // A crossing that is not a number has no place in the order: drop it.
                if (!std::isnan(x)) xs.push_back({x, pj.y > pi.y ? 1 : -1});
            }
        }
        if (xs.size() < 2) continue;
        std::stable_sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        // The spans inside the outline: between crossing pairs (even-odd), or
        // wherever the edges wind round the row's point (non-zero).
        int winding = 0;
        for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
            winding += xs[k].winding;
            const bool inside = rule == FillRule::EvenOdd ? k % 2 == 0 : winding != 0;
            if (!inside) continue;
            // Pixel x spans [x, x + 1): those wholly inside the span are
            // filled, the ones its ends cut take the part they cover.
            const float a = std::max(xs[k].x, 0.0f);
            const float b = std::min(xs[k + 1].x, static_cast<float>(width));
            if (!(a < b)) continue;
            const std::int64_t lo = saturating_cast<std::int32_t>(std::ceil(a));
            const std::int64_t end = saturating_cast<std::int32_t>(std::floor(b));
            const std::int32_t xl = saturating_cast<std::int32_t>(std::floor(a));
            if (end <= xl) {  // both ends inside one pixel
                if (xl >= 0 && xl < width) blend_at(layer, xl, y, with_coverage(color, b - a));
                continue;
            }
            blend_span(layer, y, lo, end - 1, color);
            if (xl != lo && xl >= 0 && xl < width)
                blend_at(layer, xl, y, with_coverage(color, static_cast<float>(lo) - a));
            if (static_cast<float>(end) != b && end >= 0 && end < width)
                blend_at(layer, static_cast<std::int32_t>(end), y, with_coverage(color, b - static_cast<float>(end)));
        }
    }
}

}  // namespace

void fill_polygon(protocol::Layer& layer, std::span<const protocol::PointF> points, std::uint32_t color) {
    const std::span<const protocol::PointF> one[1] = {points};
    fill_contours(layer, one, color, FillRule::EvenOdd);
}

void fill_polygons(protocol::Layer& layer, std::span<const std::vector<protocol::PointF>> contours, std::uint32_t color,
                   FillRule rule) {
    std::vector<std::span<const protocol::PointF>> spans(contours.begin(), contours.end());
    fill_contours(layer, spans, color, rule);
}

}  // namespace mesk::vector
