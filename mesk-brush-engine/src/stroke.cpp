#include "mesk/brush_engine/stroke.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/color_mix.hpp"
#include "mesk/brush_engine/dab.hpp"
#include "mesk/brush_engine/primitives.hpp"
#include "mesk/brush_engine/wet_paint.hpp"
#include "mesk/support/rng.hpp"

namespace mesk::brush_engine {
namespace {

constexpr float kEps = 1.1920929e-7f;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float unit() { return rng::thread_rng().next_f32(); }

bool is_wet_style(std::uint32_t style) {
    return style < kBrushStyleCount && always_paints_wet(static_cast<BrushStyle>(style));
}

// The buffers one stroke piece paints its marks into before they are laid.
struct StrokeScratch {
    std::vector<std::uint8_t> pixels;
    Bytes selection;
};

// How far past its centre a dab of the style can reach, in pixels.
float dab_reach(const Dab& d) {
    const float s = std::max(d.size, 0.0f);
    float f = 1.0f;
    switch (static_cast<BrushStyle>(d.style)) {
        case BrushStyle::Star: f = 1.8f; break;
        case BrushStyle::Leaf:
        case BrushStyle::Meadow: f = 3.0f; break;
        case BrushStyle::Watercolor: f = 1.4f; break;
        case BrushStyle::Clouds:
        case BrushStyle::Tree: f = 2.5f; break;
        case BrushStyle::Spray: return s + std::max(d.spray_particle_size, 0.0f) * 0.5f + 2.0f;
        default: break;
    }
    return f * s + 2.0f;
}

// Whether the stroke's coverage and starting pixels cover the canvas.
bool holds_stroke(const Canvas& cv, StrokeBuffers stroke) {
    const std::size_t n = cv.pixel_count();
    return cv.usable() && stroke.coverage && stroke.coverage->size() >= n && stroke.before &&
           stroke.before->size() >= n * 4;
}

// How much of a pixel the selection lets a stroke cover: a feathered edge
// fades the stroke however often its marks pass over it. Past the end of a
// short selection the marks themselves decide.
float selection_weight(const Canvas& cv, std::size_t i) {
    return cv.selection && i < cv.selection->size() ? (*cv.selection)[i] / 255.0f : 1.0f;
}

// Marks that a model paints straight into the pixels, laid as part of the
// stroke: `paint` draws them alone into a clear scratch over the box [x0, x1)
// x [y0, y1), given the scratch and the box's origin, and the stroke's
// coverage of each pixel grows by their alpha up to the cap. The pixel is the
// stroke so far, with the marks over it, laid over the picture as it was when
// the stroke began; so however often the stroke's marks overlap, it covers
// that picture no more than the brush's opacity. Erasing marks are painted
// for their shape: their alpha is what they remove.
template <typename Paint>
void lay_capped(const Canvas& cv, StrokeBuffers stroke, float x0, float y0, float x1, float y1, float cap_value,
                bool erase, StrokeScratch& scratch, Paint&& paint) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    auto lo = [](float v, std::uint32_t n) {
        return static_cast<std::uint32_t>(std::clamp(std::floor(v), 0.0f, static_cast<float>(n)));
    };
    const std::uint32_t bx0 = lo(x0, cv.width), by0 = lo(y0, cv.height);
    const std::uint32_t bx1 = lo(x1, cv.width), by1 = lo(y1, cv.height);
    if (bx1 <= bx0 || by1 <= by0) return;
    const std::uint32_t bw = bx1 - bx0, bh = by1 - by0;
    scratch.pixels.assign(static_cast<std::size_t>(bw) * bh * 4, 0);
    Selection selection;
    if (cv.selection) {
        scratch.selection.assign(static_cast<std::size_t>(bw) * bh, 0);
        const auto& sel = *cv.selection;
        for (std::uint32_t y = 0; y < bh; ++y)
            for (std::uint32_t x = 0; x < bw; ++x) {
                const std::size_t i = static_cast<std::size_t>(by0 + y) * cv.width + bx0 + x;
                scratch.selection[static_cast<std::size_t>(y) * bw + x] = i < sel.size() ? sel[i] : 0;
            }
        selection = &scratch.selection;
    }
    paint(Canvas{scratch.pixels, bw, bh, selection}, static_cast<float>(bx0), static_cast<float>(by0));

    const float cap = std::isnan(cap_value) ? 1.0f : std::clamp(cap_value, 0.0f, 1.0f);
    for (std::uint32_t y = 0; y < bh; ++y)
        for (std::uint32_t x = 0; x < bw; ++x) {
            const std::uint8_t* mark = scratch.pixels.data() + (static_cast<std::size_t>(y) * bw + x) * 4;
            if (mark[3] == 0) continue;
            const std::size_t i = static_cast<std::size_t>(by0 + y) * cv.width + bx0 + x;
            std::uint8_t& cov = (*stroke.coverage)[i];
            const float c0 = cov / 255.0f;
            const float c1 = std::min(c0 + (1.0f - c0) * (mark[3] / 255.0f), cap * selection_weight(cv, i));
            if (!(c1 > c0)) continue;
            std::uint8_t* out = cv.pixels.data() + i * 4;
            const std::uint8_t* base = stroke.before->data() + i * 4;
            cov = clamp_byte(c1 * 255.0f);
            if (erase) {
                out[3] = clamp_byte((1.0f - c1) * base[3]);
                continue;
            }
            // The stroke so far, premultiplied: the pixel less the picture
            // it lies over.
            const float ba = base[3] / 255.0f, ra = out[3] / 255.0f;
            float laid[3];
            for (int ch = 0; ch < 3; ++ch)
                laid[ch] = std::clamp(out[ch] / 255.0f * ra - (1.0f - c0) * base[ch] / 255.0f * ba, 0.0f, c0);
            // The marks over it, with as much alpha as the coverage grew by.
            const float k = c0 < 1.0f ? (c1 - c0) / (1.0f - c0) : 0.0f;
            const float alpha = c1 + (1.0f - c1) * ba;
            if (!(alpha > 0.0f)) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            for (int ch = 0; ch < 3; ++ch) {
                const float v = k * mark[ch] / 255.0f + (1.0f - k) * laid[ch];
                out[ch] = clamp_byte((v + (1.0f - c1) * base[ch] / 255.0f * ba) / alpha * 255.0f);
            }
            out[3] = clamp_byte(alpha * 255.0f);
        }
}

// Holds what a model that mixes and smears in place made of the box
// [x0, x1) x [y0, y1) to the cap. A pixel is read as the picture the stroke
// began on with a share c of it replaced by some paint; c is the least share
// that gives the pixel (more alpha, less alpha or any channel moved all
// count). A pixel whose share passes the cap is drawn back towards the
// picture until it is the cap: however often the stroke crosses itself, a
// clear layer takes no more alpha than the cap, and paint that was there
// shows through by the rest, also where it was smeared or mixed.
void cap_in_place(const Canvas& cv, StrokeBuffers stroke, float x0, float y0, float x1, float y1, float cap_value) {
    const float full_cap = std::isnan(cap_value) ? 1.0f : std::clamp(cap_value, 0.0f, 1.0f);
    if ((full_cap >= 1.0f && !cv.selection) || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) ||
        !std::isfinite(y1))
        return;
    auto lo = [](float v, std::uint32_t n) {
        return static_cast<std::uint32_t>(std::clamp(std::floor(v), 0.0f, static_cast<float>(n)));
    };
    const std::uint32_t bx0 = lo(x0, cv.width), by0 = lo(y0, cv.height);
    const std::uint32_t bx1 = lo(x1, cv.width), by1 = lo(y1, cv.height);
    // Half a level of slack, so that a pixel the rounding of its own bytes
    // puts a hair past the cap is not rewritten.
    constexpr float kSlack = 0.5f / 255.0f;
    for (std::uint32_t y = by0; y < by1; ++y)
        for (std::uint32_t x = bx0; x < bx1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * cv.width + x;
            std::uint8_t* out = cv.pixels.data() + i * 4;
            const std::uint8_t* base = stroke.before->data() + i * 4;
            if (out[0] == base[0] && out[1] == base[1] && out[2] == base[2] && out[3] == base[3]) continue;
            const float cap = full_cap * selection_weight(cv, i);
            if (cap >= 1.0f) continue;
            // Premultiplied: the picture B, the pixel R.
            const float ba = base[3] / 255.0f, ra = out[3] / 255.0f;
            float b[3], r[3];
            for (int ch = 0; ch < 3; ++ch) b[ch] = base[ch] / 255.0f * ba, r[ch] = out[ch] / 255.0f * ra;
            // R = (1 - c) B + c P for a paint P with 0 <= P_ch <= P_a <= 1.
            float c = 0.0f;
            if (ra > ba) c = (ra - ba) / (1.0f - ba);
            else if (ra < ba) c = (ba - ra) / ba;
            for (int ch = 0; ch < 3; ++ch) {
                if (r[ch] < b[ch]) c = std::max(c, (b[ch] - r[ch]) / b[ch]);
                const float room_b = ba - b[ch], room_r = ra - r[ch];
                if (room_r < room_b) c = std::max(c, (room_b - room_r) / room_b);
            }
            if (!(c > cap + kSlack)) continue;
            const float t = cap / c;
            const float a = ba + t * (ra - ba);
            if (!(a > 0.0f)) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            for (int ch = 0; ch < 3; ++ch) out[ch] = clamp_byte((b[ch] + t * (r[ch] - b[ch])) / a * 255.0f);
            out[3] = clamp_byte(a * 255.0f);
        }
}

// The share of the brush colour in a watercolour dab, the rest being the
// colour under it: 0.58 for a brush that lays its colour at full rate, less
// as it smudges more of the picture along or mixes in less of its colour.
float watercolor_fresh_share(const BrushParams& b) {
    const float rate = std::isnan(b.color_rate) ? 1.0f : std::clamp(b.color_rate, 0.0f, 1.0f);
    const float smudge = std::isnan(b.smudge_rate) ? 0.0f : std::clamp(b.smudge_rate, 0.0f, 1.0f);
    return 0.58f * rate * (1.0f - smudge);
}

// One dab of the dab path laid through lay_capped; `fresh` is the share of
// the brush colour in a watercolour dab.
void capped_dab(const Canvas& cv, const Dab& d, StrokeBuffers stroke, StrokeScratch& scratch, float fresh) {
    const float reach = dab_reach(d);
    float x0 = d.x - reach, y0 = d.y - reach, x1 = d.x + reach + 1.0f, y1 = d.y + reach + 1.0f;
    // A sketch dab draws back to the point before it.
    if (d.sketch_context && !d.sketch_context->empty()) {
        const auto& prev = d.sketch_context->back();
        x0 = std::min(x0, prev[0] - reach), y0 = std::min(y0, prev[1] - reach);
        x1 = std::max(x1, prev[0] + reach + 1.0f), y1 = std::max(y1, prev[1] + reach + 1.0f);
    }
    Dab local = d;
    local.erase = false;
    // A watercolour dab takes up the colour under it, which the clear
    // scratch does not hold: it is mixed here from the picture itself. Where
    // there is nothing to take up, a brush that smudges lays only the share
    // of its own colour.
    if (static_cast<BrushStyle>(d.style) == BrushStyle::Watercolor) {
        if (auto under = sample_canvas_color(cv.pixels, cv.width, cv.height, d.x, d.y))
            local.color = (mix_colors_linear(*under, d.color, fresh) & 0x00FFFFFFu) | (d.color & 0xFF000000u);
        else if (fresh < 0.58f) local.opacity *= fresh / 0.58f;
    }
    lay_capped(cv, stroke, x0, y0, x1, y1, d.coverage_cap, d.erase, scratch,
               [&](const Canvas& box, float ox, float oy) {
                   local.x = d.x - ox;
                   local.y = d.y - oy;
                   // The sketch's points are kept in the picture's frame.
                   auto shift = [&](float sign) {
                       if (!d.sketch_context) return;
                       for (auto& p : *d.sketch_context) p[0] -= sign * ox, p[1] -= sign * oy;
                   };
                   shift(1.0f);
                   render_dab(box, local, {});
                   shift(-1.0f);
               });
}

// The colour of the next mark: the brush colour, shifted a little each time
// when the colour varies.
std::uint32_t varied(const StrokeRequest& q) {
    return q.color_variant && q.variant_amount > 0.0f ? jitter_color(q.color, q.variant_amount) : q.color;
}

// The bristle lines of a stroke piece painted into `cv`, whose origin lies
// at (ox, oy) of the layer.
void bristle_marks(const Canvas& cv, std::span<const PressurePoint> pts, const StrokeRequest& q, float ox, float oy,
                   bool erase) {
    if (pts.size() == 1) {
        const auto& p = pts[0];
        render_bristle_dab(cv, p.x - ox, p.y - oy, q.size * p.pressure, 1.0f, varied(q), q.opacity * p.pressure, q.angle, erase,
                           q.hardness);
        return;
    }
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const auto& p0 = pts[i];
        const auto& p1 = pts[i + 1];
        const float dx = p1.x - p0.x, dy = p1.y - p0.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (i == 0 && q.stroke_start) {
            const float a = std::fabs(dx) + std::fabs(dy) > kEps ? std::atan2(dy, dx) : q.angle;
            render_bristle_dab(cv, p0.x - ox, p0.y - oy, q.size * p0.pressure, 1.0f, varied(q), q.opacity * p0.pressure, a,
                               erase, q.hardness);
        }
        const float m = (p0.pressure + p1.pressure) / 2.0f;
        const float s = q.size * m;
        if (!(s >= 0.5f) || !(len > kEps)) continue;
        const float nx = -dy / len, ny = dx / len;
        const float line_hardness = edge_hardness(0.9f, q.hardness);
        const std::uint32_t color = varied(q);
        const int k = static_cast<int>(std::clamp(std::round(s / 2.5f), 4.0f, 18.0f));
        const float w0 = std::max(s / static_cast<float>(k) * 0.72f, 0.7f), w1 = 0.82f * w0;
        for (int b = 0; b < k; ++b) {
            const float t = ((static_cast<float>(b) + 0.5f) / static_cast<float>(k) - 0.5f) * s * 0.88f;
            const float o = std::min((0.78f + 0.08f * static_cast<float>(b % 3)) * m * q.opacity, 1.0f);
            stamp_tapered_line(cv, p0.x - ox + t * nx, p0.y - oy + t * ny, p1.x - ox + t * nx, p1.y - oy + t * ny,
                               w0, w1, color, o, erase, line_hardness);
        }
    }
}

void bristle_path(const Canvas& cv, std::span<const PressurePoint> pts, const StrokeRequest& q) {
    if (q.color_variant && q.variant_amount > 0.0f) reset_color_jitter_drift();
    if (!holds_stroke(cv, q.stroke)) {
        bristle_marks(cv, pts, q, 0.0f, 0.0f, q.erase);
        return;
    }
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (const auto& p : pts) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    const float reach = std::max(q.size, 0.0f) + 2.0f;
    StrokeScratch scratch;
    lay_capped(cv, q.stroke, x0 - reach, y0 - reach, x1 + reach + 1.0f, y1 + reach + 1.0f, q.opacity, q.erase, scratch,
               [&](const Canvas& box, float ox, float oy) { bristle_marks(box, pts, q, ox, oy, false); });
}

void wet_path(const Canvas& cv, std::span<const PressurePoint> pts, const StrokeRequest& q) {
    const MediaModels& mm = media_models();
    if (!mm.wet_start || !mm.wet_paint) return;
    // A caller that keeps no wetness map or brush state for the stroke (a
    // layer mask has neither) paints with fresh ones, as a dry layer would.
    std::optional<Bytes> own_wetness;
    std::optional<WetBrushState> own_state;
    std::optional<Bytes>& wetness = q.wetness_map ? *q.wetness_map : own_wetness;
    const auto style = static_cast<BrushStyle>(q.style);
    float k = 0.0f, rate = q.color_rate;
    const float smudge = 0.75f * q.smudge_rate;
    auto with_pickup = [&](float base) { return smear_strength(base, q.pickup_rate); };
    if (style == BrushStyle::Mixer) {
        k = std::max(with_pickup(smudge), 0.6f);
    } else if (style == BrushStyle::Blender) {
        k = std::max(with_pickup(q.smudge_rate), 0.5f);
        rate = 0.0f;
    } else {
        k = with_pickup(smudge);
    }
    auto& state = q.wet_state ? *q.wet_state : own_state;
    if (!state) {
        float sum = 0.0f;
        for (const auto& p : pts) sum += p.pressure;
        const float mean = sum / static_cast<float>(pts.size());
        const float slots = std::clamp(std::round(mean * q.size * 0.15f), 4.0f, 8.0f);
        state = mm.wet_start(q.color, std::clamp(q.wetness_deposit, 0.0f, 1.0f), static_cast<std::uint32_t>(slots));
        // A blender starts with nothing on it: its first step takes up the
        // paint under it.
        if (style == BrushStyle::Blender) state->load = -1.0f;
    }
    const bool variant = q.color_variant && q.variant_amount > 0.0f;
    if (variant) reset_color_jitter_drift();
    const bool capped = holds_stroke(cv, q.stroke);
    auto step = [&](const PressurePoint& p1, const PressurePoint& p0) {
        // A varying colour shifts the paint the brush carries, for this step
        // only, by as much as the brush colour's own shift, keeping what it
        // picked up.
        std::array<int, 3> delta{};
        if (variant) {
            const std::uint32_t shifted = jitter_color(q.color, q.variant_amount);
            for (std::size_t ch = 0; ch < 3; ++ch)
                delta[ch] = static_cast<int>((shifted >> (8 * ch)) & 0xFFu) - static_cast<int>((q.color >> (8 * ch)) & 0xFFu);
        }
        auto shift = [&](int sign) {
            for (std::size_t ch = 0; ch < 3; ++ch)
                state->brush_rgb[ch] = static_cast<std::uint8_t>(std::clamp(state->brush_rgb[ch] + sign * delta[ch], 0, 255));
        };
        if (variant) shift(1);
        WetPaintStep s{p1.x,
                       p1.y,
                       p0.x,
                       p0.y,
                       q.size * std::max(p1.pressure, 0.1f),
                       p1.pressure,
                       q.hardness,
                       q.opacity,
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
        mm.wet_paint(cv, wetness, q.heightmap, s, *state);
        // The step mixes into the pixels themselves; within a stroke they are
        // held to the brush's opacity as every other style's are.
        if (capped) {
            const float reach = std::max(s.dab_size * s.pressure * 0.5f, 0.0f) + 2.0f;
            cap_in_place(cv, q.stroke, p1.x - reach, p1.y - reach, p1.x + reach + 1.0f, p1.y + reach + 1.0f, q.opacity);
        }
        if (variant) shift(-1);
    };
    if (pts.size() == 1) {
        step(pts[0], pts[0]);
        return;
    }
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const float len = std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
        state->distance += len;
        // What a blender carries is what it picked up, not a load to run out.
        if (style != BrushStyle::Blender) state->load = std::max(state->load - q.ink_depletion * len * 0.001f, 0.0f);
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
    // Within a stroke every style is held to the brush's opacity; the pens
    // keep that cap in their own stamp.
    const auto style = static_cast<BrushStyle>(q.style);
    const bool capped = holds_stroke(cv, q.stroke) && style != BrushStyle::Pen && style != BrushStyle::InkPen;
    StrokeScratch scratch;
    const float fresh = watercolor_fresh_share(q);
    auto place = [&](float x, float y, float pressure, float angle, float ox, float oy) {
        d.x = x + ox;
        d.y = y + oy;
        d.pressure = pressure;
        d.angle = angle;
        if (capped) capped_dab(cv, d, q.stroke, scratch, fresh);
        else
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
