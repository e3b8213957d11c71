#include "mesk/vector/stroke.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "mesk/blend/blend_pixel.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/vector_shape.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/vector/draw_meter.hpp"

namespace mesk::vector {
namespace {

thread_local float current_hardness = 1.0f;

struct Segment {
    double ax, ay, dx, dy, len2;
};

// Rows of the coverage buffer filled before they are blended: the buffer stays
// small whatever the size of the outline.
constexpr std::int64_t kBandRows = 64;

}  // namespace

float stroke_hardness() { return current_hardness; }
void set_stroke_hardness(float hardness) { current_hardness = hardness; }

void stroke_polyline(protocol::Layer& layer, std::span<const protocol::PointF> pts, bool closed, std::uint32_t color,
                     float width) {
    const double r = static_cast<double>(width) * 0.5;
    // A width of 0 is an outline turned off: it draws nothing, not the odd
    // pixel that lies exactly on the path.
    if (!(r > 0.0) || pts.size() < 2) return;
    const double hr = std::min(0.99, std::max(0.0, static_cast<double>(current_hardness))) * r;
    const double g = std::max(2.0, r - hr);
    const std::int64_t w = layer.width, h = layer.height;
    if (w == 0 || h == 0) return;

    // The segments, each with the rows its band can reach; a segment without
    // length draws nothing.
    std::vector<Segment> segments;
    const std::size_t count = closed && pts.size() > 2 ? pts.size() : pts.size() - 1;
    segments.reserve(count);
    double min_y = INFINITY, max_y = -INFINITY, min_x = INFINITY, max_x = -INFINITY;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        const Segment s{a.x, a.y, double{b.x} - a.x, double{b.y} - a.y,
                        (double{b.x} - a.x) * (double{b.x} - a.x) + (double{b.y} - a.y) * (double{b.y} - a.y)};
        if (!std::isfinite(s.ax) || !std::isfinite(s.ay) || !std::isfinite(s.len2) || s.len2 == 0.0) continue;
        segments.push_back(s);
        min_x = std::min({min_x, s.ax, s.ax + s.dx}), max_x = std::max({max_x, s.ax, s.ax + s.dx});
        min_y = std::min({min_y, s.ay, s.ay + s.dy}), max_y = std::max({max_y, s.ay, s.ay + s.dy});
    }
    if (segments.empty()) return;
    const double reach = r + 1.0;
    const std::int64_t x0 = static_cast<std::int64_t>(std::max(0.0, std::floor(min_x - reach)));
    const std::int64_t x1 = static_cast<std::int64_t>(std::min(double(w - 1), std::ceil(max_x + reach)));
    const std::int64_t y0 = static_cast<std::int64_t>(std::max(0.0, std::floor(min_y - reach)));
    const std::int64_t y1 = static_cast<std::int64_t>(std::min(double(h - 1), std::ceil(max_y + reach)));
    if (x0 > x1 || y0 > y1) return;
    const std::int64_t bw = x1 - x0 + 1;

    // What the segments can visit: per row, the run the band crosses.
    std::uint64_t visits = 0;
    for (const Segment& s : segments) {
        const double rows = std::min(std::fabs(s.dy) + 2.0 * reach + 1.0, double(y1 - y0 + 1));
        const double run = s.dy == 0.0 ? std::fabs(s.dx) + 2.0 * reach + 1.0
                                       : std::fabs(s.dx / s.dy) * (2.0 * reach) + 2.0 * reach + 1.0;
        visits = checked_add(visits, saturating_cast<std::uint64_t>(rows * std::min(run, double(bw)))).value_or(~std::uint64_t{0});
        detail::count_rows(static_cast<std::uint64_t>(w),
                           saturating_cast<std::uint64_t>(std::ceil(std::min(run, double(bw)))),
                           saturating_cast<std::uint64_t>(std::ceil(rows)));
    }
    if (!detail::count_draw(visits)) return;

    // Each pixel takes the coverage of the nearest point of the outline once,
    // so a translucent colour keeps its alpha along the line and at its joins.
    const std::uint32_t alpha = color >> 24;
    const std::uint32_t rgb = color & 0x00FFFFFFu;
    std::vector<float> coverage(static_cast<std::size_t>(std::min(kBandRows, y1 - y0 + 1) * bw));
    for (std::int64_t band = y0; band <= y1; band += kBandRows) {
        const std::int64_t band_end = std::min(y1, band + kBandRows - 1);
        std::fill(coverage.begin(), coverage.end(), 0.0f);
        for (const Segment& s : segments) {
            const double sy0 = std::min(s.ay, s.ay + s.dy) - reach, sy1 = std::max(s.ay, s.ay + s.dy) + reach;
            const std::int64_t ry0 = std::max<std::int64_t>(band, static_cast<std::int64_t>(std::max(double(band), std::floor(sy0))));
            const std::int64_t ry1 = std::min<std::int64_t>(band_end, static_cast<std::int64_t>(std::min(double(band_end), std::ceil(sy1))));
            for (std::int64_t y = ry0; y <= ry1; ++y) {
                // The part of the segment within reach of this row.
                double t0 = 0.0, t1 = 1.0;
                if (s.dy != 0.0) {
                    const double ta = (double(y) - reach - s.ay) / s.dy, tb = (double(y) + reach - s.ay) / s.dy;
                    t0 = std::max(0.0, std::min(ta, tb)), t1 = std::min(1.0, std::max(ta, tb));
                    if (t0 > t1) continue;
                } else if (std::fabs(double(y) - s.ay) > reach) {
                    continue;
                }
                const double xa = s.ax + s.dx * t0, xb = s.ax + s.dx * t1;
                const std::int64_t rx0 = static_cast<std::int64_t>(std::max(double(x0), std::floor(std::min(xa, xb) - reach)));
                const std::int64_t rx1 = static_cast<std::int64_t>(std::min(double(x1), std::ceil(std::max(xa, xb) + reach)));
                float* row = coverage.data() + (y - band) * bw - x0;
                for (std::int64_t x = rx0; x <= rx1; ++x) {
                    // Pixel (x, y) is the square from (x, y) to (x + 1, y + 1),
                    // as for the fill: measured at its centre.
                    const double px = double(x) + 0.5 - s.ax, py = double(y) + 0.5 - s.ay;
                    const double t = std::clamp((px * s.dx + py * s.dy) / s.len2, 0.0, 1.0);
                    const double ex = px - t * s.dx, ey = py - t * s.dy;
                    const double d = std::sqrt(ex * ex + ey * ey);
                    // The band's edge at r crosses the pixel: it covers the part
                    // of the square inside, so a 1-pixel line between two rows
                    // covers half of each rather than neither.
                    double c = std::min(1.0, r + 0.5 - d);
                    if (d > hr) c = std::min(c, 1.0 - (d - hr) / g);
                    if (c <= 0.0) continue;
                    row[x] = std::max(row[x], static_cast<float>(c));
                }
            }
        }
        for (std::int64_t y = band; y <= band_end; ++y) {
            const float* row = coverage.data() + (y - band) * bw;
            for (std::int64_t i = 0; i < bw; ++i) {
                if (row[i] <= 0.0f) continue;
                const auto x = static_cast<std::int32_t>(x0 + i);
                const std::uint32_t a = saturating_cast<std::uint8_t>(std::round(row[i] * static_cast<float>(alpha)));
                const std::uint32_t src = rgb | (a << 24);
                layer.put_pixel(x, static_cast<std::int32_t>(y),
                                blend::blend_pixel_as<blend::BlendMode::Normal>(
                                    layer.get_pixel(x, static_cast<std::int32_t>(y)), src, 1.0f));
            }
        }
    }
}

void stroke_segment(protocol::Layer& layer, float x1, float y1, float x2, float y2, std::uint32_t color,
                    float width) {
    const protocol::PointF ends[2] = {{x1, y1}, {x2, y2}};
    stroke_polyline(layer, ends, false, color, width);
}

}  // namespace mesk::vector
