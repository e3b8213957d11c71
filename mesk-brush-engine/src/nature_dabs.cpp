/*
 * Paints dirt, leaves, grass, trees, rocks, stars and watercolour by breaking a dab into many
 * small round, elliptical or tapered-line stamps. Size times pressure sets the scale. The star
 * takes its variation from a hash of its position; the others use the calling thread's random
 * generator. Those go on drawing numbers when the canvas is unusable and skip only the stamping,
 * so the generator advances as it would for a visible dab.
 */
#include "mesk/brush_engine/nature_dabs.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/color_mix.hpp"
#include "mesk/brush_engine/dab.hpp"
#include "mesk/brush_engine/primitives.hpp"
#include "mesk/brush_engine/procedural_dabs.hpp"
#include "mesk/brush_engine/tip_mask.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::brush_engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float u() { return mesk::rng::thread_rng().next_f32(); }

// Uniform in [a, b); redrawn when rounding lands on b.
float u(float a, float b) {
    if (!(b > a)) return a;
    for (;;) {
        const float v = a + (b - a) * u();
        if (v < b) return v;
    }
}

// Uniform on [a, b].
float ui(float a, float b) {
    if (!(b > a)) return a;
    // Dividing 53 random bits by 2^53 - 1 lets the fraction reach exactly 1, so b itself can come
    // out. The min catches a sum that rounds past b.
    const double f = static_cast<double>(mesk::rng::thread_rng().next_u64() >> 11) / 9007199254740991.0;
    return std::min(a + (b - a) * static_cast<float>(f), b);
}

int irand(int a, int b) { return static_cast<int>(mesk::rng::thread_rng().range_i64(a, b)); }

std::uint32_t mark_color(std::uint32_t color, bool variant, float amount) {
    return variant ? jitter_color(color, amount) : color;
}

std::uint8_t trunc_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// Red sits in the lowest byte and alpha in the highest: 1, 2, 3, 4 packs to 0x04030201.
std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16) |
           (static_cast<std::uint32_t>(a) << 24);
}

float frac16(std::uint32_t h) { return static_cast<float>(h & 65535u) / 65536.0f; }

// Works backwards: each output pixel is turned about n / 2 to find its source point, then blended
// from the four source pixels around it. src must hold n * n bytes. Pixels whose source falls
// outside stay 0.
TipMask rotate_mask(const TipMask& src, std::uint32_t n, float angle) {
    TipMask out(src.size(), 0);
    if (n < 2) return out;
    const float c = static_cast<float>(n) / 2.0f, ca = std::cos(angle), sa = std::sin(angle);
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t k = 0; k < n; ++k) {
            const float fk = static_cast<float>(k) - c, fi = static_cast<float>(i) - c;
            const float sx = ca * fk + sa * fi + c, sy = ca * fi - sa * fk + c;
            const float fx0 = std::floor(sx), fy0 = std::floor(sy);
            // The n - 2 limit keeps the x0 + 1 and y0 + 1 reads inside the mask, and the negated
            // test also skips NaN. The early return for n < 2 stops the unsigned n - 2 from
            // wrapping.
            if (!(fx0 >= 0.0f && fy0 >= 0.0f && fx0 <= static_cast<float>(n - 2) && fy0 <= static_cast<float>(n - 2)))
                continue;
            const auto x0 = static_cast<std::size_t>(fx0), y0 = static_cast<std::size_t>(fy0);
            const float tx = sx - fx0, ty = sy - fy0;
            auto at = [&](std::size_t yy, std::size_t xx) { return static_cast<float>(src[yy * n + xx]); };
            const float v = at(y0, x0) * (1 - tx) * (1 - ty) + at(y0, x0 + 1) * tx * (1 - ty) +
                            at(y0 + 1, x0) * (1 - tx) * ty + at(y0 + 1, x0 + 1) * tx * ty;
            out[static_cast<std::size_t>(i) * n + k] = clamp_byte(v);
        }
    }
    return out;
}

}  // namespace

// Gives hue in degrees, with saturation and lightness from 0 to 1. For (255, 0, 128) red is
// largest and green is below blue, so h is -0.502 + 6 = 5.498, or about 329.9 degrees.
Hsl rgb_to_hsl(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) {
    const float r = r8 / 255.0f, g = g8 / 255.0f, b = b8 / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl o;
    o.l = (mx + mn) / 2.0f;
    const float d = mx - mn;
    // Greys leave with only lightness set, which keeps a zero d out of the divisions below.
    if (d <= 0.0f) return o;
    o.s = o.l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
    float h;
    if (mx == r) h = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (mx == g) h = (b - r) / d + 2.0f;
    else h = (r - g) / d + 4.0f;
    o.h = h * 60.0f;
    return o;
}

// Expects a hue within 0 to 360, because channel wraps t by one turn only. Hue 120 with s = 1 and
// l = 0.5 gives q = 1 and p = 0; green gets q, red and blue get p, so the result is pure green.
std::uint32_t hsl_to_rgb(const Hsl& c, std::uint8_t alpha) {
    if (c.s <= 0.0f) {
        const std::uint8_t v = clamp_byte(c.l * 255.0f);
        return rgba(v, v, v, alpha);
    }
    const float q = c.l < 0.5f ? c.l * (1.0f + c.s) : c.l + c.s - c.l * c.s;
    const float p = 2.0f * c.l - q;
    const float h = c.h / 360.0f;
    auto channel = [&](float t) {
        if (t < 0.0f) t += 1.0f;
        if (t > 1.0f) t -= 1.0f;
        if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
        if (t < 0.5f) return q;
        if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
        return p;
    };
    return rgba(clamp_byte(channel(h + 1.0f / 3.0f) * 255.0f), clamp_byte(channel(h) * 255.0f),
                clamp_byte(channel(h - 1.0f / 3.0f) * 255.0f), alpha);
}

// Lays short, nearly level streaks, then tiny specks over them. With s = 20 and d = 1 that is 24
// streaks and 12 specks; the caps of 48 and 20 bound the work for large brushes. Higher density
// gives more but shorter streaks.
void render_dirt_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase, bool variant, float amount, float density) {
    const float s = std::max(size * pressure, 2.0f), k = opacity * pressure, d = std::clamp(density, 0.2f, 3.0f);
    const bool draw = cv.usable();
    const int streaks = static_cast<int>(std::min(std::max(std::round(1.2f * s * d), 3.0f), 48.0f));
    for (int i = 0; i < streaks; ++i) {
        const float yc = y + (u() - 0.5f) * 0.75f * s, xc = x + (u() - 0.5f) * 0.2f * s;
        const float len = u(0.2f, 0.7f) * s / std::sqrt(d);
        const float dy = u(-0.08f * s, 0.08f * s);
        const std::uint32_t c = mark_color(color, variant, amount);
        // The inner max keeps the upper bound above 0.35, so the range is not empty on small
        // brushes.
        const float w = std::max(u(0.35f, std::max(0.07f * s, 0.36f)), 0.3f);
        // Random values go into named variables before the call, since C++ leaves the order of
        // evaluating function arguments open and the sequence could then differ between compilers.
        const float o = u(0.35f, 0.9f) * k;
        if (draw)
            stamp_tapered_line(cv, xc - len / 2, yc, xc + len / 2, yc + dy, w, 0.6f * w, c, o, erase,
                               edge_hardness(0.9f, hardness));
    }
    const int specks = static_cast<int>(std::min(std::max(std::round(0.6f * s * d), 2.0f), 20.0f));
    for (int i = 0; i < specks; ++i) {
        const float px = x + (u() - 0.5f) * s, py = y + (u() - 0.5f) * 0.6f * s;
        const std::uint32_t c = mark_color(color, variant, amount);
        const float dia = u(0.3f, 0.9f), o = u(0.2f, 0.5f) * k;
        if (draw) stamp_round_dab(cv, px, py, dia, edge_hardness(0.5f, hardness), c, o, erase);
    }
}

// Spreads leaves around the dab centre, each made of cross strokes for the fill, two side
// outlines, a midrib and a stem. Pressure changes the size here but not the opacity.
void render_leaf_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase, bool variant, float amount, float density) {
    const float s = std::max(size * pressure, 2.0f), d = std::clamp(density, 0.2f, 3.0f), f = 0.9f * opacity;
    const bool draw = cv.usable();
    const int c = irand(3, 6);
    const int n = static_cast<int>(std::round(static_cast<float>(c) * d));
    // Dividing by at least 2 sets two leaves on opposite sides, before the random offset is added.
    const float q = n >= 3 ? static_cast<float>(n) : 2.0f;
    for (int j = 0; j < std::max(n, 1); ++j) {
        const float a = static_cast<float>(j) / q * 2.0f * kPi + u(-0.5f, 0.5f);
        const float b = u(0.15f, 0.4f) * s;
        const float cx = x + b * std::cos(a), cy = y + 0.7f * b * std::sin(a);
        const float len = u(0.22f, 0.42f) * s;
        const float tilt = u(-0.4f, 0.4f);
        const std::uint32_t col = mark_color(color, variant, amount);
        if (!draw) continue;
        const float th = a + tilt + kPi / 2.0f;
        // (ax, ay) runs along the leaf and (nx, ny) across it. Because th includes a quarter turn,
        // the long axis points back towards the dab centre, so the stem at positive uu faces
        // inward and the tip outward.
        const float ax = -std::sin(th), ay = std::cos(th), nx = std::cos(th), ny = std::sin(th);
        auto P = [&](float uu, float vv) { return std::array<float, 2>{cx + uu * ax + vv * nx, cy + uu * ay + vv * ny}; };
        auto line = [&](std::array<float, 2> p0, std::array<float, 2> p1, float w0, float w1, float o) {
            stamp_tapered_line(cv, p0[0], p0[1], p1[0], p1[1], w0, w1, col, o, erase, edge_hardness(0.9f, hardness));
        };
        // Half-widths follow a sine: i = 7 is widest at 0.42 * len, while i = 0 and i = 14 come
        // out near zero and are skipped, leaving 13 strokes.
        for (int i = 0; i <= 14; ++i) {
            const float t = static_cast<float>(i) / 14.0f;
            const float hw = std::sin(t * kPi) * 0.42f * len;
            if (!(hw >= 0.03f * len)) continue;
            const float uu = t * 1.1f * len - 0.55f * len;
            line(P(uu, -hw), P(uu, hw), 0.45f * hw, 0.27f * hw, 0.65f * f);
        }
        // w1 and w2 split the step from wb to wa into thirds, so the outline pieces meet at equal
        // widths: 0.015, 0.033, 0.052 and 0.07 of len.
        const float wb = 0.015f * len, wa = 0.07f * len, w1 = (2 * wb + wa) / 3, w2 = (wb + 2 * wa) / 3;
        for (float side : {-1.0f, 1.0f}) {
            line(P(-0.55f * len, 0), P(-0.1f * len, side * 0.4f * len), wb, w1, 0.9f * f);
            line(P(-0.1f * len, side * 0.4f * len), P(0.2f * len, side * 0.2f * len), w1, w2, 0.9f * f);
            line(P(0.2f * len, side * 0.2f * len), P(0.55f * len, 0), w2, wa, 0.9f * f);
        }
        line(P(-0.55f * len, 0), P(0.55f * len, 0), wb, 0.035f * len, 0.75f * f);
        line(P(0.55f * len, 0), P(0.78f * len, 0), 0.04f * len, 0.02f * len, 0.7f * f);
    }
}

// Draws each grass blade as a quadratic curve cut into short tapered pieces. a leans the blade up
// to 1 radian from straight up, and b bows it sideways. Lower density gives fewer but longer
// blades: the length factor is 2 at d = 0.2 and 1.2 at d = 1.
void render_meadow_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                       float opacity, float hardness, bool erase, bool variant, float amount, float density) {
    const float s = std::max(size * pressure, 2.0f), d = std::clamp(density, 0.2f, 3.0f), k = pressure * opacity;
    const bool draw = cv.usable();
    const int c = irand(6, 10);
    const int blades = std::max(static_cast<int>(std::round(static_cast<float>(c) * d)), 2);
    for (int bi = 0; bi < blades; ++bi) {
        const float a = ui(-1.0f, 1.0f), h = ui(0.35f, 1.15f), b = ui(-0.45f, 0.45f), o = ui(0.55f, 1.0f),
                    e = ui(-0.15f, 0.15f);
        const std::uint32_t col = mark_color(color, variant, amount);
        const float len = h * s * (0.2f / d + 1.0f);
        const float gx = std::cos(a - kPi / 2), gy = std::sin(a - kPi / 2);
        const float mx = std::sin(a - kPi / 2), my = -std::cos(a - kPi / 2);
        const float fx = x + e * s * gx, fy = y + e * s * gy;
        const float kx = fx + len / 2 * gx + b * len * mx, ky = fy + len / 2 * gy + b * len * my;
        const float tx = fx + len * gx, ty = fy + len * gy;
        const int m = static_cast<int>(std::clamp(2.5f * len, 10.0f, 40.0f));
        float px = fx, py = fy;
        for (int i = 1; i <= m; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(m);
            // Phase and strength are drawn afresh for each piece, so the wobble is uneven rather
            // than a smooth wave, and stays within 0.08 * len.
            const float phase = u(0.0f, kPi), amp = u(0.5f, 1.0f);
            const float wob = std::sin(phase + 4.0f * kPi * t) * 0.08f * len * amp;
            const float it = 1.0f - t;
            const float qx = it * it * fx + 2 * it * t * kx + t * t * tx + wob * mx;
            const float qy = it * it * fy + 2 * it * t * ky + t * t * ty + wob * my;
            // Width and opacity both fade towards the tip: at t = 1 g is 0.05, which brings the
            // opacity factor down to about 0.29.
            const float g = std::clamp(1.0f - 0.95f * t, 0.04f, 1.0f);
            const float w = std::max(0.05f * s * g, 0.25f);
            if (draw)
                stamp_tapered_line(cv, px, py, qx, qy, w, w / 2, col, (0.75f * g + 0.25f) * o * k, erase,
                                   edge_hardness(0.9f, hardness));
            px = qx;
            py = qy;
        }
    }
}

// Stacks round dabs into a leaning, tapering trunk, then adds branches that each end in a cluster
// of foliage. Erasing skips the colour shifts and uses four dabs in place of the leaf blobs.
// Pressure affects size only.
void render_tree_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase) {
    const float s = size * pressure;
    const bool draw = cv.usable();
    const auto R = static_cast<float>(color & 0xFF), G = static_cast<float>((color >> 8) & 0xFF),
               B = static_cast<float>((color >> 16) & 0xFF);
    const std::uint8_t A = alpha_of(color);
    // Keeps part of each channel and adds a warm base: (0, 128, 0) becomes (40, 71, 0).
    const float tr = std::min(0.6f * R + 40.0f, 255.0f), tg = std::min(0.4f * G + 20.0f, 255.0f),
                tb = std::min(0.3f * B, 255.0f);
    const std::uint32_t trunk = erase ? color : rgba(trunc_byte(tr), trunc_byte(tg), trunc_byte(tb), A);
    const float T = u(0.8f, 1.4f) * s;
    // l is the sideways shift of the trunk's top, so a point t of the way up is (x + l * t, y - t
    // * T). Branches use the same formula with c to start on the trunk.
    const float l = std::sin(u(-0.3f, 0.3f)) * T;
    const float hh = edge_hardness(0.8f, hardness);
    for (int i = 0; i < 5; ++i) {
        const float t0 = static_cast<float>(i) / 5.0f, t1 = static_cast<float>(i + 1) / 5.0f;
        const float ax = x + l * t0, ay = y - t0 * T, bx = x + l * t1, by = y - t1 * T;
        const float P = (0.22f - 0.06f * (t0 + t1)) * s;
        const float F = u(0.85f, 1.15f);
        const std::uint32_t shaded =
            erase ? color : rgba(trunc_byte(tr * F), trunc_byte(tg * F), trunc_byte(tb * F), A);
        for (int j = 0; j < 4; ++j) {
            const float t = static_cast<float>(j) / 3.0f;
            const float jx = u(-0.15f * P, 0.15f * P);
            if (draw) stamp_round_dab(cv, ax + (bx - ax) * t + jx, ay + (by - ay) * t, P, hh, shaded, opacity, erase);
        }
    }
    const int branches = irand(2, 4);
    for (int bi = 0; bi < branches; ++bi) {
        const float b = u(-kPi, kPi), q = u(0.3f, 0.8f), c = u(0.3f, 0.9f);
        const float sx = x + l * c, sy = y - c * T;
        const float ex = sx + std::cos(b) * q * s, ey = sy + std::sin(b) * q * s * 0.6f;
        const float th = u(0.04f, 0.1f);
        for (int j = 0; j < 4; ++j) {
            const float t = static_cast<float>(j) / 3.0f;
            if (draw)
                stamp_round_dab(cv, sx + (ex - sx) * t, sy + (ey - sy) * t, th * s * (1.0f - 0.6f * t),
                                edge_hardness(1.0f, hardness), trunk,
                                0.8f * opacity, erase);
        }
        const float r = q * s;
        if (erase) {
            for (int j = 0; j < 4; ++j) {
                const float ox = u(-0.3f * r, 0.3f * r), oy = u(-0.3f * r, 0.3f * r), dia = u(0.1f, 0.3f) * s;
                if (draw) stamp_round_dab(cv, ex + ox, ey + oy, dia, edge_hardness(0.4f, hardness), color, opacity, true);
            }
            continue;
        }
        const int blobs = irand(6, 12);
        for (int j = 0; j < blobs; ++j) {
            const float ox = u(-0.35f * r, 0.35f * r), oy = u(-0.3f * r, 0.3f * r);
            // v moves green alone, while w moves red and blue a little. Green also keeps the
            // largest share of the base colour, so foliage leans green: G = 128 gives about 72 to
            // 226. trunc_byte catches a blue below 0.
            const float v = u(-30.0f, 60.0f), w = u(-20.0f, 40.0f);
            const float red = 0.3f * w + u(0.4f, 0.8f) * R;
            const float green = std::max(v + u(0.8f, 1.3f) * G, 0.0f);
            const float blue = 0.1f * w + u(0.2f, 0.5f) * B;
            const float dia = u(0.08f, 0.28f) * s, hard = u(0.2f, 0.6f), o = u(0.6f, 1.0f) * opacity;
            if (draw)
                stamp_round_dab(cv, ex + ox, ey + oy, dia, edge_hardness(hard, hardness), rgba(trunc_byte(red), trunc_byte(green), trunc_byte(blue), A),
                                o, false);
        }
    }
}

// Scatters 3 to 6 flattened ellipses over a disc; s = 48 gives 4. A scale below 0.5, or NaN,
// returns before any random number is drawn.
void render_rock_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase) {
    const float s = size * pressure;
    if (!(s >= 0.5f)) return;
    const bool draw = cv.usable();
    const int n = static_cast<int>(std::min(std::max(std::round(s / 12.0f), 3.0f), 6.0f));
    const float hr = edge_hardness(0.8f, hardness);
    for (int i = 0; i < n; ++i) {
        // The square root spreads centres evenly over the disc's area; without it they would crowd
        // the middle.
        const float dist = std::sqrt(u()) * 0.5f * s, dir = u() * 2.0f * kPi;
        const float dia = ui(0.2f * s, 0.5f * s), rot = u(0.0f, 2.0f * kPi), round = u(0.45f, 0.78f);
        if (draw)
            stamp_ellipse_dab(cv, x + dist * std::cos(dir), y + dist * std::sin(dir), dia, hr, rot, round, color,
                              pressure * opacity * 0.8f, erase);
    }
}

// Places 2 to 6 stars in a spiral. Size, start angle and hue shifts come from the position hash,
// so equal arguments give the same layout. Returning early on an unusable canvas skips no thread
// random draws made by this function.
void render_star_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase, float angle, float roundness, float density) {
    if (!cv.usable()) return;
    const std::uint32_t H = position_hash(x, y);
    float v = size * pressure;
    // roundness also sets the size variation: 0.5 with a hash fraction of 0.75 scales v by 1.25.
    // Zero turns variation off.
    if (roundness > 0.0f) v *= std::clamp(1.0f + (frac16(H) - 0.5f) * 2.0f * roundness, 0.3f, 2.0f);
    BrushTip tip;
    tip.style = BrushStyle::Star;
    tip.size = v / 2.0f;
    tip.opacity = 1.0f;
    tip.hardness = hardness;
    tip.roundness = roundness > 0.0f ? roundness : 0.22f;
    tip.density = density > 0.0f ? density : 0.08f;
    TipMask mask = build_tip_mask(tip);
    if (std::abs(angle) > 1.1920929e-7f && !mask.empty()) {
        // The side length is recovered from the byte count, and rotation goes ahead only if n * n
        // matches exactly, because rotate_mask indexes by it.
        const auto n = static_cast<std::uint32_t>(std::lround(std::sqrt(static_cast<double>(mask.size()))));
        if (static_cast<std::size_t>(n) * n == mask.size()) mask = rotate_mask(mask, n, angle);
    }
    const int count = density > 0.0f ? static_cast<int>(std::clamp(density * 0.08f * v, 2.0f, 6.0f))
                                     : std::min(std::max(static_cast<int>(0.05f * v), 2), 4);
    const std::uint8_t A = alpha_of(color);
    const Hsl base = rgb_to_hsl(static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                                static_cast<std::uint8_t>(color >> 16));
    const float a0 = frac16(H) * 2.0f * kPi, K = 0.24f * v;
    const std::uint32_t q0 = H + 31337u;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t qi = q0 + static_cast<std::uint32_t>(i) * 668265263u;
        const float li = roundness > 0.0f ? std::clamp(1.0f + (frac16(qi) - 0.5f) * 2.0f * roundness, 0.3f, 2.0f) : 1.0f;
        const float ai = static_cast<float>(i) * 2.3999631f + a0;
        std::uint32_t c = color;
        if (A != 0) {
            Hsl h = base;
            // Shifts the hue by up to 15 degrees either way. fmod keeps the sign, so -5 needs the
            // added 360 to become 355, within the range hsl_to_rgb expects.
            h.h = std::fmod(h.h + (static_cast<float>((qi - 31098u) & 255u) / 255.0f - 0.5f) * 30.0f, 360.0f);
            if (h.h < 0.0f) h.h += 360.0f;
            c = hsl_to_rgb(h, A);
        }
        // Subtracting half the star's size keeps it inside v / 2, and the square root spaces the
        // stars by area. With v = 100, li = 1 and four stars, centres lie about 13.4 to 35.5 out,
        // so the furthest edge reaches about 47.5.
        const float ri = std::max(v / 2.0f - li * K / 2.0f, 0.0f) *
                         std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(count));
        stamp_round_dab(cv, x + ri * std::cos(ai), y + ri * std::sin(ai), li * K, hardness, c,
                        pressure * opacity * 0.9f, erase, mask.empty() ? nullptr : &mask);
    }
}

// Builds a wash from one full-size stamp, smaller stamps around its rim, fine specks that may land
// outside it and sometimes a wide, soft bloom. They share the colour c and base strength k.
// Pressure scales both size and strength.
void render_watercolor_dab(const Canvas& cv, float x, float y, float size, float pressure, std::uint32_t color,
                           float opacity, float hardness, bool erase, float density) {
    const float s = size * pressure;
    if (!(s >= 0.5f)) return;
    const bool draw = cv.usable();
    std::uint32_t c = color;
    if (draw) {
        // Blends the colour already on the canvas at the centre with the brush colour, then
        // restores the brush's own alpha byte. With no sample, the brush colour is used as it is.
        if (auto under = sample_canvas_color(cv.pixels, cv.width, cv.height, x, y))
            c = (mix_colors_linear(*under, color, 0.58f) & 0x00FFFFFFu) | (color & 0xFF000000u);
    }
    // The size test comes first, so scales of 25 or less draw no number here. The bloom is decided
    // now but laid last.
    const bool bloom = s > 25.0f && u() < 0.3f;
    const float d = std::clamp(density, 0.35f, 1.75f);
    // Density changes strength only mildly: the factor runs from 0.883 to 1.135 and is 1 at d = 1.
    const float k = at_least_one_level((0.18f * d + 0.82f) * pressure * opacity * 0.3f, c);
    // a is the direction and m the distance from the centre in units of s. The canvas test sits
    // inside, after the caller has drawn its random values.
    auto stamp = [&](float a, float m, float dia, float h, float o) {
        if (draw) stamp_round_dab(cv, x + m * s * std::cos(a), y + m * s * std::sin(a), dia, h, c, o, erase);
    };
    {
        const float r = u(0.0f, 2 * kPi), q = u(0.0f, 0.08f), p = u(0.95f, 1.1f), o = u(0.85f, 1.15f);
        stamp(r, q, p * s, hardness, o * k);
    }
    // Rounding up gives even a small dab one edge stamp. At s = 48 and d = 1 there are 2 edges and
    // 3 specks; specks stop at 4, while edges keep growing with size.
    const int edges = static_cast<int>(std::ceil(s / 24.0f * d));
    for (int i = 0; i < edges; ++i) {
        const float a = u(0.0f, 2 * kPi), m = u(0.25f, 0.65f), l = u(0.18f, 0.38f), o = u(0.25f, 0.75f),
                    j = u(0.5f, 1.0f);
        stamp(a, m, l * s, j * hardness, o * k);
    }
    const int specks = static_cast<int>(std::clamp(std::ceil(0.0625f * s * d), 1.0f, 4.0f));
    for (int i = 0; i < specks; ++i) {
        const float a = u(0.0f, 2 * kPi), m = u(0.45f, 1.15f), g = u(0.03f, 0.14f), o = u(0.4f, 1.3f), h = u(0.0f, 0.4f);
        stamp(a, m, g * s, h, o * k);
    }
    if (bloom) {
        const float a = u(0.0f, 2 * kPi), m = u(0.5f, 0.9f), b = u(0.45f, 0.7f), o = u(0.15f, 0.35f);
        stamp(a, m, b * s, 0.0f, o * k);
    }
}

}  // namespace mesk::brush_engine
