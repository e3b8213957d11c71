/*
 * Applies one step of a wet brush to the canvas, and works out the smeared colour for brushes that
 * stamp dabs. render_wet_paint copies the region swept by the step, then erases, hands over to
 * blend_step, or smears, picks up and deposits paint pixel by pixel. Reading old paint from that
 * copy keeps the smear from feeding on pixels the same step has written. WetBrushState carries the
 * brush's colour, load and pigment slots from one step to the next, so steps must be applied in
 * stroke order. Colours travel between the helpers as packed integers.
 */
#include "mesk/brush_engine/wet_paint.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "mesk/brush_engine/color_mix.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::brush_engine {

namespace {

// Red sits in the lowest byte and the top byte stays 0. The code that unpacks a mixed colour
// relies on this order, with shifts of 0, 8 and 16.
std::uint32_t pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

// A copy of the swept region, read while the layer is being written.
struct Snapshot {
    // x0 and y0 are canvas coordinates of the top left pixel; both buffers are indexed from there,
    // row by row, with w pixels to a row.
    std::int64_t x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> wet;  // empty without a wetness snapshot
};

struct Sample {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    float wet = 0.0f;
};

// Reads the snapshot between pixels by weighting the four neighbours. Colours are also weighted by
// alpha and divided by the total, so empty neighbours do not darken the result: halfway between
// opaque red and an empty pixel, cr = 127.5 and sa = 0.5 give red 255 at about half alpha.
Sample sample(const Snapshot& s, float sx, float sy) {
    const float fx0 = std::floor(sx), fy0 = std::floor(sy);
    const float fx = sx - fx0, fy = sy - fy0;
    const auto ix = saturating_cast<std::int64_t>(fx0) - s.x0, iy = saturating_cast<std::int64_t>(fy0) - s.y0;
    const float wts[4] = {(1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy, fx * fy};
    float sa = 0.0f, cr = 0.0f, cg = 0.0f, cb = 0.0f, sw = 0.0f;
    for (int t = 0; t < 4; ++t) {
        const std::int64_t tx = ix + (t & 1), ty = iy + (t >> 1);
        // Neighbours outside the snapshot add nothing and the weights are not rescaled, so paint
        // and wetness fade out at its border.
        if (tx < 0 || ty < 0 || tx >= s.w || ty >= s.h) continue;
        const auto idx = static_cast<std::size_t>(ty * s.w + tx);
        if (!s.wet.empty()) sw += wts[t] * static_cast<float>(s.wet[idx]) / 255.0f;
        const std::uint8_t* p = s.rgba.data() + idx * 4;
        if (p[3] == 0) continue;
        const float a = wts[t] * static_cast<float>(p[3]) / 255.0f;
        sa += a;
        cr += a * p[0];
        cg += a * p[1];
        cb += a * p[2];
    }
    Sample out;
    out.wet = sw;
    sa = std::clamp(sa, 0.0f, 1.0f);
    // Too little paint to divide by: the colour stays 0, but the wetness is still returned.
    if (sa <= 1e-6f) return out;
    out.r = clamp_byte(cr / sa);
    out.g = clamp_byte(cg / sa);
    out.b = clamp_byte(cb / sa);
    out.a = clamp_byte(sa * 255.0f);
    return out;
}

// hi must not be below 0, so the canvas needs at least one pixel in each direction.
std::int64_t clamp_i(float v, std::int64_t hi) { return std::clamp<std::int64_t>(saturating_cast<std::int64_t>(v), 0, hi); }

// The falloff of a soft circle at q2 = distance squared, radius r; 0 outside.
float falloff(float q2, float r, float hard) {
    // The negated test also turns a NaN distance into 0, and a radius of 0 never reaches the
    // division.
    if (!(q2 < r * r)) return 0.0f;
    if (hard >= 1.0f) return 1.0f;
    const float q = std::sqrt(q2) / r;
    // Hardness flattens the curve: halfway out the base is 0.5, which stays 0.5 at hardness 0 and
    // becomes about 0.71 at hardness 0.5.
    const float s = std::pow(1.0f - (3.0f - 2.0f * q) * q * q, 1.0f - hard);
    return s > 0.0f ? s : 0.0f;
}

// The paint under the circle at (x, y) of radius r, read from the snapshot:
// its alpha-weighted colour and its mean alpha, each pixel counted by the
// brush's falloff.
struct Under {
    std::uint32_t rgb = 0;
    float alpha = 0.0f;
};

Under paint_under(const Snapshot& snap, float x, float y, float r, float hard) {
    double sw = 0.0, sa = 0.0, cr = 0.0, cg = 0.0, cb = 0.0;
    for (std::int64_t row = 0; row < snap.h; ++row)
        for (std::int64_t col = 0; col < snap.w; ++col) {
            const float fx = static_cast<float>(snap.x0 + col) - x, fy = static_cast<float>(snap.y0 + row) - y;
            const float s = falloff(fx * fx + fy * fy, r, hard);
            if (!(s > 0.0f)) continue;
            const std::uint8_t* p = snap.rgba.data() + static_cast<std::size_t>(row * snap.w + col) * 4;
            const double a = s * (p[3] / 255.0);
            sw += s;
            sa += a;
            cr += a * p[0], cg += a * p[1], cb += a * p[2];
        }
    Under out;
    if (!(sw > 0.0)) return out;
    out.alpha = static_cast<float>(sa / sw);
    // With almost no alpha there is no colour to speak of; rgb stays 0 and the tiny alpha keeps it
    // from counting in the mix.
    if (sa > 1e-9)
        out.rgb = pack(clamp_byte(static_cast<float>(cr / sa)), clamp_byte(static_cast<float>(cg / sa)),
                       clamp_byte(static_cast<float>(cb / sa)));
    return out;
}

// A blender carries the paint it picked up, not paint of its own: the
// state's colour is that paint and its load how much of it the brush holds
// (below 0 until the first step has touched the picture). Each step lays the
// carried paint into the picture under the circle by the smear, then takes
// up the paint that lies there, more of it the farther the brush moved, so
// a colour is dragged on for a few of the brush's radii as it fades.
void blend_step(const Canvas& cv, std::optional<Bytes>& wetness, const Snapshot& snap, const WetPaintStep& st,
                WetBrushState& state, float r, float hard, float smear, float pick, float opacity) {
    const std::int64_t W = cv.width, H = cv.height;
    const float x1 = st.x1, y1 = st.y1, pr = st.pressure;
    // Taken once, before any pixel is written, so both calls of take_up see the picture as it was
    // before this step.
    const Under under = paint_under(snap, x1, y1, r, hard);
    auto take_up = [&](float share) {
        if (!(share > 0.0f)) return;
        const float load = std::max(state.load, 0.0f);
        // The load moves towards the alpha under the brush by the given share, and the colour
        // moves by the new paint's part of what is then held. With load 0.5, share 0.5 and alpha
        // 1, held is 0.75 and the colour mixes by 0.5 / 0.75, about 0.67.
        const float held = (1.0f - share) * load + share * under.alpha;
        if (held > 1e-6f) {
            const std::uint32_t c = mix_colors_linear(pack(state.brush_rgb[0], state.brush_rgb[1], state.brush_rgb[2]),
                                                      under.rgb, std::min(share * under.alpha / held, 1.0f));
            state.brush_rgb = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                               static_cast<std::uint8_t>(c >> 16)};
        }
        state.load = std::clamp(held, 0.0f, 1.0f);
    };
    // On first touch the full share replaces load and colour with what lies there. Over an empty
    // area the load becomes 0, so this step lays nothing.
    if (state.load < 0.0f) take_up(1.0f);
    // Fixed before the loop, so that each pixel gets the same paint whatever the order of the
    // pixels.
    const std::uint32_t carried = pack(state.brush_rgb[0], state.brush_rgb[1], state.brush_rgb[2]);
    const float amount = smear * pr * opacity * state.load;
    const Selection& sel = cv.selection;
    const std::int64_t cx0 = std::max<std::int64_t>(saturating_cast<std::int64_t>(std::floor(x1 - r)), 0);
    const std::int64_t cx1 = std::min<std::int64_t>(saturating_cast<std::int64_t>(std::ceil(x1 + r)), W - 1);
    const std::int64_t cy0 = std::max<std::int64_t>(saturating_cast<std::int64_t>(std::floor(y1 - r)), 0);
    const std::int64_t cy1 = std::min<std::int64_t>(saturating_cast<std::int64_t>(std::ceil(y1 + r)), H - 1);
    for (std::int64_t py = cy0; py <= cy1; ++py)
        for (std::int64_t px = cx0; px <= cx1; ++px) {
            const float fx = static_cast<float>(px) - x1, fy = static_cast<float>(py) - y1;
            float s = falloff(fx * fx + fy * fy, r, hard);
            if (!(s > 0.0f)) continue;
            const auto idx = static_cast<std::size_t>(py * W + px);
            // No selection, or a pixel beyond the end of its data, counts as fully selected.
            const std::uint8_t m = sel && idx < sel->size() ? (*sel)[idx] : 255;
            if (m == 0) continue;
            s *= static_cast<float>(m) / 255.0f;
            const float w = std::clamp(amount * s, 0.0f, 1.0f);
            // Leaves both the pixel and its wetness untouched where the brush would add next to
            // nothing.
            if (!(w > 0.005f)) continue;
            std::uint8_t* p = cv.pixels.data() + idx * 4;
            // Laid over the pixel: its colour moves towards the carried
            // paint by the share that paint has of the result.
            const float pa = static_cast<float>(p[3]) / 255.0f;
            // Alpha grows by covering part of what is still open: 0.5 under a weight of 0.5 gives
            // 0.75, and the carried paint's share of the colour is 0.5 / 0.75. Over an empty pixel
            // the carried colour is used as it is, since there is none to mix with.
            const float na = pa + (1.0f - pa) * w;
            const std::uint32_t c =
                pa > 1e-6f ? mix_colors_linear(pack(p[0], p[1], p[2]), carried, std::min(w / na, 1.0f)) : carried;
            p[0] = static_cast<std::uint8_t>(c), p[1] = static_cast<std::uint8_t>(c >> 8),
            p[2] = static_cast<std::uint8_t>(c >> 16), p[3] = clamp_byte(na * 255.0f);
            if (wetness) {
                // The laid paint and the deposit rate together close that fraction of the gap to
                // full wetness, so repeated steps approach 1 without passing it.
                const float a = state.deposit_rate * s * pr * 0.8f + w;
                const float wv = static_cast<float>((*wetness)[idx]) / 255.0f;
                (*wetness)[idx] = clamp_byte(std::min(wv + (1.0f - wv) * std::min(a, 1.0f), 1.0f) * 255.0f);
            }
        }
    // Standing still the brush takes up what lies under it at the pickup
    // rate; moving, that rate is the share it takes per radius travelled.
    const float travel = std::hypot(st.x1 - st.x0, st.y1 - st.y0);
    const float per_radius = travel > 0.0f ? std::min(travel / r, 4.0f) : 1.0f;
    // The power makes the uptake depend on the distance rather than on how it is cut into steps:
    // at a rate of 0.2, two steps of half a radius leave 0.8 of the old load's share, as one step
    // of a full radius does. This runs after the pixels are painted, so the new load takes effect
    // from the next step.
    take_up(pick >= 1.0f ? 1.0f : 1.0f - std::pow(1.0f - pick, per_radius));
}

}  // namespace

WetBrushState new_wet_brush_state(std::uint32_t color, float deposit_rate, std::uint32_t slot_count) {
    const std::uint8_t r = static_cast<std::uint8_t>(color), g = static_cast<std::uint8_t>(color >> 8),
                       b = static_cast<std::uint8_t>(color >> 16);
    // At least one slot and at most eight.
    const std::uint32_t n = slot_count == 0 ? 1 : std::min<std::uint32_t>(slot_count, 8);
    WetBrushState s;
    s.pigments.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Spreads the slots evenly around the given colour, the cast dropping the fraction. Four
        // slots give -2.25, -0.75, 0.75 and 2.25, so d is -2, 0, 0 and 2: red shifts by d, green
        // and blue by half as much the other way. The order matters, because rendering picks a
        // slot by its place across the brush.
        const float c = ((static_cast<float>(i) + 0.5f) / static_cast<float>(n) - 0.5f) * 6.0f;
        const auto d = static_cast<std::int16_t>(c);
        const int half = d / 2;
        s.pigments.push_back({1.0f, static_cast<std::uint8_t>(std::clamp(r + d, 0, 255)),
                              static_cast<std::uint8_t>(std::clamp(g - half, 0, 255)),
                              static_cast<std::uint8_t>(std::clamp(b - half, 0, 255))});
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ns_count = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    const std::uint64_t ns = ns_count > 0 ? static_cast<std::uint64_t>(ns_count) : 0;
    // The clock goes in with the colour, so the seed cannot be reproduced from the colour alone.
    s.seed = (std::uint64_t{g} * 0x9E3779B9ull) ^ std::uint64_t{r} ^ (std::uint64_t{b} * 0xBF58476Dull) ^
             (ns * 0x517CC1B7ull);
    // A full brush. blend_step makes its first full pickup when the load is below 0, so a state
    // used as it comes from here skips that pickup.
    s.load = 1.0f;
    s.deposit_rate = deposit_rate;
    s.distance = 0.0f;
    s.brush_rgb = {r, g, b};
    return s;
}

void render_wet_paint(const Canvas& cv, std::optional<Bytes>& wetness, Bytes* height, const WetPaintStep& st,
                      WetBrushState& state) {
    if (!cv.usable()) return;
    const float r = st.dab_size * st.pressure * 0.5f;
    // Pressure scales the radius, so a light touch can paint nothing: size 4 at pressure 0.2 gives
    // 0.4. The negated test rejects NaN as well.
    if (!(r >= 0.5f)) return;
    const std::size_t n = cv.pixel_count();
    // Too short a wetness plane stops the whole step before anything changes, while too short a
    // height plane is merely ignored.
    if (wetness && wetness->size() < n) return;
    if (height && height->size() < n) height = nullptr;
    const float hard = std::clamp(st.hardness, 0.0f, 1.0f), dep = std::clamp(st.deposit, 0.0f, 1.0f),
                smear = std::clamp(st.smear, 0.0f, 1.0f), pick = std::clamp(st.pickup, 0.0f, 1.0f);
    const float opacity = std::isnan(st.opacity) ? 1.0f : std::clamp(st.opacity, 0.0f, 1.0f);
    // Must be read before the plane is created below. A new plane holds zeros, so it is not
    // copied, and sample reports no wetness for this step.
    const bool had_wet = wetness.has_value();
    if (state.deposit_rate > 0.0f && !wetness) wetness.emplace(n, std::uint8_t{0});
    const std::int64_t W = cv.width, H = cv.height;
    const float x0 = st.x0, y0 = st.y0, x1 = st.x1, y1 = st.y1, pr = st.pressure;

    Snapshot snap;
    // The box covers the circles at both ends of the step, because pixels at the end read paint
    // from around the start. Clamping both corners to the canvas keeps w and h at 1 or more even
    // when the brush is off the picture.
    snap.x0 = clamp_i(std::floor(std::min(x1 - r, x0 - r)), W - 1);
    const std::int64_t sx1 = clamp_i(std::ceil(std::max(x1 + r, x0 + r)), W - 1);
    snap.y0 = clamp_i(std::floor(std::min(y1 - r, y0 - r)), H - 1);
    const std::int64_t sy1 = clamp_i(std::ceil(std::max(y1 + r, y0 + r)), H - 1);
    snap.w = sx1 - snap.x0 + 1;
    snap.h = sy1 - snap.y0 + 1;
    // Erasing scales each pixel by itself and reads no neighbours, so it needs no copy.
    if (!st.erase) {
        snap.rgba.resize(static_cast<std::size_t>(snap.w * snap.h) * 4);
        if (had_wet) snap.wet.resize(static_cast<std::size_t>(snap.w * snap.h));
        for (std::int64_t row = 0; row < snap.h; ++row) {
            const auto src = static_cast<std::size_t>((snap.y0 + row) * W + snap.x0);
            std::copy_n(cv.pixels.data() + src * 4, snap.w * 4, snap.rgba.data() + row * snap.w * 4);
            if (had_wet) std::copy_n(wetness->data() + src, snap.w, snap.wet.data() + row * snap.w);
        }
    }

    if (st.smears_dry && !st.erase) {
        blend_step(cv, wetness, snap, st, state, r, hard, smear, pick, opacity);
        return;
    }

    const float ddx = x1 - x0, ddy = y1 - y0;
    // The share of a slot's own colour in the deposited paint. It is 0.15 at a standstill and
    // grows with travel up to 50 pixels: 25 pixels at streak 1 give 0.5 * 0.85 + 0.15 = 0.575.
    const float sk =
        std::clamp(std::min(std::hypot(ddx, ddy) / 50.0f, 1.0f) * st.streak * 0.85f + 0.15f, 0.0f, 1.0f);
    const Selection& sel = cv.selection;
    const std::size_t slots = state.pigments.size();
    // The pixels written lie around the end point; the start point matters through the offset at
    // which the snapshot is read.
    const std::int64_t cx0 = std::max<std::int64_t>(saturating_cast<std::int64_t>(std::floor(x1 - r)), 0);
    const std::int64_t cx1 = std::min<std::int64_t>(saturating_cast<std::int64_t>(std::ceil(x1 + r)), W - 1);
    const std::int64_t cy0 = std::max<std::int64_t>(saturating_cast<std::int64_t>(std::floor(y1 - r)), 0);
    const std::int64_t cy1 = std::min<std::int64_t>(saturating_cast<std::int64_t>(std::ceil(y1 + r)), H - 1);

    for (std::int64_t py = cy0; py <= cy1; ++py) {
        for (std::int64_t px = cx0; px <= cx1; ++px) {
            const float fx = static_cast<float>(px) - x1, fy = static_cast<float>(py) - y1;
            const float q2 = fx * fx + fy * fy;
            if (!(q2 < r * r)) continue;
            float s = 1.0f;
            if (hard < 1.0f) {
                const float q = std::sqrt(q2) / r;
                s = std::pow(1.0f - (3.0f - 2.0f * q) * q * q, 1.0f - hard);
                if (!(s > 0.0f)) continue;
            }
            const auto idx = static_cast<std::size_t>(py * W + px);
            const std::uint8_t m = sel && idx < sel->size() ? (*sel)[idx] : 255;
            if (m == 0) continue;
            s = s * static_cast<float>(m) / 255.0f;
            std::uint8_t* p = cv.pixels.data() + idx * 4;
            if (st.erase) {
                // Pressure weakens the eraser, but opacity plays no part. Height drops half as
                // fast as alpha: at s = 0.5 alpha keeps half and height three quarters.
                s *= pr;
                p[3] = clamp_byte(static_cast<float>(p[3]) * (1.0f - s));
                if (wetness) (*wetness)[idx] = clamp_byte(static_cast<float>((*wetness)[idx]) * (1.0f - s));
                if (height) (*height)[idx] = clamp_byte(static_cast<float>((*height)[idx]) * (1.0f - 0.5f * s));
                continue;
            }
            // Looks back by the step's movement, so the paint that lay at this spot of the brush
            // at its start is dragged to the end point.
            const Sample smp = sample(snap, static_cast<float>(px) - ddx, static_cast<float>(py) - ddy);
            const float wet = st.smears_dry ? 1.0f : smp.wet;
            // A product, so missing paint, dryness or zero pressure each stop the smear
            // altogether.
            const float e = static_cast<float>(smp.a) / 255.0f * wet * smear * s * pr * opacity;
            const std::uint32_t sc = pack(smp.r, smp.g, smp.b);
            const float t = std::clamp(pick * e, 0.0f, 1.0f);
            std::size_t k = 0;
            if (slots > 0) {
                // Maps the pixel's place from the left to the right edge onto 0 to 1, held just
                // under 1 so that the index stays in range. With four slots the centre gives 0.5 *
                // 4, slot 2.
                const float place = std::clamp((fx / r + 1.0f) * 0.5f, 0.0f, 0.999999f);
                k = static_cast<std::size_t>(place * static_cast<float>(slots));
            }
            // Pickup changes the brush while the loop runs, so later pixels are painted with the
            // colour earlier ones left behind. Changing the order of the loops would change the
            // result.
            if (e > 0.01f) {
                if (pick > 0.0f) {
                    const std::uint32_t c =
                        mix_colors_linear(pack(state.brush_rgb[0], state.brush_rgb[1], state.brush_rgb[2]), sc, t);
                    state.brush_rgb = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                       static_cast<std::uint8_t>(c >> 16)};
                }
                if (slots > 0) {
                    WetPigment& g = state.pigments[k];
                    const std::uint32_t c = mix_colors_linear(pack(g.r, g.g, g.b), sc, t);
                    g.r = static_cast<std::uint8_t>(c);
                    g.g = static_cast<std::uint8_t>(c >> 8);
                    g.b = static_cast<std::uint8_t>(c >> 16);
                    g.weight = std::min(g.weight + 0.25f * e, 1.0f);
                }
            }
            // Smeared paint goes down before the brush's own deposit, so the deposit lies on top.
            // An empty pixel takes the sampled colour unmixed.
            if (e > 0.005f) {
                std::uint32_t c = sc;
                if (static_cast<float>(p[3]) / 255.0f > 1e-6f) c = mix_colors_linear(pack(p[0], p[1], p[2]), sc, t);
                paint_write(p, c, clamp_byte(e * 255.0f));
            }
            // The cut-off skips the brush's faint rim, not a faint brush:
            // it is taken before the opacity, which may be as low as 1 %.
            const float reach = state.load * s * pr;
            const float d = reach * opacity;
            if (reach > 0.01f) {
                std::uint8_t cr = state.brush_rgb[0], cg = state.brush_rgb[1], cb = state.brush_rgb[2];
                if (slots > 0) {
                    const WetPigment& g = state.pigments[std::min(k, slots - 1)];
                    cr = clamp_byte((1.0f - sk) * cr + sk * g.r);
                    cg = clamp_byte((1.0f - sk) * cg + sk * g.g);
                    cb = clamp_byte((1.0f - sk) * cb + sk * g.b);
                }
                // The cast drops the fraction: full reach and deposit at 1 % opacity give 2.55, so
                // alpha 2.
                const auto a = static_cast<std::uint8_t>(std::clamp(d * dep * 255.0f, 0.0f, 255.0f));
                paint_write(p, cr, cg, cb, a);
            }
            if (wetness) {
                // Opacity limits the smear part e but not the deposit part, so a faint brush still
                // wets the canvas. With rate 0.5, full s and pressure and e = 0.1, a is 0.5 and a
                // wetness of 0.4 rises to 0.7.
                const float a = state.deposit_rate * s * pr * 0.8f + e;
                const float w = static_cast<float>((*wetness)[idx]) / 255.0f;
                (*wetness)[idx] = clamp_byte(std::min(w + (1.0f - w) * std::min(a, 1.0f), 1.0f) * 255.0f);
            }
            if (height && st.thickness > 0.0f) {
                // Height adds up over the steps and stops at 255; thickness 0.1 at full strength
                // and pressure adds 25.5 before the fraction is dropped.
                const float v = std::min(static_cast<float>((*height)[idx]) + s * st.thickness * pr * 255.0f, 255.0f);
                (*height)[idx] = static_cast<std::uint8_t>(std::max(v, 0.0f));
            }
        }
    }
}

float smear_strength(float smudge_term, float pickup_rate) {
    // NaN stands for no pickup rate: the smudge term is returned as it is, without clamping, so
    // callers must bound it themselves as dab_smear does.
    if (std::isnan(pickup_rate)) return smudge_term;
    const float pickup = std::clamp(pickup_rate, 0.0f, 1.0f);
    // Each strength takes its part of what the other leaves, so two of 0.5 give 0.75 and the
    // result cannot pass 1.
    return 1.0f - (1.0f - std::clamp(smudge_term, 0.0f, 1.0f)) * (1.0f - pickup);
}

float dab_smear(BrushStyle style, const BrushParams& brush) {
    if (!stamps_tip_dabs(style) || !lays_thick_paint(style)) return 0.0f;
    const float k = smear_strength(0.75f * brush.smudge_rate, brush.pickup_rate);
    // The comparison also turns NaN into 0.
    return k > 0.0f ? std::min(k, 1.0f) : 0.0f;
}

// Updates the brush colour first, by the weaker weight pick * e, then mixes the returned dab
// colour from that new colour by the full e. With smear 0.5, pressure 1 and pigment_mix 0.5 the
// weights are 0.25 and 0.5. Calls must follow the order of the dabs, since each starts from the
// colour the last one left.
std::uint32_t smeared_dab_color(WetBrushState& state, std::optional<std::uint32_t> under, float smear,
                                float pigment_mix, float pressure) {
    const std::uint32_t carried = pack(state.brush_rgb[0], state.brush_rgb[1], state.brush_rgb[2]);
    // With no paint known under the dab, the brush keeps its colour and the state is not changed.
    if (!under) return carried;
    const float e = std::clamp(smear, 0.0f, 1.0f) * (std::isnan(pressure) ? 0.0f : std::clamp(pressure, 0.0f, 1.0f));
    const float pick = std::isnan(pigment_mix) ? 0.0f : std::clamp(pigment_mix, 0.0f, 1.0f);
    const std::uint32_t picked = mix_colors_linear(carried, *under, pick * e);
    state.brush_rgb = {static_cast<std::uint8_t>(picked), static_cast<std::uint8_t>(picked >> 8),
                       static_cast<std::uint8_t>(picked >> 16)};
    return mix_colors_linear(picked, *under, e);
}

}  // namespace mesk::brush_engine
