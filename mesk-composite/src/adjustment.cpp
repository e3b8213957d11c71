/*
 * Turns an adjustment into a colour mapping and applies it in place to RGBA rows.
 * precompute_adjustment_luts does the table work once, so Curves, GradientMap and
 * BrightnessContrast later cost one array read per channel, while HueSaturation is computed afresh
 * for each pixel. apply_adjustment_row clips the column range and passes the row to
 * detail::adjust_span, which maps each pixel through the evaluator, blends the result over the
 * original colour and mixes the two by mask and opacity. apply_lookup_tables_row is the shorter
 * route, with plain table reads and no mask, blend mode or opacity. Neither route changes alpha.
 */
#include "mesk/composite/adjustment.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <variant>

#include "adjustment_rows.hpp"
#include "layer_read.hpp"
#include "mesk/blend/blend_pixel.hpp"

namespace mesk::composite {

namespace adj = protocol::adjustment;

std::uint8_t lookup_table_value(std::span<const std::uint8_t> table, std::uint8_t v) {
    const std::size_t n = table.size();
    if (n == 0) return v;
    if (n == 1) return table[0];
    if (n == 256) return table[v];
    // Stretches 0..255 over the n entries. With n = 3 and v = 64, p is about 0.502, so the result
    // is roughly half table[0] and half table[1].
    const float p = static_cast<float>(n - 1) * static_cast<float>(v) / 255.0f;
    const float fi = std::floor(p);
    const auto i = static_cast<std::size_t>(fi);
    // At v = 255, i is already the last entry, so without this limit i + 1 would read past the
    // end.
    const std::size_t j = std::min(i + 1, n - 1);
    const float f = p - fi;
    return detail::round_byte(static_cast<float>(table[j]) * f + static_cast<float>(table[i]) * (1.0f - f));
}

namespace {

using Table = std::array<std::uint8_t, 256>;

// Expands a table of whatever length to 256 entries, so the pixel loops can index by byte with no
// length check. An empty table becomes the identity.
Table resolve_table(std::span<const std::uint8_t> lut) {
    Table t;
    for (int v = 0; v < 256; ++v) t[v] = lookup_table_value(lut, static_cast<std::uint8_t>(v));
    return t;
}

// Natural cubic spline through four points, in single precision.
struct Spline {
    // Must increase strictly: the constructor and operator() divide by the gaps between knots.
    float x[4];
    float y[4];
    // Slope of the curve at each knot, solved by the constructor.
    float k[4];

    Spline(const float (&xs)[4], const float (&ys)[4]) {
        std::copy(xs, xs + 4, x);
        std::copy(ys, ys + 4, y);
        float d[3];
        float dd[3];
        for (int i = 0; i < 3; ++i) {
            d[i] = x[i + 1] - x[i];
            // Rise over the squared gap, the form in which the right-hand side of the slope
            // equations needs it.
            dd[i] = (y[i + 1] - y[i]) / (d[i] * d[i]);
        }
        // One equation per knot. The middle rows make the second derivative agree on both sides of
        // an inner knot, and the first and last rows make it zero at the ends. With increasing
        // knots the matrix is strictly diagonally dominant, so no pivot becomes zero.
        float a[4][4] = {
            {2.0f / d[0], 1.0f / d[0], 0.0f, 0.0f},
            {1.0f / d[0], 2.0f * (1.0f / d[0] + 1.0f / d[1]), 1.0f / d[1], 0.0f},
            {0.0f, 1.0f / d[1], 2.0f * (1.0f / d[1] + 1.0f / d[2]), 1.0f / d[2]},
            {0.0f, 0.0f, 1.0f / d[2], 2.0f / d[2]},
        };
        float b[4] = {3.0f * dd[0], 3.0f * (dd[0] + dd[1]), 3.0f * (dd[1] + dd[2]), 3.0f * dd[2]};
        // Gaussian elimination with partial pivoting.
        for (int c = 0; c < 4; ++c) {
            int pivot = c;
            for (int r = c + 1; r < 4; ++r)
                if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
            if (pivot != c) {
                std::swap(a[pivot], a[c]);
                std::swap(b[pivot], b[c]);
            }
            for (int r = c + 1; r < 4; ++r) {
                const float f = a[r][c] / a[c][c];
                for (int j = c; j < 4; ++j) a[r][j] -= f * a[c][j];
                b[r] -= f * b[c];
            }
        }
        // Back substitution runs from the last row upwards, because each slope depends on those
        // after it.
        for (int i = 3; i >= 0; --i) {
            float s = b[i];
            for (int j = i + 1; j < 4; ++j) s -= a[i][j] * k[j];
            k[i] = s / a[i][i];
        }
    }

    float operator()(float v) const {
        // A value exactly on an inner knot goes to the segment on its left; both neighbours give
        // the same y there. Values outside the knots would extrapolate from the end segments.
        const int seg = v <= x[1] ? 0 : (v <= x[2] ? 1 : 2);
        const float xl = x[seg], yl = y[seg], kl = k[seg];
        const float xh = x[seg + 1], yh = y[seg + 1], kh = k[seg + 1];
        const float delta = xh - xl;
        const float t = (v - xl) / delta;
        const float a = kl * delta - (yh - yl);
        const float b = (yh - yl) - kh * delta;
        // A straight line between the two knots plus a term that vanishes at t = 0 and t = 1, so
        // the curve passes through the knots whatever the slopes are.
        return (1.0f - t) * yl + t * yh + t * (1.0f - t) * ((1.0f - t) * a + t * b);
    }
};

using Curve = std::array<float, 1024>;

// Samples the curve at i / 1023. The ends are set exactly rather than evaluated, and the inner
// samples are clamped because a cubic can overshoot 0..1 between its knots.
Curve sample(const Spline& s) {
    Curve c;
    c[0] = 0.0f;
    c[1023] = 1.0f;
    for (int i = 1; i < 1023; ++i) c[i] = std::clamp(s(static_cast<float>(i) / 1023.0f), 0.0f, 1.0f);
    return c;
}

float finite_clamped(float v) {
    // Tested before clamping, since clamp would turn an infinity into 100 or -100 instead of 0.
    if (!std::isfinite(v)) return 0.0f;
    return std::clamp(v, -100.0f, 100.0f);
}

std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }

std::uint32_t hue_saturation(const adj::HueSaturation& hs, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The remainder keeps the sign of the hue, so -30 stays -30 here and becomes 330 on the next
    // line.
    int shift = hs.hue % 360;
    if (shift < 0) shift += 360;
    const float sa = static_cast<float>(std::clamp(hs.saturation, -100, 100)) / 100.0f;
    const float la = static_cast<float>(std::clamp(hs.lightness, -100, 100)) / 100.0f;
    // Saturation -100..100 becomes a factor of 0..2: -100 gives grey, 0 leaves the colour's
    // saturation as it is and 100 doubles it.
    return HueSaturationColour(static_cast<float>(shift), 1.0f + sa, la)(r, g, b);
}

std::uint32_t gradient_luma(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // The weights add up to 256, so white gives (256 * 255 + 128) >> 8 = 255 and the result is
    // always a valid index into a 256-entry table.
    return (77 * r + 150 * g + 29 * b + 128) >> 8;
}

}  // namespace

// A non-finite argument leaves its field at the initial value, which is the neutral one: no turn,
// factor 1, no fade. A negative factor is accepted here and ends as grey when operator() clamps
// the saturation.
HueSaturationColour::HueSaturationColour(float hue, float saturation_scale, float lightness) {
    if (hue >= 0.0f && hue < 360.0f) {
        shift_ = hue;  // the adjustment layer's turn, made once per colour
    } else if (std::isfinite(hue)) {
        shift_ = std::fmod(hue, 360.0f);
        // A tiny negative remainder can round to exactly 360 here, which is why shift_ includes
        // that end; operator() wraps it back.
        if (shift_ < 0.0f) shift_ += 360.0f;
    }
    if (std::isfinite(saturation_scale)) scale_ = saturation_scale;
    if (std::isfinite(lightness)) lightness_ = std::clamp(lightness, -1.0f, 1.0f);
}

// Goes from RGB to hue, saturation and lightness, changes the first two and rebuilds the colour,
// then fades it. Pure red turned by 120 has l = 0.5 and s = 1, so hh = 120, c = 1 and x = 0, which
// falls in the third sextant and gives pure green.
std::uint32_t HueSaturationColour::operator()(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8) const {
    const float r = static_cast<float>(r8) / 255.0f;
    const float g = static_cast<float>(g8) / 255.0f;
    const float b = static_cast<float>(b8) / 255.0f;
    const float mx = std::max(std::max(r, g), b);
    const float mn = std::min(std::min(r, g), b);
    const float l = 0.5f * (mx + mn);
    const float d = mx - mn;
    float s = 0.0f;
    float h = 0.0f;
    // Two different byte values are at least 1/255 apart, so only exact greys fail this test. They
    // keep s = 0 and h = 0, and the divisions by d and by the saturation denominators never meet
    // zero.
    if (d > 1e-5f) {
        s = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
        if (mx == r) {
            float t = (g - b) / d;
            // Moves hues between magenta and red from below zero to the top of the circle: (255,
            // 0, 128) gives t of about -0.5, then 5.5, a hue near 330.
            if (g < b) t += 6.0f;
            h = 60.0f * t;
        } else if (mx == g) {
            h = 60.0f * ((b - r) / d + 2.0f);
        } else {
            h = 60.0f * ((r - g) / d + 4.0f);
        }
    }
    // Both lie in 0..360 (below), so the sum wraps with one exact subtraction.
    float hh = shift_ + h;
    if (hh >= 360.0f) hh -= 360.0f;

    const float la = lightness_;
    // Saturation scales the pixel's own saturation, so a grey stays grey
    // however far it is raised and a faint tint grows gently.
    float s2 = s * scale_;
    // Above 1 the chroma would exceed what the lightness allows and push channels outside 0..1.
    s2 = std::min(std::max(s2, 0.0f), 1.0f);

    float ro, go, bo;
    if (s2 < 1e-5f) {
        ro = go = bo = l;
    } else {
        const float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s2;
        // The sextant's place within its pair: hh / 60 lies in 0..6, and
        // taking 2 or 4 from it is exact.
        float t = hh / 60.0f;
        t = t >= 4.0f ? t - 4.0f : (t >= 2.0f ? t - 2.0f : t);
        const float x = c * (1.0f - std::fabs(t - 1.0f));
        // Lifts the three channels so that the mean of the largest and smallest is l again, which
        // keeps the lightness through the hue and saturation change.
        const float m = l - c / 2.0f;
        if (hh < 60.0f) ro = c, go = x, bo = 0.0f;
        else if (hh < 120.0f) ro = x, go = c, bo = 0.0f;
        else if (hh < 180.0f) ro = 0.0f, go = c, bo = x;
        else if (hh < 240.0f) ro = 0.0f, go = x, bo = c;
        else if (hh < 300.0f) ro = x, go = 0.0f, bo = c;
        else ro = c, go = 0.0f, bo = x;
        ro += m;
        go += m;
        bo += m;
    }
    // Lightness fades the shifted colour towards white or black, keeping its
    // hue and the balance of its channels. Moving the HSL lightness at a
    // fixed saturation instead would turn a pale pink darkened into a vivid
    // red whose red channel never drops.
    const auto lighten = [la](float v) { return la >= 0.0f ? v + (1.0f - v) * la : v + v * la; };
    ro = lighten(ro);
    go = lighten(go);
    bo = lighten(bo);
    return pack(detail::round_byte(ro * 255.0f), detail::round_byte(go * 255.0f), detail::round_byte(bo * 255.0f));
}

std::array<std::uint8_t, 256> brightness_contrast_table(float brightness, float contrast) {
    const float b = finite_clamped(brightness);
    const float c = finite_clamped(contrast);

    // f is the strength, 0..1 once b is clamped. The inner knots lie (103 - 22f) / 255 apart, so
    // they would meet near f = 4.6818 and the spline would divide by zero. At f = 1 they are (104,
    // 181) and (185, 243) in byte units; at f = 0 they lie on the diagonal and the curve is the
    // identity.
    const float f = std::min(std::fabs(b) / 100.0f, 4.681808f);
    Curve bright = sample(Spline({0.0f, (130.0f - 26.0f * f) / 255.0f, (233.0f - 48.0f * f) / 255.0f, 1.0f},
                                 {0.0f, (130.0f + 51.0f * f) / 255.0f, (233.0f + 10.0f * f) / 255.0f, 1.0f}));
    if (b < 0.0f) {
        // Darkening uses the inverse of the brightening curve.
        Curve inv;
        inv[0] = 0.0f;
        for (int j = 1; j < 1024; ++j) {
            const float limit = static_cast<float>(j) / 1024.0f;
            // Walks down to the largest sample index whose brightened value is within the limit.
            // Starting at j means inv[j] never exceeds j / 1024, so this curve cannot brighten.
            int k = j;
            while (k >= 1 && !(bright[k] <= limit)) --k;
            inv[j] = static_cast<float>(k) / 1024.0f;  // k is 0 when no sample qualifies
        }
        bright = inv;
    }
    // Contrast moves the two inner knots by up to 30 levels in opposite directions: at 100 they
    // map 64 to 34 and 192 to 222, at -100 they map 64 to 94 and 192 to 162.
    const float o = c / 100.0f * 30.0f;
    const Curve con = sample(Spline({0.0f, 64.0f / 255.0f, 192.0f / 255.0f, 1.0f},
                                    {0.0f, (64.0f - o) / 255.0f, (192.0f + o) / 255.0f, 1.0f}));
    Table table;
    for (int k = 0; k < 256; ++k) {
        // Brightness is read first and its result indexes the contrast curve, so the order
        // matters. With both at 0, k = 128 reads sample 514, and 514 / 1023 * 255 is about 128.1,
        // which returns to 128.
        const auto i = std::min<std::uint32_t>(
            saturating_cast<std::uint32_t>(std::round(static_cast<float>(k) / 255.0f * 1023.0f)), 1023);
        const auto u = std::min<std::uint32_t>(saturating_cast<std::uint32_t>(std::round(bright[i] * 1023.0f)), 1023);
        table[k] = detail::round_byte(con[u] * 255.0f);
    }
    return table;
}

AdjustmentEvaluator precompute_adjustment_luts(const protocol::Adjustment& adjustment) {
    AdjustmentEvaluator ev;
    // Only the HueSaturation case of map_pixel reads through this pointer; the other kinds work
    // from the copied tables.
    ev.adjustment = &adjustment;
    using Kind = AdjustmentEvaluator::Kind;
    std::visit(
        [&](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, adj::Curves>) {
                ev.kind = Kind::Curves;
                ev.channel_tables = {resolve_table(a.lut_r), resolve_table(a.lut_g), resolve_table(a.lut_b)};
            } else if constexpr (std::is_same_v<T, adj::GradientMap>) {
                // Indexed by luma; an empty table gives the luma itself.
                ev.kind = Kind::GradientMap;
                ev.channel_tables = {resolve_table(a.lut_r), resolve_table(a.lut_g), resolve_table(a.lut_b)};
            } else if constexpr (std::is_same_v<T, adj::HueSaturation>) {
                // The channel tables stay zero for this kind, so they must not be used for
                // lookups.
                ev.kind = Kind::HueSaturation;
            } else {
                ev.kind = Kind::BrightnessContrast;
                ev.has_table = true;
                ev.table = brightness_contrast_table(a.brightness, a.contrast);
                // Repeating the table per channel lets map_pixel share one case with Curves.
                ev.channel_tables = {ev.table, ev.table, ev.table};
            }
        },
        static_cast<const protocol::Adjustment::variant&>(adjustment));
    return ev;
}

std::uint32_t AdjustmentEvaluator::map_pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    const auto& t = channel_tables;
    switch (kind) {
        case Kind::Curves:
        case Kind::BrightnessContrast: return pack(t[0][r], t[1][g], t[2][b]);
        case Kind::GradientMap: {
            // All three channels are read at the same luma index, so the pixel's own hue has no
            // influence on the result.
            const std::uint32_t y = gradient_luma(r, g, b);
            return pack(t[0][y], t[1][y], t[2][y]);
        }
        case Kind::HueSaturation:
            return hue_saturation(std::get<adj::HueSaturation>(*adjustment), r, g, b);
    }
    return pack(r, g, b);
}

namespace detail {

// `px` points at column x0, while the mask and the clip alpha are asked by canvas position, so x
// and px must advance together. The blend mode is resolved once outside the loop rather than for
// each pixel.
void adjust_span(std::uint8_t* px, std::uint32_t y, std::uint32_t x0, std::uint32_t x1, const MaskSampler& mask,
                 const AdjustmentEvaluator& ev, float opacity, std::uint32_t mode, const BaseAlpha* clip) {
    blend::dispatch_blend_mode(mode, [&](auto m) {
        constexpr blend::BlendMode M = decltype(m)::value;
        for (std::uint32_t x = x0; x < x1; ++x, px += 4) {
            const std::uint32_t p = load_px(px);
            if ((p >> 24) == 0) continue;
            std::uint32_t mf = mask.at(x, y);
            // A clip base multiplies into the mask factor, so the adjustment fades out where the
            // base is transparent.
            if (clip) mf = mul_alpha(mf, clip->at(x, y));
            if (mf == 0) continue;
            const std::uint32_t a = ev.map_pixel(px[0], px[1], px[2]);
            // Both colours are made opaque and blended at full strength, so the pixel's alpha does
            // not affect the blended colour. Mask and opacity act only in the mix below.
            const std::uint32_t q = blend::blend_pixel_as<M>(p | 0xFF000000u, a | 0xFF000000u, 1.0f);
            const float w = static_cast<float>(mf) / 255.0f * opacity;
            if (w == 1.0f) {  // round(q * 1 + p * 0) is q
                store_px(px, (q & 0x00FFFFFFu) | (p & 0xFF000000u));
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const float qc = static_cast<float>((q >> (8 * c)) & 0xFFu);
                px[c] = round_byte(qc * w + static_cast<float>(px[c]) * (1.0f - w));
            }
        }
    });
}

// Each table must hold 256 entries, because any byte value may index it. `px` points at column x0.
void lookup_span(std::uint8_t* px, std::uint32_t x0, std::uint32_t x1, const std::uint8_t* tr,
                 const std::uint8_t* tg, const std::uint8_t* tb) {
    for (std::uint32_t x = x0; x < x1; ++x, px += 4) {
        if (px[3] == 0) continue;
        px[0] = tr[px[0]];
        px[1] = tg[px[1]];
        px[2] = tb[px[2]];
    }
}

}  // namespace detail

void apply_adjustment_row(std::span<std::uint8_t> row, std::uint32_t y, std::uint32_t x0, std::uint32_t x1,
                          const protocol::Layer& layer, const AdjustmentEvaluator& evaluator, float opacity,
                          std::uint32_t mode) {
    // Keeps the loop inside the row buffer. The next test then covers both an empty range and one
    // that starts beyond the row.
    x1 = std::min<std::uint64_t>(x1, row.size() / 4);
    if (x0 >= x1) return;
    // PassThrough is replaced by mode 0 before the dispatch on the blend mode.
    detail::adjust_span(row.data() + static_cast<std::size_t>(x0) * 4, y, x0, x1, detail::MaskSampler::of(layer),
                        evaluator, detail::clamped_opacity(opacity),
                        mode == static_cast<std::uint32_t>(blend::BlendMode::PassThrough) ? 0u : mode);
}

void apply_lookup_tables_row(std::span<std::uint8_t> row, std::uint32_t, std::uint32_t x0, std::uint32_t x1,
                             std::span<const std::uint8_t> table_r, std::span<const std::uint8_t> table_g,
                             std::span<const std::uint8_t> table_b) {
    x1 = std::min<std::uint64_t>(x1, row.size() / 4);
    if (x0 >= x1) return;
    // Expanded on every call, which costs 256 lookups per table however few columns are asked for.
    const Table r = resolve_table(table_r), g = resolve_table(table_g), b = resolve_table(table_b);
    detail::lookup_span(row.data() + static_cast<std::size_t>(x0) * 4, x0, x1, r.data(), g.data(), b.data());
}

}  // namespace mesk::composite
