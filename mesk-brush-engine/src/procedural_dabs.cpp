/*
 * Builds the patterned dabs in two ways. Grain and crayon visit pixels themselves and weigh each
 * by noise seeded from the dab's centre, so the same centre repeats the same pattern; the others
 * stack round dabs, tapered lines or a grain dab from the shared primitives. Pressure scales both
 * the size and the strength of a mark. Charcoal also draws from the thread's random generator, and
 * the sketch dab reads and updates a list of points owned by the caller, so its calls must follow
 * the order of the stroke.
 */
#include "mesk/brush_engine/procedural_dabs.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "mesk/brush_engine/primitives.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::brush_engine {

namespace {

// Pixel bounds with both ends included.
struct Box {
    std::int64_t x0, x1, y0, y1;
};

// A box wholly outside the canvas is pulled onto its edge rather than left empty, so the caller
// has to reject pixels by distance.
Box clamped_box(float x, float y, float r, std::uint32_t w, std::uint32_t h) {
    auto c = [](float v, std::uint32_t n) {
        return std::clamp<std::int64_t>(saturating_cast<std::int64_t>(v), 0, static_cast<std::int64_t>(n) - 1);
    };
    return {c(std::floor(x - r), w), c(std::ceil(x + r), w), c(std::floor(y - r), h), c(std::ceil(y + r), h)};
}

// A pixel past the end of a short mask counts as fully selected here, the reverse of blocked().
// The grain dab uses this function alone, while the crayon dab asks blocked() first.
std::uint8_t selection_byte(const Canvas& cv, std::size_t idx) {
    if (!cv.selection) return 255;
    return idx < cv.selection->size() ? (*cv.selection)[idx] : 255;
}

// The selection blocks: a zero byte or an index beyond the mask skips the pixel.
bool blocked(const Canvas& cv, std::size_t idx) {
    return cv.selection && (idx >= cv.selection->size() || (*cv.selection)[idx] == 0);
}

void write(std::uint8_t* p, std::uint32_t color, std::uint8_t a, bool erase) {
    if (erase) erase_write(p, a);
    else paint_write(p, color, a);
}

}  // namespace

std::uint32_t position_hash(float x, float y) {
    return (std::bit_cast<std::uint32_t>(x) * 73856093u) ^ (std::bit_cast<std::uint32_t>(y) * 19349663u);
}

void stamp_grain_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase, float grain_scale, bool textured) {
    if (!cv.usable()) return;
    const float r = size * pressure * 0.5f;
    if (!(r >= 0.5f)) return;
    const std::int64_t W = cv.width, H = cv.height;
    // Each bound is limited on one side only, so a dab wholly off the canvas gets an end before
    // its start and the loops do not run.
    const std::int64_t x0 = std::max<std::int64_t>(saturating_cast<std::int64_t>(std::floor(x - r)), 0);
    const std::int64_t x1 = std::min<std::int64_t>(saturating_cast<std::int64_t>(std::ceil(x + r)), W - 1);
    const std::int64_t y0 = std::max<std::int64_t>(saturating_cast<std::int64_t>(std::floor(y - r)), 0);
    const std::int64_t y1 = std::min<std::int64_t>(saturating_cast<std::int64_t>(std::ceil(y + r)), H - 1);
    // Threshold below which grain thins out. A finer scale lowers it: scale 1 gives 0.48 and scale
    // 2 gives 0.24. It stays above zero, which the division by e below needs.
    const float e = std::clamp(0.72f - 0.24f * std::clamp(grain_scale, 0.2f, 2.0f), 0.12f, 0.68f);
    // Width of the soft rim as a share of the radius, held to at least 0.01 because it is a
    // divisor.
    const float f = 1.0f - std::min(std::max(hardness, 0.0f), 0.99f);
    const float k = pressure * opacity;
    const float ca = static_cast<float>(alpha_of(color)) / 255.0f;
    // Both noise seeds, and the wave phases made from them, depend on the centre alone, so drawing
    // is repeatable without a random generator.
    const std::uint32_t g = position_hash(x, y);
    const std::uint32_t g2 = g * 668265263u;
    const float gf = static_cast<float>(g) * 0.001f, g2f = static_cast<float>(g2) * 0.001f;
    // The texture's weave is as fine as the grain scale asks.
    const float weave = std::clamp(grain_scale, 0.2f, 3.0f);
    for (std::int64_t py = y0; py <= y1; ++py) {
        const float rowwave = std::cos(static_cast<float>(py) * 0.31f * weave + g2f);
        const std::uint32_t rowterm = (g2 + static_cast<std::uint32_t>(py)) * 159u;
        for (std::int64_t px = x0; px <= x1; ++px) {
            const float dx = static_cast<float>(px) - x, dy = static_cast<float>(py) - y;
            const float d = std::sqrt(dx * dx + dy * dy) / r;
            if (d > 1.0f) continue;
            float grain;
            if (textured) {
                // The product of a column wave and a row wave gives a woven pattern between 0.55
                // and 1. It can fall under e only when the grain scale is below about 0.71.
                grain = std::abs(std::sin(static_cast<float>(px) * 0.42f * weave + gf) * rowwave) * 0.45f + 0.55f;
            } else {
                // Keeps the low ten bits of the mixed row and column terms, giving 1024 grain
                // levels from 0 to 1.
                const std::uint32_t v = (rowterm ^ ((g + static_cast<std::uint32_t>(px)) * 93u)) & 1023u;
                grain = static_cast<float>(v) / 1023.0f;
            }
            // With e = 0.48, grain 0.24 lies on the lower ramp and gives 0.5, while grain 0.8
            // gives 0.8 * 0.45 + 0.55 = 0.91.
            const float coverage = grain < e ? std::clamp(grain / e, 0.0f, 1.0f) : grain * 0.45f + 0.55f;
            const float falloff = d <= hardness ? 1.0f : std::clamp((1.0f - d) / f, 0.0f, 1.0f);
            const auto idx = static_cast<std::size_t>(py * W + px);
            const float m = static_cast<float>(selection_byte(cv, idx)) / 255.0f;
            const float o = falloff * k * m * coverage * ca;
            std::uint8_t* p = cv.pixels.data() + idx * 4;
            // Erasing scales the stored alpha by the unrounded share, whereas painting first turns
            // the share into a byte.
            if (erase) p[3] = clamp_byte((1.0f - o) * static_cast<float>(p[3]));
            else paint_write(p, color, clamp_byte(o * 255.0f));
        }
    }
}

// With a base of 0, edge_hardness stays 0 up to kModelHardness, so the edge begins to harden only
// beyond it. Each dab carries a tenth of the opacity and strokes build up by overlap.
void render_airbrush_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                         float opacity, float hardness, bool erase) {
    stamp_round_dab(cv, x, y, size * pressure, edge_hardness(0.0f, hardness), color,
                    at_least_one_level(pressure * opacity * 0.1f, color), erase);
}

// Stacks three dabs from wide and faint to small and strong; at full pressure and opacity they get
// 0.1575, 0.2925 and 0.405. The order matters when painting, because the opaque white core has to
// land on top of the coloured layers.
void render_glow_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase) {
    const float s = size * pressure, k = pressure * opacity * 0.45f;
    stamp_round_dab(cv, x, y, s, edge_hardness(0.0f, hardness), color, 0.35f * k, erase);
    stamp_round_dab(cv, x, y, 0.65f * s, edge_hardness(0.25f, hardness), color, 0.65f * k, erase);
    stamp_round_dab(cv, x, y, 0.25f * s, edge_hardness(0.85f, hardness), erase ? color : 0xFFFFFFFFu, 0.9f * k, erase);
}

// Four overlapping puffs placed in proportion to the size: at s = 100 their centres lie 28 and 8
// left, then 18 and 34 right. Each is faint, so the middle, where they overlap, comes out denser.
void render_clouds_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                       float opacity, float hardness, bool erase) {
    const float s = size * pressure;
    if (!(s >= 0.5f)) return;
    const float h = edge_hardness(0.18f, hardness), o = pressure * opacity * 0.24f;
    stamp_round_dab(cv, x - 0.28f * s, y + 0.08f * s, 0.58f * s, h, color, o, erase);
    stamp_round_dab(cv, x - 0.08f * s, y - 0.12f * s, 0.72f * s, h, color, o, erase);
    stamp_round_dab(cv, x + 0.18f * s, y - 0.08f * s, 0.64f * s, h, color, o, erase);
    stamp_round_dab(cv, x + 0.34f * s, y + 0.10f * s, 0.48f * s, h, color, o, erase);
}

void render_wood_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase) {
    const float s = size * pressure;
    if (!(s >= 0.5f)) return;
    const float w0 = std::max(0.035f * s, 0.45f), w1 = std::max(0.02f * s, 0.3f);
    for (int k = -3; k <= 3; ++k) {
        const float kf = static_cast<float>(k);
        // Opposite shifts at the two ends tilt each line by up to 0.05 of the size. The tilt comes
        // from y and the line's index, so dabs at different heights get a different grain.
        const float yc = y + 0.09f * kf * s, t = std::sin(kf + 0.07f * y) * 0.05f * s;
        // The strength steps through 0.45, 0.6, 0.75 and back to 0.45 from the middle line
        // outwards.
        const float o = (static_cast<float>(std::abs(k) % 3) * 0.15f + 0.45f) * pressure * opacity;
        stamp_tapered_line(cv, x - 0.72f * s, yc + t, x + 0.72f * s, yc - t, w0, w1, color, o, erase,
                           edge_hardness(0.9f, hardness));
    }
}

void render_hatch_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                      float opacity, float hardness, bool erase) {
    if (!cv.usable()) return;
    const float r = size * pressure * 0.5f, step = size * pressure / 5.0f;
    // The diagonal of the dab's square in whole steps, so stamps fall roughly a pixel apart: r =
    // 10 gives 28. The floor of 1 keeps the division for t valid.
    const std::int64_t n = saturating_cast<std::int64_t>(std::max(2.0f * std::numbers::sqrt2_v<float> * r, 1.0f));
    for (int k = 0; k < 5; ++k) {
        const float o = (static_cast<float>(k) - 2.5f) * step;
        // The lines run along (1, 1) and are shifted by (o, -o), at right angles to that.
        const float ax = x - r + o, ay = y - r - o, bx = x + r + o, by = y + r - o;
        for (std::int64_t i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            const float px = ax + (bx - ax) * t, py = ay + (by - ay) * t;
            // Clips the lines to a circle; with zero or negative pressure r is not positive and
            // nothing is stamped.
            if (std::hypot(px - x, py - y) < r) stamp_round_dab(cv, px, py, 1.0f, hardness, color, pressure * opacity, erase);
        }
    }
}

void render_crayon_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                       float opacity, float hardness, bool erase) {
    if (!cv.usable()) return;
    const float r = std::max(size * pressure * 0.5f, 0.5f);
    const float rr = r * r, h = (r * hardness) * (r * hardness);
    // Lighter pressure raises the threshold under which the wax thins out: 0.08 at full pressure,
    // 0.17 at half.
    const float l = (1.0f - pressure) * 0.18f + 0.08f;
    const std::uint32_t g = position_hash(x, y);
    const float ca = static_cast<float>(alpha_of(color)) / 255.0f;
    const Box b = clamped_box(x, y, r, cv.width, cv.height);
    for (std::int64_t py = b.y0; py <= b.y1; ++py) {
        const std::uint32_t rowterm = (g * 815u + static_cast<std::uint32_t>(py)) * 159u;
        for (std::int64_t px = b.x0; px <= b.x1; ++px) {
            const float dx = static_cast<float>(px) - x, dy = static_cast<float>(py) - y;
            const float q = dx * dx + dy * dy;
            if (q > rr) continue;
            const auto idx = static_cast<std::size_t>(py * cv.width + px);
            // Must come before selection_byte, which would count a pixel past the end of the mask
            // as selected.
            if (blocked(cv, idx)) continue;
            const float falloff = q <= h ? 1.0f : std::clamp(1.0f - (q - h) / (rr - h + 1e-6f), 0.0f, 1.0f);
            const float kk =
                static_cast<float>((rowterm ^ ((g + static_cast<std::uint32_t>(px)) * 93u)) & 1023u) / 1023.0f;
            // At half pressure, noise 0.085 gives 0.085 / 0.17 = 0.5 coverage; noise at or above
            // the threshold starts from 0.35 and rises to 1.
            const float coverage = kk < l ? std::clamp(kk / l, 0.0f, 1.0f) : kk * 0.65f + 0.35f;
            const float m = static_cast<float>(selection_byte(cv, idx)) / 255.0f;
            write(cv.pixels.data() + idx * 4, color, clamp_byte(m * falloff * opacity * pressure * ca * coverage * 255.0f),
                  erase);
        }
    }
}

void render_charcoal_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                         float opacity, float hardness, bool erase) {
    const float s = size * pressure;
    if (!(s >= 0.5f)) return;
    stamp_grain_dab(cv, x, y, size, pressure, color, 0.72f * opacity, hardness, erase, 0.65f * hardness + 0.75f,
                    false);
    // Loose specks over the grain body, one per 10 units of size: s = 50 gives 5.
    const int n = static_cast<int>(std::min(std::max(std::round(s / 10.0f), 2.0f), 8.0f));
    auto& rng = mesk::rng::thread_rng();
    for (int i = 0; i < n; ++i) {
        // Separate initialisers fix the order of the three draws; as arguments of one call their
        // order would be unspecified.
        const float u1 = rng.next_f32(), u2 = rng.next_f32(), u3 = rng.next_f32();
        // The square root spreads specks evenly over the disc's area; without it they would crowd
        // the centre.
        const float a = 2.0f * std::numbers::pi_v<float> * u2, dist = 0.5f * s * std::sqrt(u1);
        stamp_round_dab(cv, x + dist * std::cos(a), y + dist * std::sin(a), (2.0f * u3 + 1.0f) * std::max(s / 20.0f, 1.0f),
                        hardness, color, pressure * opacity * 0.22f, erase);
    }
}

// Lays a grain dab, then joins it to the previous point with three parallel lines. A dab too small
// to draw returns before its point is recorded, so the next line starts from the last point that
// was kept.
void render_sketch_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                       float opacity, float hardness, bool erase, SketchContext& context) {
    const float s = size * pressure;
    if (!(s >= 0.5f)) return;
    const bool has_prev = !context.empty();
    // Copied before the push below, which makes the current point the last one.
    const std::array<float, 2> prev = has_prev ? context.back() : std::array<float, 2>{0.0f, 0.0f};
    context.push_back({x, y});
    while (context.size() > 2) context.erase(context.begin());
    // Pressure is already part of s and of the opacity, so 1 is passed to keep it from counting
    // twice.
    stamp_grain_dab(cv, x, y, std::max(s, 1.0f), 1.0f, color, pressure * opacity * 0.45f, hardness, erase, 0.7f,
                    false);
    if (!has_prev) return;
    const float dx = x - prev[0], dy = y - prev[1];
    const float d = std::hypot(dx, dy);
    // A repeated point has no direction, and dividing by d would fail.
    if (!(d > 1.1920929e-7f)) return;
    const float nx = -dy / d, ny = dx / d;
    for (int k = -1; k <= 1; ++k) {
        const float o = 0.12f * static_cast<float>(k) * s;
        // The lines lie 0.12 of the size apart, with strengths 0.24, 0.32 and 0.40 from one side
        // to the other.
        stamp_tapered_line(cv, prev[0] + o * nx, prev[1] + o * ny, x + o * nx, y + o * ny, std::max(0.12f * s, 0.45f),
                           std::max(0.08f * s, 0.35f), color, (static_cast<float>(k + 1) * 0.08f + 0.24f) * pressure * opacity,
                           erase, edge_hardness(0.9f, hardness));
    }
}

}  // namespace mesk::brush_engine
