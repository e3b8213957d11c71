/*
 * Draws the basic marks: a tapered line, a rotated ellipse, a square and a fan of bristles. The
 * ellipse and the square scan a clamped pixel box, turn distance from the centre into a falloff,
 * scale it by selection, opacity and colour alpha, and hand one byte to write(), which paints or
 * erases. The line is a row of round dabs, and the bristle dab is a set of such lines, so both
 * leave pixel access to stamp_round_dab. No state is kept between calls.
 */
#include "mesk/brush_engine/primitives.hpp"

#include <algorithm>
#include <cmath>

#include "mesk/brush_engine/dab.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::brush_engine {
namespace {

// Turns a coordinate into a valid pixel index: with n = 100, -3 gives 0 and 250 gives 99. n must
// be at least 1, since the unsigned n - 1 would wrap for 0. A box wholly off the canvas collapses
// onto an edge row or column, so callers must still test each pixel's distance.
std::uint32_t lo_clamp(float v, std::uint32_t n) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(saturating_cast<std::int64_t>(v), 0, n - 1));
}

// The selection factor of the models: a pixel beyond the mask, or with byte
// 0, is blocked (0).
std::uint8_t selection_at(const Canvas& c, std::size_t i) {
    if (!c.selection) return 255;
    return i < c.selection->size() ? (*c.selection)[i] : 0;
}

void write(const Canvas& cv, std::size_t i, std::uint32_t color, std::uint8_t a, bool erase) {
    std::uint8_t* p = cv.pixels.data() + i * 4;
    if (erase)
        erase_write(p, a);
    else
        paint_write(p, color, a);
}

}  // namespace

// Bends a mark's own edge `base` by the brush hardness along two straight pieces that meet at
// kModelHardness: hardness 0 gives 0, kModelHardness gives `base` itself, and 1 gives 1. A NaN
// hardness leaves `base` as it is.
float edge_hardness(float base, float hardness) {
    const float b = std::isnan(base) ? 0.0f : std::clamp(base, 0.0f, 1.0f);
    if (std::isnan(hardness)) return b;
    const float h = std::clamp(hardness, 0.0f, 1.0f);
    if (h <= kModelHardness) return b * h / kModelHardness;
    return b + (1.0f - b) * (h - kModelHardness) / (1.0f - kModelHardness);
}

void stamp_tapered_line(const Canvas& cv, float x0, float y0, float x1, float y1, float w0, float w1,
                        std::uint32_t color, float opacity, bool erase, float hardness) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Written as a negated test so that a NaN length returns too.
    if (!(len >= 0.001f)) return;
    // std::min would return a NaN first argument, so a NaN w0 is replaced by w1 here.
    const float wmin = std::max(std::isnan(w0) ? w1 : std::min(w0, w1), 0.5f);
    // Dabs sit about 0.35 of the thinner width apart: length 10 and width 2 give 10 / 0.7, so 14
    // steps. The cap of 64 spreads the dabs of a long line wider.
    const auto n = static_cast<std::uint32_t>(std::clamp(len / (0.35f * wmin), 1.0f, 64.0f));
    if (!cv.usable()) return;
    for (std::uint32_t i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float w = (1.0f - t) * w0 + t * w1;
        // Width stops shrinking at 0.4, so a thinner end fades instead: at w = 0.35 with wmin =
        // 0.5 the opacity factor is 0.7 * 0.4 + 0.6 = 0.88.
        stamp_round_dab(cv, x0 + t * dx, y0 + t * dy, std::max(w, 0.4f), hardness, color,
                        opacity * (std::min(w / wmin, 1.0f) * 0.4f + 0.6f), erase);
    }
}

void stamp_ellipse_dab(const Canvas& cv, float x, float y, float size, float hardness, float angle,
                       float roundness, std::uint32_t color, float opacity, bool erase) {
    if (!cv.usable()) return;
    const float r = std::max(size / 2.0f, 0.5f);
    const float rr = std::max(std::clamp(roundness, 0.01f, 1.0f) * r, 0.001f);
    const float c = std::cos(angle), s = std::sin(angle);
    // The long radius bounds both axes, which holds the ellipse at any angle because rr is not
    // larger than r.
    const std::uint32_t bx0 = lo_clamp(std::floor(x - r), cv.width), bx1 = lo_clamp(std::ceil(x + r), cv.width);
    const std::uint32_t by0 = lo_clamp(std::floor(y - r), cv.height), by1 = lo_clamp(std::ceil(y + r), cv.height);
    const float big = r * r, hard = (hardness * r) * (hardness * r);
    const float a_col = alpha_of(color) / 255.0f;
    for (std::uint32_t py = by0; py <= by1; ++py)
        for (std::uint32_t px = bx0; px <= bx1; ++px) {
            const float fx = static_cast<float>(px) - x, fy = static_cast<float>(py) - y;
            const float u = (fx * c + fy * s) / r, v = (fy * c - fx * s) / rr;
            const float q = u * u + v * v;
            if (q > 1.0f) continue;
            const std::size_t i = static_cast<std::size_t>(py) * cv.width + px;
            const std::uint8_t m = selection_at(cv, i);
            if (m == 0) continue;
            // The fade is linear in squared distance. With r = 10 and hardness 0.5, hard is 25 and
            // big is 100, so q = 0.49 gives 1 - 24 / 75 = 0.68.
            const float f = q * big <= hard ? 1.0f : std::clamp(1.0f - (q * big - hard) / (big - hard + 1e-6f), 0.0f, 1.0f);
            write(cv, i, color, clamp_byte(m / 255.0f * f * opacity * a_col * 255.0f), erase);
        }
}

void render_square_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                       float opacity, float hardness, bool erase) {
    if (!cv.usable() || !(pressure > 0.0f)) return;
    const float r = std::max(size * pressure * 0.5f, 0.5f), hr = hardness * r;
    const std::uint32_t bx0 = lo_clamp(std::floor(x - r), cv.width), bx1 = lo_clamp(std::ceil(x + r), cv.width);
    const std::uint32_t by0 = lo_clamp(std::floor(y - r), cv.height), by1 = lo_clamp(std::ceil(y + r), cv.height);
    const float a_col = alpha_of(color) / 255.0f;
    for (std::uint32_t py = by0; py <= by1; ++py)
        for (std::uint32_t px = bx0; px <= bx1; ++px) {
            // The larger of the two axis distances makes the outline and the fade square.
            const float d = std::max(std::fabs(static_cast<float>(px) - x), std::fabs(static_cast<float>(py) - y));
            if (d > r) continue;
            const std::size_t i = static_cast<std::size_t>(py) * cv.width + px;
            const std::uint8_t m = selection_at(cv, i);
            if (m == 0) continue;
            const float f = d <= hr ? 1.0f : std::clamp(1.0f - (d - hr) / (r - hr + 1e-6f), 0.0f, 1.0f);
            write(cv, i, color, clamp_byte(m / 255.0f * f * opacity * pressure * a_col * 255.0f), erase);
        }
}

void render_bristle_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                        float opacity, float angle, bool erase, float hardness) {
    const float s = size * pressure;
    if (!(s >= 0.5f)) return;
    // A span of 20 gives 8 bristles, each starting 1.05 wide; small and large dabs stay within 4
    // and 18.
    const int k = static_cast<int>(std::clamp(std::round(s / 2.5f), 4.0f, 18.0f));
    const float w = std::max(s / static_cast<float>(k) * 0.42f, 0.4f);
    const float c = std::cos(angle), n = std::sin(angle);
    for (int i = 0; i < k; ++i) {
        // Spreads the bristles evenly across 0.88 of the span, centred on the dab: for 8 bristles
        // over 20 the first lies at -7.7.
        const float t = ((static_cast<float>(i) + 0.5f) / static_cast<float>(k) - 0.5f) * s * 0.88f;
        const float sx = x - n * t - 0.28f * s * c, sy = y + c * t - 0.28f * s * n;
        stamp_tapered_line(cv, sx, sy, sx + 0.56f * s * c, sy + 0.56f * s * n, w, 0.35f, color,
                           opacity * pressure * (0.55f + 0.12f * static_cast<float>(i % 3)), erase,
                           edge_hardness(0.9f, hardness));
    }
}

}  // namespace mesk::brush_engine
