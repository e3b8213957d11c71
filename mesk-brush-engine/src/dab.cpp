#include "mesk/brush_engine/dab.hpp"

#include <algorithm>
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
    auto lo = [](float v, std::uint32_t n) {
        return static_cast<std::uint32_t>(std::clamp<std::int64_t>(saturating_cast<std::int64_t>(v), 0, n - 1));
    };
    return {lo(std::floor(x - r), w), lo(std::floor(y - r), h), lo(std::ceil(x + r), w), lo(std::ceil(y + r), h)};
}

// The columns of row py that can lie within r of the centre, one wider on
// each side than the disc so the exact distance test inside decides.
std::pair<std::uint32_t, std::uint32_t> row_span(const Box& b, float x, float y, float r, std::uint32_t py) {
    const float dy = static_cast<float>(py) - y;
    const float half = std::sqrt(std::max(r * r - dy * dy, 0.0f));
    const auto lo = saturating_cast<std::int64_t>(std::floor(x - half)) - 1;
    const auto hi = saturating_cast<std::int64_t>(std::ceil(x + half)) + 1;
    // A disc wholly left of the layer: an empty span, not a wrapped-around one.
    if (hi < static_cast<std::int64_t>(b.x0)) return {1, 0};
    return {static_cast<std::uint32_t>(std::max<std::int64_t>(lo, b.x0)),
            static_cast<std::uint32_t>(std::min<std::int64_t>(hi, b.x1))};
}

float tip_or_falloff(const TipMask* tip, std::uint32_t t_side, float px, float py, float x, float y, float r,
                     float size, float d2, float hard2) {
    if (tip) {
        const float tx = std::round((px - x + r) * static_cast<float>(t_side) / size);
        const float ty = std::round((py - y + r) * static_cast<float>(t_side) / size);
        if (!(tx >= 0.0f && ty >= 0.0f && tx < static_cast<float>(t_side) && ty < static_cast<float>(t_side)))
            return 0.0f;
        return (*tip)[static_cast<std::size_t>(ty) * t_side + static_cast<std::size_t>(tx)] / 255.0f;
    }
    const float r2 = r * r;
    if (d2 <= hard2) return 1.0f;
    return std::clamp(1.0f - (d2 - hard2) / (r2 - hard2 + 1e-6f), 0.0f, 1.0f);
}

// The selection byte of a pixel for the stamps: beyond the mask counts as 0.
std::uint8_t stamp_selection(const Canvas& c, std::size_t index) {
    if (!c.selection) return 255;
    return index < c.selection->size() ? (*c.selection)[index] : 0;
}

std::uint32_t tip_side(const TipMask* tip) {
    return tip ? static_cast<std::uint32_t>(std::round(std::sqrt(static_cast<float>(tip->size())))) : 0;
}

// Lays the colour with stroke coverage k over the base pixel.
void coverage_write(std::uint8_t* out, const std::uint8_t* base, std::uint32_t color, float c, bool erase) {
    if (erase) {
        out[0] = base[0], out[1] = base[1], out[2] = base[2];
        out[3] = clamp_byte((1.0f - c) * base[3]);
        return;
    }
    const std::uint8_t cov = clamp_byte(c * 255.0f);
    const float k = cov / 255.0f;
    std::uint8_t px[4] = {base[0], base[1], base[2], base[3]};
    if (k >= 1.0f) {
        px[0] = static_cast<std::uint8_t>(color), px[1] = static_cast<std::uint8_t>(color >> 8);
        px[2] = static_cast<std::uint8_t>(color >> 16), px[3] = 255;
    } else if (k > 0.0f) {
        paint_write(px, color, cov);
    }
    std::copy_n(px, 4, out);
}

float raise_coverage(std::uint8_t& byte, float a, float cap) {
    const float c0 = byte / 255.0f;
    float c = std::min(c0 + (1.0f - c0) * a, cap);
    if (std::isnan(c)) c = cap;
    byte = clamp_byte(c * 255.0f);
    return c;
}

// Pen and InkPen within a stroke: an ellipse whose coverage accumulates.
void coverage_ellipse(const Canvas& cv, const Dab& d, float p, std::uint32_t color, float rn, StrokeBuffers stroke) {
    const float s = d.size * p, o = d.opacity * p;
    if (!stroke.coverage) {
        stamp_ellipse_dab(cv, d.x, d.y, s, 0.98f, d.angle, rn, color, o, d.erase);
        return;
    }
    const std::size_t n = cv.pixel_count();
    if (cv.pixels.size() < n * 4 || stroke.coverage->size() < n || (stroke.before && stroke.before->size() < n * 4))
        return;
    const float r = std::max(0.5f * s, 0.5f);
    const Box b = box_of(d.x, d.y, r, cv.width, cv.height);
    const float rr = std::max(rn * r, 0.001f);
    const float co = std::cos(d.angle), si = std::sin(d.angle);
    const float cap = std::clamp(d.coverage_cap, 0.0f, 1.0f);
    const float hh = (0.98f * r) * (0.98f * r);
    const float a_col = alpha_of(color) / 255.0f;
    for (std::uint32_t py = b.y0; py <= b.y1; ++py)
        for (std::uint32_t px = b.x0; px <= b.x1; ++px) {
            const float fx = static_cast<float>(px) - d.x, fy = static_cast<float>(py) - d.y;
            const float u = (fx * co + fy * si) / r, v = (fy * co - fx * si) / rr;
            const float q2 = u * u + v * v;
            if (q2 > 1.0f) continue;
            const std::size_t i = static_cast<std::size_t>(py) * cv.width + px;
            // Beyond a short selection the coverage ellipse still paints.
            const float m = cv.selection && i < cv.selection->size() ? (*cv.selection)[i] / 255.0f : 1.0f;
            if (m <= 0.0f) continue;
            const float q = q2 * r * r;
            const float f = q <= hh ? 1.0f : std::clamp(1.0f - (q - hh) / (r * r - hh + 1e-6f), 0.0f, 1.0f);
            std::uint8_t& cov = (*stroke.coverage)[i];
            const std::uint8_t old = cov;
            const float c = raise_coverage(cov, m * f * o * a_col, cap);
            // The pixel already holds the colour laid at this coverage.
            if (cov == old && old != 0) continue;
            std::uint8_t* out = cv.pixels.data() + i * 4;
            const std::uint8_t* base = stroke.before ? stroke.before->data() + i * 4 : out;
            coverage_write(out, base, color, c, d.erase);
        }
}

}  // namespace

void stamp_round_dab(const Canvas& cv, float x, float y, float size, float hardness, std::uint32_t color,
                     float opacity, bool erase, const TipMask* tip) {
    if (!cv.usable()) return;
    const std::uint32_t t_side = tip_side(tip);
    if (tip && t_side == 0) return;
    if (tip && static_cast<std::size_t>(t_side) * t_side > tip->size()) return;
    const float r = std::max(size * 0.5f, 0.5f);
    const Box b = box_of(x, y, r, cv.width, cv.height);
    const float hard = hardness * r;
    const float a_col = alpha_of(color) / 255.0f;
    for (std::uint32_t py = b.y0; py <= b.y1; ++py) {
        const auto [sx0, sx1] = row_span(b, x, y, r, py);
        for (std::uint32_t px = sx0; px <= sx1; ++px) {
            const float fx = static_cast<float>(px) - x, fy = static_cast<float>(py) - y;
            const float d2 = fx * fx + fy * fy;
            if (d2 > r * r) continue;
            const std::size_t i = static_cast<std::size_t>(py) * cv.width + px;
            const std::uint8_t m = stamp_selection(cv, i);
            if (m == 0) continue;
            const float f = tip_or_falloff(tip, t_side, static_cast<float>(px), static_cast<float>(py), x, y, r, size,
                                           d2, hard * hard);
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

void stamp_tip_dab(const Canvas& cv, float x, float y, float size, float hardness, std::uint32_t color,
                   float opacity, bool erase, StrokeBuffers stroke, float coverage_cap, const TipMask* tip) {
    const std::size_t n = cv.pixel_count();
    if (cv.pixels.size() < n * 4 || !stroke.coverage || stroke.coverage->size() < n || !stroke.before ||
        stroke.before->size() < n * 4) {
        stamp_round_dab(cv, x, y, size, hardness, color, opacity, erase, tip);
        return;
    }
    if (!cv.usable()) return;
    const std::uint32_t t_side = tip_side(tip);
    if (tip && (t_side == 0 || static_cast<std::size_t>(t_side) * t_side > tip->size())) return;
    const float r = std::max(size * 0.5f, 0.5f);
    const Box b = box_of(x, y, r, cv.width, cv.height);
    const float hard = hardness * r;
    const float a_col = alpha_of(color) / 255.0f;
    for (std::uint32_t py = b.y0; py <= b.y1; ++py) {
        const auto [sx0, sx1] = row_span(b, x, y, r, py);
        for (std::uint32_t px = sx0; px <= sx1; ++px) {
            const float fx = static_cast<float>(px) - x, fy = static_cast<float>(py) - y;
            const float d2 = fx * fx + fy * fy;
            if (d2 > r * r) continue;
            const std::size_t i = static_cast<std::size_t>(py) * cv.width + px;
            const std::uint8_t m = stamp_selection(cv, i);
            if (m == 0) continue;
            const float f = tip_or_falloff(tip, t_side, static_cast<float>(px), static_cast<float>(py), x, y, r, size,
                                           d2, hard * hard);
            if (!(f > 0.0f)) continue;
            std::uint8_t& cov = (*stroke.coverage)[i];
            const std::uint8_t old = cov;
            const float c = raise_coverage(cov, m / 255.0f * f * opacity * a_col, coverage_cap);
            // Overlapping dabs of one stroke mostly leave the coverage where
            // it was: the pixel already holds the colour laid at it.
            if (cov == old && old != 0) continue;
            std::uint8_t* out = cv.pixels.data() + i * 4;
            const std::uint8_t* base = stroke.before->data() + i * 4;
            if (erase) {
                out[3] = clamp_byte((1.0f - c) * base[3]);
            } else {
                coverage_write(out, base, color, c, false);
            }
        }
    }
}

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
            if (w <= 0.01f) continue;
            sr += pixels[i] * w, sg += pixels[i + 1] * w, sb += pixels[i + 2] * w, sw += w;
        }
    if (sw <= 0.0f) return std::nullopt;
    return static_cast<std::uint32_t>(clamp_byte(sr / sw)) | (static_cast<std::uint32_t>(clamp_byte(sg / sw)) << 8) |
           (static_cast<std::uint32_t>(clamp_byte(sb / sw)) << 16);
}

void render_dab(const Canvas& cv, const Dab& d, StrokeBuffers stroke) {
    if (cv.width == 0 || cv.height == 0 || !(d.size > 0.0f) || !(d.opacity > 0.0f)) return;
    const float p = std::clamp(d.pressure, 0.0f, 1.0f);
    if (!(p > 0.0f)) return;
    std::uint32_t color = d.color;
    if (d.color_variant && d.variant_amount > 0.0f) color = jitter_color(color, d.variant_amount);
    const MediaModels& mm = media_models();
    const float x = d.x, y = d.y, s = d.size, o = d.opacity, h = d.hardness;
    const bool e = d.erase;
    auto standard = [&](MediaModels::Standard f) {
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
                const float count = (std::min(s / 100.0f, 0.5f) + 0.5f) * static_cast<float>(d.spray_density);
                mm.spray(cv, x, y, s, d.spray_particle_size, saturating_cast<std::uint32_t>(count), p, color, o, h, e);
            }
            break;
        case BrushStyle::Pencil:
            if (mm.grain) mm.grain(cv, x, y, s, p, color, o, h, e, 0.8f * p + 0.75f, false);
            break;
        case BrushStyle::Pen: coverage_ellipse(cv, d, p, color, std::clamp(d.roundness, 0.08f, 1.0f), stroke); break;
        case BrushStyle::InkPen:
            coverage_ellipse(cv, d, p, color, std::clamp(std::min(d.roundness, 0.38f), 0.08f, 1.0f), stroke);
            break;
        case BrushStyle::Calligraphy:
            stamp_ellipse_dab(cv, x, y, s * p, std::max(h, 0.85f), d.angle, std::clamp(d.roundness, 0.08f, 0.45f),
                              color, o * p, e);
            break;
        case BrushStyle::Marker:
            stamp_ellipse_dab(cv, x, y, s * p, std::max(h, 0.65f), d.angle, std::clamp(d.roundness, 0.25f, 1.0f),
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
        case BrushStyle::Bristle: render_bristle_dab(cv, x, y, s, p, color, o, d.angle, e); break;
        default: break;  // the wet styles and the engine's own dab styles never come here
    }
}

}  // namespace mesk::brush_engine
