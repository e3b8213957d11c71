#include "mesk/vector/stroke.hpp"

#include <algorithm>
#include <cmath>

#include "mesk/blend/blend_pixel.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/vector/draw_meter.hpp"

namespace mesk::vector {
namespace {

thread_local float current_hardness = 1.0f;

// Rounds halves away from zero and saturates into i32.
std::int32_t round_i32(float v) { return saturating_cast<std::int32_t>(std::round(v)); }

// The range of stamp numbers whose dabs can reach the layer: the segment is
// clipped against the layer grown by the stamp radius, so a damaged file with
// end points far outside costs only the visible part. Stamps outside the range
// would paint nothing, so the pixels are the same as stamping every one.
bool visible_stamps(double x1, double y1, double dx, double dy, double grow, double w, double h, std::int64_t n,
                    std::int64_t& first, std::int64_t& last) {
    double t0 = 0.0, t1 = 1.0;
    auto clip = [&](double p, double q) {
        if (p == 0.0) return q >= 0.0;
        const double t = q / p;
        if (p < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!clip(-dx, x1 + grow) || !clip(dx, w + grow - x1) || !clip(-dy, y1 + grow) || !clip(dy, h + grow - y1))
        return false;
    first = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(t0 * static_cast<double>(n))) - 1);
    last = std::min<std::int64_t>(n, static_cast<std::int64_t>(std::ceil(t1 * static_cast<double>(n))) + 1);
    return first <= last;
}

}  // namespace

float stroke_hardness() { return current_hardness; }
void set_stroke_hardness(float hardness) { current_hardness = hardness; }

void stroke_segment(protocol::Layer& layer, float x1, float y1, float x2, float y2, std::uint32_t color,
                    float width) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float s = dx * dx + dy * dy;
    if (s == 0.0f) return;
    const std::int32_t n = saturating_cast<std::int32_t>(std::ceil(std::max(2.0f * std::sqrt(s), 1.0f)));
    const float r = width * 0.5f;
    const std::int32_t big_r = saturating_cast<std::int32_t>(std::ceil(r));
    if (big_r < -big_r || n <= 0) return;
    const float hr = std::min(0.99f, std::max(0.0f, current_hardness)) * r;
    const float g = std::max(2.0f, r - hr);
    const std::uint32_t alpha = color >> 24;
    const std::uint32_t rgb = color & 0x00FFFFFFu;
    const std::int32_t w = static_cast<std::int32_t>(std::min<std::uint32_t>(layer.width, INT32_MAX));
    const std::int32_t h = static_cast<std::int32_t>(std::min<std::uint32_t>(layer.height, INT32_MAX));
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(dx) || !std::isfinite(dy)) return;

    // The stamp centres are computed in f32, so they can stray from the exact
    // line by a few units in the last place: the margin covers that too.
    const double slack = (std::fabs(double{x1}) + std::fabs(double{y1}) + std::fabs(double{dx}) +
                          std::fabs(double{dy})) * 0x1p-21;
    std::int64_t first = 0, last = n;
    if (!visible_stamps(x1, y1, dx, dy, static_cast<double>(big_r) + 2.0 + slack, w, h, n, first, last)) return;
    // Each stamp visits at most the rows and columns the layer has.
    const std::uint64_t rows = std::min<std::uint64_t>(2 * static_cast<std::uint64_t>(big_r) + 1, static_cast<std::uint64_t>(h) + 4);
    const std::uint64_t cols = std::min<std::uint64_t>(2 * static_cast<std::uint64_t>(big_r) + 1, static_cast<std::uint64_t>(w) + 4);
    const auto area = checked_mul(rows, cols);
    const auto visits = area ? checked_mul(static_cast<std::uint64_t>(last - first + 1), *area) : std::nullopt;
    if (!detail::count_draw(visits.value_or(~std::uint64_t{0}))) return;

    for (std::int64_t k = first; k <= last; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(n);
        const float cx = x1 + dx * t;
        const float cy = y1 + dy * t;
        // Only the rows that can land inside the layer (a centre far off, in
        // f32, moves by whole units: the margin covers its rounding).
        const double row_slack = std::fabs(double{cy}) * 0x1p-22 + 2.0;
        const std::int64_t ilo = std::max<std::int64_t>(-static_cast<std::int64_t>(big_r),
                                                        saturating_cast<std::int64_t>(std::floor(-double{cy} - row_slack)));
        const std::int64_t ihi = std::min<std::int64_t>(big_r, saturating_cast<std::int64_t>(std::ceil(h - double{cy} + row_slack)));
        for (std::int64_t i = ilo; i <= ihi; ++i) {
            const float fi = static_cast<float>(i);
            const std::int32_t y = round_i32(cy + fi);
            if (y < 0 || y >= h) continue;
            const float span2 = r * r - fi * fi;
            const std::int32_t m = span2 < 0.0f ? 0 : saturating_cast<std::int32_t>(std::ceil(std::sqrt(span2)));
            // Only the columns that can land inside the layer.
            const std::int64_t jlo = std::max<std::int64_t>(-static_cast<std::int64_t>(m),
                                                            static_cast<std::int64_t>(std::floor(-cx)) - 1);
            const std::int64_t jhi = std::min<std::int64_t>(m, static_cast<std::int64_t>(std::ceil(w - cx)) + 1);
            for (std::int64_t j = jlo; j <= jhi; ++j) {
                const std::int32_t x = round_i32(cx + static_cast<float>(j));
                if (x < 0 || x >= w) continue;
                const float ddx = static_cast<float>(x) - cx;
                const float ddy = static_cast<float>(y) - cy;
                const float d = std::sqrt(ddx * ddx + ddy * ddy);
                float coverage = 1.0f;
                if (d > hr) {
                    if (d >= r) continue;
                    coverage = 1.0f - (d - hr) / g;
                    if (coverage <= 0.0f) continue;
                }
                const std::uint32_t a =
                    saturating_cast<std::uint8_t>(std::round(coverage * static_cast<float>(alpha)));
                const std::uint32_t src = rgb | (a << 24);
                layer.put_pixel(x, y, blend::blend_pixel_as<blend::BlendMode::Normal>(layer.get_pixel(x, y), src, 1.0f));
            }
        }
    }
}

}  // namespace mesk::vector
