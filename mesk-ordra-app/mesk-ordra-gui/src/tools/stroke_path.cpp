/*
 * Smooths pointer input in two independent stages. PointStabilizer averages recent positions, and
 * its finish hands back the distance the average still lags behind. StrokePathSmoother turns each
 * accepted move into dabs along a cubic curve, keeping the end point and the move's direction so
 * the next curve leaves in that direction. A path without a stored point takes its first finite
 * position as the start and emits nothing for it.
 */
#include "tools/stroke_path.hpp"

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui {

namespace {
constexpr float kTiny = 1.1920929e-7f;  // 2^-23

// The finite test comes first because std::clamp would pass a NaN through.
float clamp_pressure(float p, float fallback) { return std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : fallback; }
}  // namespace

std::pair<float, float> PointStabilizer::reset(std::uint8_t samples, float x, float y) {
    window = std::min<std::size_t>(samples, 64);
    buffer.clear();
    has_raw = has_smoothed = false;
    return push(x, y);
}

// With a window of 3 and x values 0, 3, 6, 9, the last call averages 3, 6 and 9 and returns 6,
// trailing the pointer by 3.
std::pair<float, float> PointStabilizer::push(float x, float y) {
    last_raw = {x, y};
    has_raw = true;
    buffer.emplace_back(x, y);
    while (buffer.size() > std::max<std::size_t>(window, 1)) buffer.pop_front();
    float sx = 0, sy = 0;
    for (auto [bx, by] : buffer) {
        sx += bx;
        sy += by;
    }
    const float n = float(buffer.size());
    last_smoothed = {sx / n, sy / n};
    has_smoothed = true;
    return last_smoothed;
}

std::optional<std::pair<float, float>> PointStabilizer::finish() {
    std::optional<std::pair<float, float>> out;
    if (has_raw && has_smoothed) {
        const float dx = last_raw.first - last_smoothed.first, dy = last_raw.second - last_smoothed.second;
        // The limit is a squared distance, so a gap of up to about 0.001 counts as having arrived.
        if (dx * dx + dy * dy > 0.0000010000001f) out = last_raw;
    } else if (has_raw) {
        out = last_raw;
    }
    buffer.clear();
    has_raw = has_smoothed = false;
    last_raw = last_smoothed = {0, 0};
    return out;
}

StrokePathSmoother StrokePathSmoother::begin(float x, float y, float pressure) {
    StrokePathSmoother s;
    if (std::isfinite(x) && std::isfinite(y)) s.point = PathPoint{x, y, clamp_pressure(pressure, 1.0f)};
    return s;
}

std::vector<PathPoint> StrokePathSmoother::interpolate_to(float x, float y, float pressure, float spacing, bool force) {
    std::vector<PathPoint> out;
    if (!std::isfinite(x) || !std::isfinite(y)) return out;
    if (!point) {
        point = PathPoint{x, y, clamp_pressure(pressure, 1.0f)};
        tangent.reset();
        return out;
    }
    const PathPoint p0 = *point;
    const float dx = x - p0.x, dy = y - p0.y;
    if (dx * dx + dy * dy <= 0.000001f) return out;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float s = std::isfinite(spacing) ? std::max(spacing, 0.25f) : 1.0f;
    // The stored point stays put, so short moves add up until one reaches the spacing.
    if (!force && len < s) return out;

    float t0x = dx, t0y = dy;
    if (tangent && std::isfinite(tangent->first) && std::isfinite(tangent->second)) {
        t0x = tangent->first;
        t0y = tangent->second;
    }
    float t0len = std::sqrt(t0x * t0x + t0y * t0y);
    if (t0len <= kTiny) {
        t0x = dx;
        t0y = dy;
        t0len = len;
    } else {
        // Shortens the previous direction to at most this move's length: after a move of 100, a
        // move of 10 starts with a tangent of 10, which keeps the curve from swinging far out.
        const float scale = std::min(t0len, len) / t0len;
        t0x *= scale;
        t0y *= scale;
        t0len = std::min(t0len, len);
    }
    const float p1 = clamp_pressure(pressure, p0.pressure);
    const auto curve = [&](float u) {
        const float u2 = u * u, u3 = u2 * u;
        const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = 3 * u2 - 2 * u3, h11 = u3 - u2;
        return std::pair{h00 * p0.x + h10 * t0x + h01 * x + h11 * dx, h00 * p0.y + h10 * t0y + h01 * y + h11 * dy};
    };
    // Aims for chords of about a quarter of the spacing, so that walking them follows the curve
    // closely.
    const float steps_f = std::ceil(std::max(t0len, len) / (0.25f * s));
    const int n = int(std::clamp(steps_f, 8.0f, 8192.0f));
    float jx = p0.x, jy = p0.y, k = 0, rem = s;
    for (int i = 1; i <= n; ++i) {
        const float ti = float(i) / float(n);
        const auto [qx, qy] = curve(ti);
        float segx = qx - jx, segy = qy - jy;
        float w = std::sqrt(segx * segx + segy * segy);
        // One chord can hold several dabs; what is left of it shortens the distance to the next.
        while (rem <= w + kTiny) {
            const float f = std::clamp(w > 0 ? rem / w : 1.0f, 0.0f, 1.0f);
            jx += f * segx;
            jy += f * segy;
            k += f * (ti - k);
            out.push_back({jx, jy, p0.pressure + (p1 - p0.pressure) * std::clamp(k, 0.0f, 1.0f)});
            rem = s;
            segx = qx - jx;
            segy = qy - jy;
            w = std::sqrt(segx * segx + segy * segy);
            if (w <= kTiny) break;
        }
        jx = qx;
        jy = qy;
        k = ti;
        if (w > kTiny) rem = std::max(rem - w, kTiny);
    }
    // The end point is added unless a dab already lies there: a straight move of 25 at spacing 10
    // gives dabs at 10, 20 and 25.
    const bool reach = out.empty() || [&] {
        const float ex = out.back().x - x, ey = out.back().y - y;
        return ex * ex + ey * ey > 0.000001f;
    }();
    if (reach) out.push_back({x, y, p1});
    point = PathPoint{x, y, p1};
    tangent = std::pair{dx, dy};
    return out;
}

}  // namespace mesk::ordra_gui
