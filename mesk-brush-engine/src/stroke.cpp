#include "mesk/brush_engine/stroke.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/color_mix.hpp"
#include "mesk/brush_engine/primitives.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::brush_engine {
namespace {

constexpr float kEps = 1.1920929e-7f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float unit() { return rng::thread_rng().next_f32(); }

bool is_wet_style(std::uint32_t style) {
    return style < kBrushStyleCount && always_paints_wet(static_cast<BrushStyle>(style));
}

void bristle_path(const Canvas& cv, std::span<const PressurePoint> pts, const StrokeRequest& q) {
    if (pts.size() == 1) {
        const auto& p = pts[0];
        render_bristle_dab(cv, p.x, p.y, q.size * p.pressure, 1.0f, q.color, q.opacity * p.pressure, q.angle, q.erase);
        return;
    }
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const auto& p0 = pts[i];
        const auto& p1 = pts[i + 1];
        const float dx = p1.x - p0.x, dy = p1.y - p0.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (i == 0 && q.stroke_start) {
            const float a = std::fabs(dx) + std::fabs(dy) > kEps ? std::atan2(dy, dx) : q.angle;
            render_bristle_dab(cv, p0.x, p0.y, q.size * p0.pressure, 1.0f, q.color, q.opacity * p0.pressure, a,
                               q.erase);
        }
        const float m = (p0.pressure + p1.pressure) / 2.0f;
        const float s = q.size * m;
        if (!(s >= 0.5f) || !(len > kEps)) continue;
        const float nx = -dy / len, ny = dx / len;
        const int k = static_cast<int>(std::clamp(std::round(s / 2.5f), 4.0f, 18.0f));
        const float w0 = std::max(s / static_cast<float>(k) * 0.72f, 0.7f), w1 = 0.82f * w0;
        for (int b = 0; b < k; ++b) {
            const float t = ((static_cast<float>(b) + 0.5f) / static_cast<float>(k) - 0.5f) * s * 0.88f;
            const float o = std::min((0.78f + 0.08f * static_cast<float>(b % 3)) * m * q.opacity, 1.0f);
            stamp_tapered_line(cv, p0.x + t * nx, p0.y + t * ny, p1.x + t * nx, p1.y + t * ny, w0, w1, q.color, o,
                               q.erase);
        }
    }
}

void wet_path(const Canvas& cv, std::span<const PressurePoint> pts, const StrokeRequest& q) {
    const MediaModels& mm = media_models();
    if (!q.wet_state || !q.wetness_map || !mm.wet_start || !mm.wet_paint) return;
    const auto style = static_cast<BrushStyle>(q.style);
    float k = 0.0f, rate = q.color_rate;
    const float smudge = 0.75f * q.smudge_rate;
    auto with_pickup = [&](float base) { return std::isnan(q.pickup_rate) ? base : std::max(base, q.pickup_rate); };
    if (style == BrushStyle::Mixer) {
        k = std::max(with_pickup(smudge), 0.6f);
    } else if (style == BrushStyle::Blender) {
        k = std::max(with_pickup(q.smudge_rate), 0.5f);
        rate = 0.0f;
    } else {
        k = with_pickup(smudge);
    }
    auto& state = *q.wet_state;
    if (!state) {
        float sum = 0.0f;
        for (const auto& p : pts) sum += p.pressure;
        const float mean = sum / static_cast<float>(pts.size());
        const float slots = std::clamp(std::round(mean * q.size * 0.15f), 4.0f, 8.0f);
        state = mm.wet_start(q.color, std::clamp(q.wetness_deposit, 0.0f, 1.0f), static_cast<std::uint32_t>(slots));
    }
    auto step = [&](const PressurePoint& p1, const PressurePoint& p0) {
        WetPaintStep s{p1.x,
                       p1.y,
                       p0.x,
                       p0.y,
                       q.size * std::max(p1.pressure, 0.1f),
                       p1.pressure,
                       q.hardness,
                       rate,
                       k,
                       q.pigment_mix,
                       q.streak_preservation,
                       q.paint_thickness,
                       q.erase};
        if (style == BrushStyle::Blender) {
            // A blender carries no paint of its own: it mixes the picture
            // under it, dry or wet, at least as strongly as it smears.
            s.pickup = std::max(s.pickup, k);
            s.smears_dry = true;
        }
        mm.wet_paint(cv, *q.wetness_map, q.heightmap, s, *state);
    };
    if (pts.size() == 1) {
        step(pts[0], pts[0]);
        return;
    }
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const float len = std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
        state->distance += len;
        state->load = std::max(state->load - q.ink_depletion * len * 0.001f, 0.0f);
        step(pts[i + 1], pts[i]);
    }
}

void dab_path(const Canvas& cv, std::span<const PressurePoint> pts, const StrokeRequest& q) {
    if (q.color_variant && q.variant_amount > 0.0f) reset_color_jitter_drift();
    Dab d;
    d.size = q.size;
    d.color = q.color;
    // Flow is the paint each dab lays: below 1, overlapping dabs build up
    // towards the opacity, which stays the stroke's ceiling.
    const float flow = std::isnan(q.flow) ? 1.0f : std::clamp(q.flow, 0.0f, 1.0f);
    d.opacity = q.opacity * flow;
    d.style = q.style;
    d.erase = q.erase;
    d.sketch_context = q.sketch_context;
    d.spray_particle_size = q.spray_particle_size;
    d.spray_density = q.spray_density;
    d.hardness = q.hardness;
    d.coverage_cap = q.opacity;
    d.color_variant = q.color_variant;
    d.variant_amount = q.variant_amount;
    d.density = q.density;
    d.roundness = q.roundness;
    auto offsets = [&](float& ox, float& oy) {
        ox = oy = 0.0f;
        if (q.jitter_amount > 0.0f) {
            const float b = kTwoPi * unit();
            ox += std::cos(b) * q.size * q.jitter_amount * 0.5f;
            oy += std::sin(b) * q.size * q.jitter_amount * 0.5f;
        }
        if (q.scatter_amount > 0.0f) {
            const float b = kTwoPi * unit();
            ox += std::cos(b) * q.size * q.scatter_amount * 0.3f;
            oy += std::sin(b) * q.size * q.scatter_amount * 0.3f;
        }
    };
    auto rotation = [&](float angle) {
        if (q.rotation_random > 0.0f) angle += unit() * kTwoPi * q.rotation_random;
        return angle;
    };
    auto place = [&](float x, float y, float pressure, float angle, float ox, float oy) {
        d.x = x + ox;
        d.y = y + oy;
        d.pressure = pressure;
        d.angle = angle;
        render_dab(cv, d, q.stroke);
    };
    if (pts.size() == 1) {
        const float a = rotation(q.angle);
        float ox = 0.0f, oy = 0.0f;
        offsets(ox, oy);
        place(pts[0].x, pts[0].y, pts[0].pressure, a, ox, oy);
        return;
    }
    // A spacing that is not a number takes the usual quarter of the size: a
    // NaN step would give no count of dabs to place.
    const float spacing = std::isnan(q.spacing) ? 0.25f : std::clamp(q.spacing, 0.01f, 5.0f);
    const float step = std::max(spacing * q.size, 0.1f);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const auto& p0 = pts[i];
        const auto& p1 = pts[i + 1];
        const float dx = p1.x - p0.x, dy = p1.y - p0.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        const float base_angle = q.drawing_angle && (dx != 0.0f || dy != 0.0f) ? std::atan2(dy, dx) : q.angle;
        auto one = [&](float x, float y, float pressure) {
            float ox = 0.0f, oy = 0.0f;
            offsets(ox, oy);
            place(x, y, pressure, rotation(base_angle), ox, oy);
        };
        if (i == 0 && (len <= kEps || q.stroke_start)) one(p0.x, p0.y, p0.pressure);
        if (len > kEps) {
            const auto m = static_cast<std::uint32_t>(std::max(std::ceil(len / step), 1.0f));
            for (std::uint32_t j = 1; j <= m; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(m);
                one(p0.x + t * dx, p0.y + t * dy, p0.pressure + t * (p1.pressure - p0.pressure));
            }
        }
    }
}

}  // namespace

void render_stroke(const Canvas& cv, std::span<const PressurePoint> points, const StrokeRequest& q) {
    if (points.empty()) return;
    const bool bristle = static_cast<BrushStyle>(q.style) == BrushStyle::Bristle;
    if (bristle && !(q.wetness_deposit > 0.0f) && !(q.pickup_rate > 0.0f)) {
        bristle_path(cv, points, q);
    } else if (is_wet_style(q.style) || q.wetness_deposit > 0.0f) {
        wet_path(cv, points, q);
    } else {
        dab_path(cv, points, q);
    }
}

}  // namespace mesk::brush_engine
