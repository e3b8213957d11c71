/*
 * Draws single brush dabs into an RGBA8 buffer. render_dab checks the dab, varies its colour and
 * sends it to the drawing code for its style, either here or in the table of media models. The
 * stamps share one scheme: clip the disc to the layer, narrow each row to a span, weigh each pixel
 * by tip or falloff and by selection, then write. Stamps given stroke buffers accumulate coverage
 * per pixel and repaint from the pixels as they were before the stroke, so overlapping dabs build
 * up only to a cap. The plain round stamp does this four pixels at a time, and must match the
 * scalar path byte for byte.
 */
#include "mesk/brush_engine/dab.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/color_mix.hpp"
#include "mesk/brush_engine/media_models.hpp"
#include "mesk/brush_engine/primitives.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::brush_engine {
namespace {

struct Box {
    std::uint32_t x0, y0, x1, y1;  // inclusive
};

// Columns clamp(floor(x - r), 0, w - 1) ..= clamp(ceil(x + r), 0, w - 1), rows alike.
Box box_of(float x, float y, float r, std::uint32_t w, std::uint32_t h) {
    // A plain cast of a float outside the range of int64 would be undefined, hence saturating_cast
    // before the clamp. The side n must be at least 1, because n - 1 wraps for 0.
    auto lo = [](float v, std::uint32_t n) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(saturating_cast<std::int64_t>(v), 0, n - 1));
    };
    // A dab off the layer still yields an edge row or column, so the box alone does not prove a
    // hit: with x = -20 and r = 5 both column bounds clamp to 0. The span and distance tests must
    // reject those pixels.
    return {lo(std::floor(x - r), w), lo(std::floor(y - r), h), lo(std::ceil(x + r), w), lo(std::ceil(y + r), h)};
}

// The columns of row py that can lie within r of the centre, one wider on
// each side than the disc so the exact distance test inside decides.
std::pair<std::uint32_t, std::uint32_t> row_span(const Box& b, float x, float y, float r, std::uint32_t py) {
    const float dy = static_cast<float>(py) - y;
    // Half the chord of the disc at this row. With r = 5, x = 20 and a row 3 away from the centre
    // it is 4, so the span is 15 to 25 after widening by one. The max keeps the root real for rows
    // just outside the disc.
    const float half = std::sqrt(std::max(r * r - dy * dy, 0.0f));
    const auto lo = saturating_cast<std::int64_t>(std::floor(x - half)) - 1;
    const auto hi = saturating_cast<std::int64_t>(std::ceil(x + half)) + 1;
    // A disc wholly left of the layer: an empty span, not a wrapped-around one.
    if (hi < static_cast<std::int64_t>(b.x0)) return {1, 0};
    // For a disc right of the layer the low end exceeds the clamped high end, so the caller's loop
    // does not run.
    return {static_cast<std::uint32_t>(std::max<std::int64_t>(lo, b.x0)),
            static_cast<std::uint32_t>(std::min<std::int64_t>(hi, b.x1))};
}

// (fx, fy) is the pixel's offset from the dab centre in the tip's own frame.
float tip_or_falloff(const TipMask* tip, std::uint32_t t_side, float fx, float fy, float r, float size, float d2,
                     float hard2) {
    if (tip) {
        // Maps the offset range -r to r onto the mask's side. With side 20, size 10 and r = 5,
        // offset 0 reads cell 10, and offset 5 gives 20, which lies outside and counts as no
        // paint.
        const float tx = std::round((fx + r) * static_cast<float>(t_side) / size);
        const float ty = std::round((fy + r) * static_cast<float>(t_side) / size);
        // Written as a negation so that a NaN coordinate is rejected before it becomes an index.
        if (!(tx >= 0.0f && ty >= 0.0f && tx < static_cast<float>(t_side) && ty < static_cast<float>(t_side)))
            return 0.0f;
        return (*tip)[static_cast<std::size_t>(ty) * t_side + static_cast<std::size_t>(tx)] / 255.0f;
    }
    const float r2 = r * r;
    if (d2 <= hard2) return 1.0f;
    // Falls linearly in squared distance, which avoids a root. With r = 10 and hardness 0.5 the
    // core ends at 25, a squared distance of 62.5 gives 0.5, and 100 gives 0. The small term keeps
    // the divisor above 0 when the core fills the disc.
    return std::clamp(1.0f - (d2 - hard2) / (r2 - hard2 + 1e-6f), 0.0f, 1.0f);
}

// The offset (fx, fy) of a pixel from the dab centre taken into the tip's
// frame: turned back by the angle, the short axis stretched to the long one.
struct TipFrame {
    float cos_a = 1.0f, sin_a = 0.0f, inv_round = 1.0f;
    // Needs a roundness above 0, which DabShape::of provides. At roundness 0.5 and angle 0 a pixel
    // 4 below the centre counts as 8 away, so the tip is half as tall as it is wide.
    explicit TipFrame(DabShape s) : cos_a(std::cos(s.angle)), sin_a(std::sin(s.angle)), inv_round(1.0f / s.roundness) {}
    std::pair<float, float> operator()(float fx, float fy) const {
        return {fx * cos_a + fy * sin_a, (fy * cos_a - fx * sin_a) * inv_round};
    }
};

// The selection byte of a pixel for the stamps: beyond the mask counts as 0.
std::uint8_t stamp_selection(const Canvas& c, std::size_t index) {
    if (!c.selection) return 255;
    return index < c.selection->size() ? (*c.selection)[index] : 0;
}

std::uint32_t tip_side(const TipMask* tip) {
    // The mask holds no side length, so it is recovered from its byte count: 400 bytes give 20.
    // Rounding can overshoot for a count that is not a square, so callers check the side against
    // the size.
    return tip ? static_cast<std::uint32_t>(std::round(std::sqrt(static_cast<float>(tip->size())))) : 0;
}

// Lays the colour with stroke coverage k over the base pixel.
void coverage_write(std::uint8_t* out, const std::uint8_t* base, std::uint32_t color, float c, bool erase) {
    if (erase) {
        out[0] = base[0], out[1] = base[1], out[2] = base[2];
        out[3] = clamp_byte((1.0f - c) * base[3]);
        return;
    }
    // The colour is laid at the coverage rounded to a byte, the same value the coverage buffer
    // stores. That is what lets callers skip a pixel whose stored byte did not change.
    const std::uint8_t cov = clamp_byte(c * 255.0f);
    const float k = cov / 255.0f;
    // Worked on in a copy, because base and out are the same pixel when the stroke has no buffer
    // of earlier pixels.
    std::uint8_t px[4] = {base[0], base[1], base[2], base[3]};
    if (k >= 1.0f) {
        // The colour's own alpha is not applied here: the callers have already multiplied it into
        // the coverage.
        px[0] = static_cast<std::uint8_t>(color), px[1] = static_cast<std::uint8_t>(color >> 8);
        px[2] = static_cast<std::uint8_t>(color >> 16), px[3] = 255;
    } else if (k > 0.0f) {
        paint_write(px, color, cov);
    }
    std::copy_n(px, 4, out);
}

float raise_coverage(std::uint8_t& byte, float a, float cap) {
    const float c0 = byte / 255.0f;
    // Each dab covers a share of what is still bare, up to the cap. With a = 0.5 and cap 0.6 a
    // bare pixel goes to 0.5, and a second dab would reach 0.75 but stops at 0.6, stored as 153.
    float c = std::min(c0 + (1.0f - c0) * a, cap);
    if (std::isnan(c)) c = cap;
    byte = clamp_byte(c * 255.0f);
    return c;
}

// Pen and InkPen within a stroke: an ellipse whose coverage accumulates.
void coverage_ellipse(const Canvas& cv, const Dab& d, float p, std::uint32_t color, float rn, StrokeBuffers stroke) {
    const float s = d.size * p, o = d.opacity * p;
    const float edge = edge_hardness(0.98f, d.hardness);
    // Without a coverage buffer there is nothing to accumulate in, so the ellipse is stamped
    // straight onto the pixels.
    if (!stroke.coverage) {
        stamp_ellipse_dab(cv, d.x, d.y, s, edge, d.angle, rn, color, o, d.erase);
        return;
    }
    // Buffers too short for the layer draw nothing at all. The buffer of earlier pixels may be
    // absent, but if present it must be full size.
    const std::size_t n = cv.pixel_count();
    if (cv.pixels.size() < n * 4 || stroke.coverage->size() < n || (stroke.before && stroke.before->size() < n * 4))
        return;
    const float r = std::max(0.5f * s, 0.5f);
    const Box b = box_of(d.x, d.y, r, cv.width, cv.height);
    const float rr = std::max(rn * r, 0.001f);
    const float co = std::cos(d.angle), si = std::sin(d.angle);
    const float cap = std::clamp(d.coverage_cap, 0.0f, 1.0f);
    const float hh = (edge * r) * (edge * r);
    const float a_col = alpha_of(color) / 255.0f;
    for (std::uint32_t py = b.y0; py <= b.y1; ++py)
        for (std::uint32_t px = b.x0; px <= b.x1; ++px) {
            const float fx = static_cast<float>(px) - d.x, fy = static_cast<float>(py) - d.y;
            // Offsets are scaled by the half axes, so the rim lies at q2 = 1 for any shape. With r
            // = 10 and roundness 0.38 the short half axis is 3.8, and a pixel 1.9 along it has v =
            // 0.5 and q2 = 0.25.
            const float u = (fx * co + fy * si) / r, v = (fy * co - fx * si) / rr;
            const float q2 = u * u + v * v;
            if (q2 > 1.0f) continue;
            const std::size_t i = static_cast<std::size_t>(py) * cv.width + px;
            // Beyond a short selection the coverage ellipse still paints.
            const float m = cv.selection && i < cv.selection->size() ? (*cv.selection)[i] / 255.0f : 1.0f;
            if (m <= 0.0f) continue;
            // Brought back to units of the long axis, so that it compares with hh, the squared
            // radius of the hard core.
            const float q = q2 * r * r;
            const float f = q <= hh ? 1.0f : std::clamp(1.0f - (q - hh) / (r * r - hh + 1e-6f), 0.0f, 1.0f);
            std::uint8_t& cov = (*stroke.coverage)[i];
            const std::uint8_t old = cov;
            // The selection scales the cap as well as the step. Scaling only the step would let
            // repeated dabs fill a half-selected pixel completely.
            const float c = raise_coverage(cov, m * f * o * a_col, cap * m);
            // The pixel already holds the colour laid at this coverage.
            if (cov == old && old != 0) continue;
            std::uint8_t* out = cv.pixels.data() + i * 4;
            // With no earlier pixels kept, the current pixel is the base, and each rise in
            // coverage paints over what previous dabs left.
            const std::uint8_t* base = stroke.before ? stroke.before->data() + i * 4 : out;
            coverage_write(out, base, color, c, d.erase);
        }
}

// --- four pixels of a row at once ---------------------------------------
// The round stamp of stamp_tip_dab evaluated lane by lane: each lane performs
// the scalar code's single-precision operations in the same order (vector
// arithmetic rounds every lane like its scalar counterpart), so the bytes are
// the same.

using F4 = float __attribute__((vector_size(16)));
using I4 = std::int32_t __attribute__((vector_size(16)));
using U4 = std::uint32_t __attribute__((vector_size(16)));

F4 unit4(I4 bytes) { return __builtin_convertvector(bytes, F4) / 255.0f; }

// clamp_byte on four lanes.
I4 clamp_bytes(F4 v) {
    // Vector comparisons give -1 in true lanes and 0 in false ones, so they serve as masks. A NaN
    // lane compares false and ends as 0.
    const I4 positive = v > 0.0f;
    const I4 full = v >= 255.0f;
    // Lanes that are NaN, negative or too large are zeroed before the integer conversion, which is
    // undefined for values that do not fit.
    const F4 safe = (positive & ~full) ? v : F4{} + 0.0f;
    const I4 i = __builtin_convertvector(safe, I4);
    // Rounds halves up: 127.5 truncates to 127 with a remainder of 0.5, so the lane becomes 127 -
    // (-1) = 128.
    const I4 up = (safe - __builtin_convertvector(i, F4)) >= 0.5f;
    return full ? I4{} + 255 : (positive ? i - up : I4{} + 0);  // a true lane is -1
}

// Four consecutive bytes as lanes, and back.
using B4 = std::uint8_t __attribute__((vector_size(4)));
I4 load_bytes(const std::uint8_t* p) {
    B4 b;
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(b, I4);
}
void store_bytes(std::uint8_t* p, I4 v) {
    // Narrowing keeps only the low byte of a lane, so the values must already lie in 0 to 255.
    const B4 b = __builtin_convertvector(v, B4);
    std::memcpy(p, &b, 4);
}

// One row of the round stamp of stamp_tip_dab: columns sx0..=sx1 of row py.
void tip_dab_row(const Canvas& cv, StrokeBuffers stroke, float x, float y, float r, float hard2, std::uint32_t color,
                 float opacity, float a_col, float cap, bool erase, std::uint32_t py, std::uint32_t sx0,
                 std::uint32_t sx1) {
    // The caller must have checked that the coverage and earlier-pixel buffers exist and span the
    // whole layer, and that sx0 <= sx1; the pointers below are taken without a test.
    const float fy = static_cast<float>(py) - y;
    const float fy2 = fy * fy;
    const float rr = r * r;
    const float span = rr - hard2 + 1e-6f;
    const std::size_t row = static_cast<std::size_t>(py) * cv.width;
    std::uint8_t* coverage = stroke.coverage->data() + row;
    const std::uint8_t* before = stroke.before->data() + row * 4;
    std::uint8_t* pixels = cv.pixels.data() + row * 4;
    const std::uint8_t* selection = cv.selection ? cv.selection->data() : nullptr;
    const std::size_t selection_size = cv.selection ? cv.selection->size() : 0;
    const F4 colour_rgb[3] = {F4{} + static_cast<float>(color & 0xFFu), F4{} + static_cast<float>((color >> 8) & 0xFFu),
                              F4{} + static_cast<float>((color >> 16) & 0xFFu)};
    const std::uint64_t end = std::uint64_t{sx1} + 1;
    for (std::uint64_t px = sx0; px < end; px += 4) {
        const auto col = static_cast<std::uint32_t>(px);
        // Columns 3 to 8 take two passes, one of 4 lanes and one of 2. A short pass goes lane by
        // lane in memory, since a full load or store could run past the end of the buffer.
        const std::uint32_t lanes = static_cast<std::uint32_t>(std::min<std::uint64_t>(4, end - px));
        const I4 valid = I4{0, 1, 2, 3} < static_cast<std::int32_t>(lanes);
        // Columns below 2^24 are exact floats, so col + k is float(col + k).
        F4 fx = F4{0.0f, 1.0f, 2.0f, 3.0f} + static_cast<float>(col);
        if (col >= (1u << 24) - 4)
            for (int k = 0; k < 4; ++k) fx[k] = static_cast<float>(col + static_cast<std::uint32_t>(k));
        fx -= x;
        I4 old, m;
        if (lanes == 4) {
            old = load_bytes(coverage + col);
        } else {
            old = I4{};
            for (std::uint32_t k = 0; k < lanes; ++k) old[k] = coverage[col + k];
        }
        if (!selection) {
            m = I4{} + 255;
        } else {
            for (int k = 0; k < 4; ++k) {
                const std::size_t i = row + col + static_cast<std::uint32_t>(k);
                m[k] = i < selection_size ? selection[i] : 0;
            }
        }
        const F4 d2 = fx * fx + fy2;
        // The distance test is negated like the scalar skip, so both treat a NaN distance alike;
        // such a lane then drops out at f > 0.
        const I4 inside = valid & ~(d2 > rr) & (m != 0);
        if (!(inside[0] | inside[1] | inside[2] | inside[3])) continue;
        F4 f = 1.0f - (d2 - hard2) / span;
        f = f < 0.0f ? F4{} + 0.0f : f;
        f = 1.0f < f ? F4{} + 1.0f : f;
        // Applied last so the hard core overrides the falloff formula, giving the result of the
        // scalar early return.
        f = d2 <= hard2 ? F4{} + 1.0f : f;
        const I4 active = inside & (f > 0.0f);
        if (!(active[0] | active[1] | active[2] | active[3])) continue;
        const F4 weight = unit4(m);
        // The factors stand in the order of the scalar code. Regrouping them could change the
        // rounding and so the bytes.
        const F4 a = weight * f * opacity * a_col;
        const F4 c0 = unit4(old);
        F4 c = c0 + (1.0f - c0) * a;
        // A partly selected pixel takes the stroke by its share.
        const F4 ceiling = cap * weight;
        // Picks the same operand as std::min in raise_coverage, so a NaN passes through here and
        // becomes the ceiling on the next line.
        c = ceiling < c ? ceiling : c;
        c = c != c ? ceiling : c;  // NaN
        const I4 cov = clamp_bytes(c * 255.0f);
        // Lanes outside the dab keep their old coverage, because a full store writes all four
        // bytes back.
        const I4 kept = active ? cov : old;
        if (lanes == 4) {
            store_bytes(coverage + col, kept);
        } else {
            for (std::uint32_t k = 0; k < lanes; ++k) coverage[col + k] = static_cast<std::uint8_t>(kept[k]);
        }
        // The pixel already holds the colour laid at an unchanged coverage.
        const I4 draw = active & ~((cov == old) & (old != 0));
        if (!(draw[0] | draw[1] | draw[2] | draw[3])) continue;
        U4 before_px{}, out_px{};
        if (lanes == 4) {
            std::memcpy(&before_px, before + std::size_t{col} * 4, 16);
            std::memcpy(&out_px, pixels + std::size_t{col} * 4, 16);
        } else {
            // A vector lane has no address: go through a scalar.
            for (std::uint32_t k = 0; k < lanes; ++k) {
                std::uint32_t b, o;
                std::memcpy(&b, before + std::size_t{col + k} * 4, 4);
                std::memcpy(&o, pixels + std::size_t{col + k} * 4, 4);
                before_px[k] = b;
                out_px[k] = o;
            }
        }
        I4 base[4];
        // Shifting by 8 per channel finds R, G, B and A in memory order only on a little-endian
        // machine. The packing into laid_px relies on the same order.
        for (int ch = 0; ch < 4; ++ch) base[ch] = reinterpret_cast<I4>((before_px >> (8 * ch)) & 0xFFu);
        I4 bytes[4]{};
        if (erase) {
            bytes[3] = clamp_bytes((1.0f - c) * __builtin_convertvector(base[3], F4));
        } else {
            // The coverage write: the colour at coverage 255, the before pixel
            // at 0, else the colour painted over it at that coverage.
            const F4 s = unit4(cov);
            const F4 t = unit4(base[3]);
            // Source-over with straight alpha: the summed colour is divided by the resulting
            // alpha. Over a fully transparent pixel t is 0, so a red of 200 at coverage 128 stays
            // 200 and the alpha becomes 128.
            const F4 o = (1.0f - s) * t + s;
            const I4 gone = o <= 0.0f;
            // A divisor of 1 stands in where the resulting alpha is 0; those lanes are replaced by
            // 0 below.
            const F4 safe_o = gone ? F4{} + 1.0f : o;
            for (int ch = 0; ch < 3; ++ch) {
                const I4 mixed =
                    clamp_bytes((__builtin_convertvector(base[ch], F4) * t * (1.0f - s) + s * colour_rgb[ch]) / safe_o);
                const I4 laid = gone ? I4{} + 0 : mixed;
                const I4 full = I4{} + static_cast<std::int32_t>((color >> (8 * ch)) & 0xFFu);
                // Full and zero coverage bypass the arithmetic, so the exact colour or the exact
                // earlier pixel is written, as coverage_write does.
                bytes[ch] = cov == 255 ? full : (cov == 0 ? base[ch] : laid);
            }
            const I4 alpha = gone ? I4{} + 0 : clamp_bytes(o * 255.0f);
            bytes[3] = cov == 255 ? I4{} + 255 : (cov == 0 ? base[3] : alpha);
        }
        // Erasing changes only the alpha byte.
        const U4 laid_px = erase ? (out_px & 0x00FFFFFFu) | reinterpret_cast<U4>(bytes[3]) << 24
                                 : reinterpret_cast<U4>(bytes[0]) | reinterpret_cast<U4>(bytes[1]) << 8 |
                                       reinterpret_cast<U4>(bytes[2]) << 16 | reinterpret_cast<U4>(bytes[3]) << 24;
        out_px = reinterpret_cast<U4>(draw) ? laid_px : out_px;
        if (lanes == 4) {
            std::memcpy(pixels + std::size_t{col} * 4, &out_px, 16);
        } else {
            // Writes back drawn lanes only, so columns beyond the span are left untouched.
            for (std::uint32_t k = 0; k < lanes; ++k)
                if (draw[k]) {
                    const std::uint32_t o = out_px[k];
                    std::memcpy(pixels + std::size_t{col + k} * 4, &o, 4);
                }
        }
    }
}

}  // namespace

// Brings any input into the range TipFrame can use. A roundness of 0, below 0 or NaN means fully
// round, 0.005 becomes 0.01 and 3 becomes 1; an angle that is not finite becomes 0.
DabShape DabShape::of(float angle, float roundness) {
    DabShape s;
    s.angle = std::isfinite(angle) ? angle : 0.0f;
    s.roundness = roundness > 0.0f ? std::min(std::max(roundness, 0.01f), 1.0f) : 1.0f;
    return s;
}

// Paints directly over the current pixels and keeps no record of the stroke, so overlapping dabs
// go on adding up without a cap.
void stamp_round_dab(const Canvas& cv, float x, float y, float size, float hardness, std::uint32_t color, float opacity,
                     bool erase, const TipMask* tip, DabShape shape) {
    if (!cv.usable()) return;
    const std::uint32_t t_side = tip_side(tip);
    if (tip && t_side == 0) return;
    // A mask of 3 bytes rounds to a side of 2, which would need 4 bytes, so it is refused before
    // any lookup can read past its end.
    if (tip && static_cast<std::size_t>(t_side) * t_side > tip->size()) return;
    // A radius of at least half a pixel lets a very small dab still reach a pixel centre.
    const float r = std::max(size * 0.5f, 0.5f);
    const Box b = box_of(x, y, r, cv.width, cv.height);
    const float hard = hardness * r;
    const float a_col = alpha_of(color) / 255.0f;
    const TipFrame frame(shape);
    for (std::uint32_t py = b.y0; py <= b.y1; ++py) {
        const auto [sx0, sx1] = row_span(b, x, y, r, py);
        for (std::uint32_t px = sx0; px <= sx1; ++px) {
            const auto [fx, fy] = frame(static_cast<float>(px) - x, static_cast<float>(py) - y);
            const float d2 = fx * fx + fy * fy;
            if (d2 > r * r) continue;
            const std::size_t i = static_cast<std::size_t>(py) * cv.width + px;
            const std::uint8_t m = stamp_selection(cv, i);
            if (m == 0) continue;
            const float f = tip_or_falloff(tip, t_side, fx, fy, r, size, d2, hard * hard);
            if (!(f > 0.0f)) continue;
            const std::uint8_t a = clamp_byte(m / 255.0f * f * opacity * a_col * 255.0f);
            std::uint8_t* p = cv.pixels.data() + i * 4;
            if (erase)
                erase_write(p, a);
            else
                paint_write(p, color, a);
        }
    }
}

// Builds coverage over the stroke when both stroke buffers are present and large enough, else
// falls back to stamp_round_dab, where coverage_cap has no effect.
void stamp_tip_dab(const Canvas& cv, float x, float y, float size, float hardness, std::uint32_t color, float opacity,
                   bool erase, StrokeBuffers stroke, float coverage_cap, const TipMask* tip, DabShape shape) {
    const std::size_t n = cv.pixel_count();
    if (cv.pixels.size() < n * 4 || !stroke.coverage || stroke.coverage->size() < n || !stroke.before ||
        stroke.before->size() < n * 4) {
        stamp_round_dab(cv, x, y, size, hardness, color, opacity, erase, tip, shape);
        return;
    }
    if (!cv.usable()) return;
    const std::uint32_t t_side = tip_side(tip);
    if (tip && (t_side == 0 || static_cast<std::size_t>(t_side) * t_side > tip->size())) return;
    const float r = std::max(size * 0.5f, 0.5f);
    const Box b = box_of(x, y, r, cv.width, cv.height);
    const float hard = hardness * r;
    const float a_col = alpha_of(color) / 255.0f;
    // The row version covers only the plain upright disc. A change to the falloff, selection or
    // coverage rules in the loop below must be made in tip_dab_row too.
    if (!tip && shape.is_round_upright()) {
        for (std::uint32_t py = b.y0; py <= b.y1; ++py) {
            const auto [sx0, sx1] = row_span(b, x, y, r, py);
            if (sx0 <= sx1)
                tip_dab_row(cv, stroke, x, y, r, hard * hard, color, opacity, a_col, coverage_cap, erase, py, sx0, sx1);
        }
        return;
    }
    // A turned or squashed tip lies within the disc of its long axis.
    const TipFrame frame(shape);
    for (std::uint32_t py = b.y0; py <= b.y1; ++py) {
        const auto [sx0, sx1] = row_span(b, x, y, r, py);
        for (std::uint32_t px = sx0; px <= sx1; ++px) {
            const auto [fx, fy] = frame(static_cast<float>(px) - x, static_cast<float>(py) - y);
            const float d2 = fx * fx + fy * fy;
            if (d2 > r * r) continue;
            const std::size_t i = static_cast<std::size_t>(py) * cv.width + px;
            const std::uint8_t m = stamp_selection(cv, i);
            if (m == 0) continue;
            const float f = tip_or_falloff(tip, t_side, fx, fy, r, size, d2, hard * hard);
            if (!(f > 0.0f)) continue;
            std::uint8_t& cov = (*stroke.coverage)[i];
            const std::uint8_t old = cov;
            // A partly selected pixel takes the stroke by its share.
            const float c = raise_coverage(cov, m / 255.0f * f * opacity * a_col, coverage_cap * (m / 255.0f));
            // Overlapping dabs of one stroke mostly leave the coverage where
            // it was: the pixel already holds the colour laid at it.
            if (cov == old && old != 0) continue;
            std::uint8_t* out = cv.pixels.data() + i * 4;
            const std::uint8_t* base = stroke.before->data() + i * 4;
            if (erase) {
                // Starts from the alpha before the stroke, so repeated dabs do not erase twice:
                // coverage 0.25 over an alpha of 200 leaves 150. The colour bytes stay as they
                // are.
                out[3] = clamp_byte((1.0f - c) * base[3]);
            } else {
                coverage_write(out, base, color, c, false);
            }
        }
    }
}

// Averages the 5 x 5 pixels around the point, weighted by alpha so faint pixels count for little.
// A red of 200 at alpha 255 and one of 100 at alpha 51 give (200 + 20) / 1.2, or 183. Pixels off
// the layer are left out.
std::optional<std::uint32_t> sample_canvas_color(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                 std::uint32_t height, float x, float y) {
    const std::int64_t cx = saturating_cast<std::int64_t>(std::round(x));
    const std::int64_t cy = saturating_cast<std::int64_t>(std::round(y));
    float sr = 0, sg = 0, sb = 0, sw = 0;
    for (std::int64_t py = cy - 2; py <= cy + 2; ++py)
        for (std::int64_t px = cx - 2; px <= cx + 2; ++px) {
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            const std::size_t i = (static_cast<std::size_t>(py) * width + static_cast<std::size_t>(px)) * 4;
            if (i + 4 > pixels.size()) continue;
            const float w = pixels[i + 3] / 255.0f;
            // Alphas of 0 to 2 are ignored; if nothing else is in reach, the result is empty
            // instead of a division by 0.
            if (w <= 0.01f) continue;
            sr += pixels[i] * w, sg += pixels[i + 1] * w, sb += pixels[i + 2] * w, sw += w;
        }
    if (sw <= 0.0f) return std::nullopt;
    return static_cast<std::uint32_t>(clamp_byte(sr / sw)) | (static_cast<std::uint32_t>(clamp_byte(sg / sw)) << 8) |
           (static_cast<std::uint32_t>(clamp_byte(sb / sw)) << 16);
}

void render_dab(const Canvas& cv, const Dab& d, StrokeBuffers stroke) {
    // The negated comparisons also turn away NaN sizes and opacities. A zero width or height must
    // stop here, since box_of needs at least one pixel each way.
    if (cv.width == 0 || cv.height == 0 || !(d.size > 0.0f) || !(d.opacity > 0.0f)) return;
    const float p = std::clamp(d.pressure, 0.0f, 1.0f);
    if (!(p > 0.0f)) return;
    std::uint32_t color = d.color;
    // Drawn once per dab, so the dab has one varied colour; each call also moves the remembered
    // drift on.
    if (d.color_variant && d.variant_amount > 0.0f) color = jitter_color(color, d.variant_amount);
    const MediaModels& mm = media_models();
    const float x = d.x, y = d.y, s = d.size, o = d.opacity, h = d.hardness;
    const bool e = d.erase;
    auto standard = [&](MediaModels::Standard f) {
        // A media model that is not set leaves its style drawing nothing.
        if (f) f(cv, x, y, s, p, color, o, h, e);
    };
    auto scatter = [&](MediaModels::Scatter f) {
        if (f) f(cv, x, y, s, p, color, o, h, e, d.color_variant, d.variant_amount, d.density);
    };
    switch (static_cast<BrushStyle>(d.style)) {
        case BrushStyle::Square: render_square_dab(cv, x, y, s, p, color, o, h, e); break;
        case BrushStyle::Star:
            if (mm.star) mm.star(cv, x, y, s, p, color, o, h, e, d.angle, d.roundness, d.density);
            break;
        case BrushStyle::Noise:
            if (mm.grain) mm.grain(cv, x, y, s, p, color, o, h, e, d.density, false);
            break;
        case BrushStyle::Texture:
            if (mm.grain) mm.grain(cv, x, y, s, p, color, o, h, e, d.density, true);
            break;
        case BrushStyle::Spray:
            if (mm.spray) {
                // The particle count grows with size up to 50 and then levels off: size 25 gives
                // 0.75 of spray_density, size 50 or more gives all of it.
                const float count = (std::min(s / 100.0f, 0.5f) + 0.5f) * static_cast<float>(d.spray_density);
                mm.spray(cv, x, y, s, d.spray_particle_size, saturating_cast<std::uint32_t>(count), p, color, o, h, e);
            }
            break;
        case BrushStyle::Pencil:
            if (mm.grain) mm.grain(cv, x, y, s, p, color, o, h, e, 0.8f * p + 0.75f, false);
            // The grain scale follows pressure, not the dab's density: 1.55 at full pressure and
            // 0.95 at a quarter.
            break;
        case BrushStyle::Pen: coverage_ellipse(cv, d, p, color, std::clamp(d.roundness, 0.08f, 1.0f), stroke); break;
        case BrushStyle::InkPen:
            // The pen tip is held to at most 0.38 of its length in width, so even a roundness of 1
            // gives a narrow ellipse.
            coverage_ellipse(cv, d, p, color, std::clamp(std::min(d.roundness, 0.38f), 0.08f, 1.0f), stroke);
            break;
        case BrushStyle::Calligraphy:
            stamp_ellipse_dab(cv, x, y, s * p, edge_hardness(0.85f, h), d.angle, std::clamp(d.roundness, 0.08f, 0.45f),
                              color, o * p, e);
            break;
        case BrushStyle::Marker:
            // Pressure acts on both size and opacity, and the marker stays translucent: full
            // opacity at half pressure lays 0.36.
            stamp_ellipse_dab(cv, x, y, s * p, edge_hardness(0.8f, h), d.angle, std::clamp(d.roundness, 0.25f, 1.0f),
                              color, o * p * 0.72f, e);
            break;
        case BrushStyle::Charcoal: standard(mm.charcoal); break;
        case BrushStyle::Leaf: scatter(mm.leaf); break;
        case BrushStyle::Rock: standard(mm.rock); break;
        case BrushStyle::Meadow: scatter(mm.meadow); break;
        case BrushStyle::Wood: standard(mm.wood); break;
        case BrushStyle::Watercolor:
            if (mm.watercolor) mm.watercolor(cv, x, y, s, p, color, o, h, e, d.density);
            break;
        case BrushStyle::Sketch:
            if (mm.sketch && d.sketch_context) mm.sketch(cv, x, y, s, p, color, o, h, e, *d.sketch_context);
            break;
        case BrushStyle::Hatch: standard(mm.hatch); break;
        case BrushStyle::Glow: standard(mm.glow); break;
        case BrushStyle::Airbrush: standard(mm.airbrush); break;
        case BrushStyle::Crayon: standard(mm.crayon); break;
        case BrushStyle::Clouds: standard(mm.clouds); break;
        case BrushStyle::Dirt: scatter(mm.dirt); break;
        case BrushStyle::Tree: standard(mm.tree); break;
        case BrushStyle::Bristle: render_bristle_dab(cv, x, y, s, p, color, o, d.angle, e, h); break;
        default: break;  // the wet styles and the engine's own dab styles never come here
    }
}

}  // namespace mesk::brush_engine
