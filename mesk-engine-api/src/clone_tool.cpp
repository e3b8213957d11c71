// The clone stamp: soft round dabs painted into the active raster layer from a
// snapshot of the composite, at the dab's offset from the stroke's origin,
// optionally mirrored, colour-matched and varied. Dabs blend against the
// stroke-start pixels with coverage accumulated in stroke_mask and capped at
// the opacity, so overlapping dabs never build up past it.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mesk/blend/blend_pixel.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/rng.hpp"
#include "stroke_internal.hpp"

namespace mesk::engine_api {
namespace {

// Paints a stroke by copying pixels from a frozen composite to the active layer. A source is set
// first; begin_clone_stroke then checks the layer and places the first dab, clone_stroke_to spaces
// further dabs along the path, and end_clone_stroke or cancel_clone_stroke closes it. The dabs go
// through clone_dab, which reads the snapshot and the stroke-start pixels and writes the layer and
// stroke_mask. In clone_stamp the source point and snapshot outlast a stroke, while its origin,
// layer and last point are reset when it closes. The HSL helpers serve colour match, fixed per
// stroke, and variation, drawn per dab.
constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23
constexpr std::uint64_t kMaxCanvasPixels = std::uint64_t{1} << 62;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Goes around outside values before clamp01, because std::clamp hands NaN back unchanged.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
// Rounds halves away from zero and saturates, since a plain cast of a float outside the integer's
// range is undefined.
std::int64_t round_i64(float v) { return saturating_cast<std::int64_t>(std::round(v)); }

// The product of two 32-bit sizes fits in 64 bits, but the byte count may not: 2^62 pixels x 4 is
// already 2^64, which wraps to 0.
bool canvas_too_large(const document::Document& doc) {
    return static_cast<std::uint64_t>(doc.width) * doc.height >= kMaxCanvasPixels;
}

// Uses memcpy because a byte buffer need not be aligned for a 32-bit read.
std::uint32_t read_px(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The three parts run from 0 to 1; hue is a fraction of a full turn, so 0.5 is 180 degrees.
struct Hsl {
    float h = 0.0f, s = 0.0f, l = 0.0f;
};

Hsl to_hsl(std::uint32_t c) {
    const float r = static_cast<float>(c & 0xFF) / 255.0f;
    const float g = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    const float b = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out;
    out.l = (mx + mn) / 2.0f;
    const float d = mx - mn;
    // A grey has no hue to compute and would divide by zero below, so it keeps hue and saturation
    // 0.
    if (d <= kEpsilon) return out;
    out.s = d / std::max(1.0f - std::fabs(2.0f * out.l - 1.0f), kEpsilon);
    float sector;
    if (mx == r)
        sector = std::fmod((g - b) / d, 6.0f);
    else if (mx == g)
        sector = (b - r) / d + 2.0f;
    else
        sector = (r - g) / d + 4.0f;
    // With red largest and blue above green the sector is negative: (255, 0, 128) gives about
    // -0.5, which becomes 5.5 and a hue of about 0.92.
    if (sector < 0.0f) sector += 6.0f;
    out.h = sector / 6.0f;
    return out;
}

std::uint32_t from_hsl(const Hsl& v, std::uint32_t alpha_bits) {
    // Rebuilds the colour from its chroma `c`, the second strongest part `x` and the base `m`
    // added to the three. Hue 0.0837, saturation 1 and lightness 0.5 give c = 1, x = 0.5 and m =
    // 0, which is (255, 128, 0).
    const float c = (1.0f - std::fabs(2.0f * v.l - 1.0f)) * v.s;
    const float x = c * (1.0f - std::fabs(std::fmod(6.0f * v.h, 2.0f) - 1.0f));
    const float m = v.l - c / 2.0f;
    float r, g, b;
    // A hue of exactly 1, which wrapping a tiny negative hue can round to, gives 6 and takes the
    // default branch; `x` is 0 there, so it comes out red just as hue 0 does.
    switch (static_cast<int>(std::floor(6.0f * v.h))) {
        case 0: r = c, g = x, b = 0; break;
        case 1: r = x, g = c, b = 0; break;
        case 2: r = 0, g = c, b = x; break;
        case 3: r = 0, g = x, b = c; break;
        case 4: r = x, g = 0, b = c; break;
        default: r = c, g = 0, b = x; break;
    }
    const auto byte = [m](float ch) { return static_cast<std::uint32_t>(std::round(clamp01(ch + m) * 255.0f)); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16) | alpha_bits;
}

}  // namespace

std::string clone_stamp_error_text(CloneStampError code, int engine_code) {
    // `engine_code` shows up in the text for EngineFailure alone. Ok gives an empty string.
    switch (code) {
        case CloneStampError::NoSource: return "Select a source before painting";
        case CloneStampError::SourceOutsideCanvas: return "Source point is outside the canvas";
        case CloneStampError::NotEditableRaster: return "Active layer is not an editable raster layer";
        case CloneStampError::MaskEditing: return "Clone Stamp does not support editing layer masks";
        case CloneStampError::StrokeAlreadyActive: return "A Clone Stamp stroke is already active";
        case CloneStampError::StrokeNotActive: return "Clone Stamp stroke is not active";
        case CloneStampError::DimensionMismatch: return "Canvas and raster layer dimensions differ";
        case CloneStampError::EngineFailure: return "Engine library failure (code " + std::to_string(engine_code) + ")";
        case CloneStampError::Ok: break;
    }
    return {};
}

// Averages the 9 x 9 pixels around the rounded point, less those outside the picture; at the
// corner (0, 0) that leaves 25. Colour is weighted by alpha so that hidden colour bytes do not
// count, while alpha is the plain mean. With 27 opaque red pixels of 81, the rest clear, the
// result is full red at alpha 85.
std::uint32_t sample_average_color(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                   float x, float y) {
    const std::int64_t cx = round_i64(x), cy = round_i64(y);
    float sum_t = 0.0f, sr = 0.0f, sg = 0.0f, sb = 0.0f;
    std::uint32_t count = 0;
    for (std::int64_t py = cy - 4; py <= cy + 4; ++py) {
        if (py < 0 || py >= height) continue;
        for (std::int64_t px = cx - 4; px <= cx + 4; ++px) {
            if (px < 0 || px >= width) continue;
            const std::size_t off = (static_cast<std::size_t>(py) * width + static_cast<std::size_t>(px)) * 4;
            if (off + 4 > rgba.size()) continue;
            const float t = static_cast<float>(rgba[off + 3]) / 255.0f;
            sr += static_cast<float>(rgba[off]) * t;
            sg += static_cast<float>(rgba[off + 1]) * t;
            sb += static_cast<float>(rgba[off + 2]) * t;
            sum_t += t;
            ++count;
        }
    }
    // No visible pixel in reach gives 0, whose zero alpha makes color_match_offsets answer with no
    // shift.
    if (sum_t <= kEpsilon || static_cast<float>(count) <= kEpsilon) return 0;
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(std::round(v), 0.0f, 255.0f)); };
    return byte(sr / sum_t) | (byte(sg / sum_t) << 8) | (byte(sb / sum_t) << 16) |
           (byte(sum_t / static_cast<float>(count) * 255.0f) << 24);
}

HslOffsets color_match_offsets(std::uint32_t source, std::uint32_t target) {
    if ((source >> 24) == 0 || (target >> 24) == 0) return {};
    const Hsl s = to_hsl(source), t = to_hsl(target);
    HslOffsets out;
    // Near grey the hue is mostly rounding noise, so below a saturation of 0.05 on either side the
    // hue is left unshifted.
    if (s.s >= 0.05f && t.s >= 0.05f) {
        // Takes the shorter way round the circle, from -0.5 to 0.5: from hue 0.9 to 0.1 the sum is
        // -0.3, wraps to 0.7 and gives a shift of +0.2 rather than -0.8.
        float h = std::fmod(t.h - s.h + 0.5f, 1.0f);
        if (h < 0.0f) h += 1.0f;
        out.hue = h - 0.5f;
    }
    out.saturation = t.s - s.s;
    out.lightness = t.l - s.l;
    return out;
}

std::uint32_t shift_hsl(std::uint32_t color, const HslOffsets& o) {
    // Without a shift the colour is returned as it is, which spares it the rounding of a trip
    // through HSL and back.
    if (o.hue == 0.0f && o.saturation == 0.0f && o.lightness == 0.0f) return color;
    Hsl v = to_hsl(color);
    // Hue wraps while saturation and lightness stop at their ends: 0.95 shifted by 0.1 is 0.05.
    // Alpha passes through untouched.
    v.h = std::fmod(v.h + o.hue, 1.0f);
    if (v.h < 0.0f) v.h += 1.0f;
    v.s = clamp01(v.s + o.saturation);
    v.l = clamp01(v.l + o.lightness);
    return from_hsl(v, color & 0xFF000000u);
}

// --- engine operations ------------------------------------------------------------------

CloneStampSettings Engine::set_clone_settings(const CloneStampSettings& in) {
    CloneStampSettings s = in;
    // A non-finite number takes its default and then the limits apply: a size of 900 is stored as
    // 500, NaN as 40. The stored settings are returned, so the caller can show what is really in
    // force.
    s.size = std::clamp(finite_or(in.size, 40.0f), 1.0f, 500.0f);
    s.opacity = clamp01(finite_or(in.opacity, 1.0f));
    s.hardness = clamp01(finite_or(in.hardness, 1.0f));
    s.smooth = clamp01(finite_or(in.smooth, 0.0f));
    s.color_variation_amount = clamp01(finite_or(in.color_variation_amount, 0.0f));
    clone_stamp.settings = s;
    return s;
}

CloneStampError Engine::take_source_snapshot() {
    if (canvas_too_large(document)) return CloneStampError::DimensionMismatch;
    // Layers are brought up to date before they are composited, so that the snapshot holds their
    // latest pixels.
    sync_dirty_tiles();
    auto snapshot =
        composite::composite_layers_parallel(document.layers, document.width, document.height, document.patterns);
    if (snapshot.size() != static_cast<std::size_t>(document.width) * document.height * 4)
        return CloneStampError::DimensionMismatch;
    // Makes a new buffer instead of overwriting the old one, which a running dab may still hold
    // through its own reference. The failures above leave the previous snapshot in place.
    clone_stamp.source_snapshot = std::make_shared<const Bytes>(std::move(snapshot));
    clone_stamp.snapshot_width = document.width;
    clone_stamp.snapshot_height = document.height;
    return CloneStampError::Ok;
}

std::expected<Engine::CloneSource, CloneStampError> Engine::set_clone_source(float x, float y) {
    if (stroke_before || clone_stroke_active()) return std::unexpected(CloneStampError::StrokeAlreadyActive);
    // Refuses points on the far edge too: on a canvas 100 wide, x = 100 is outside.
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0.0f || y < 0.0f || !(x < static_cast<float>(document.width)) ||
        !(y < static_cast<float>(document.height)))
        return std::unexpected(CloneStampError::SourceOutsideCanvas);
    // The snapshot comes before the point, so a failure keeps the earlier source point. Dropping
    // aligned_origin makes the next aligned stroke pair its own start with the new source.
    if (const auto code = take_source_snapshot(); code != CloneStampError::Ok) return std::unexpected(code);
    clone_stamp.source_point = PointF2{x, y};
    clone_stamp.aligned_origin.reset();
    return CloneSource{x, y, clone_stamp.snapshot_width, clone_stamp.snapshot_height};
}

CloneStampError Engine::refresh_clone_source_snapshot() { return take_source_snapshot(); }

void Engine::clear_clone_source() {
    // The stroke is cancelled before the source is forgotten, so its pixels are put back while the
    // stroke's state is still there.
    cancel_clone_stroke();
    forget_clone_source();
}

CloneStampError Engine::begin_clone_stroke(float x, float y, float pressure) {
    auto& c = clone_stamp;
    auto& doc = document;
    if (!c.source_snapshot || !c.source_point) return CloneStampError::NoSource;
    if (stroke_before || clone_stroke_active()) return CloneStampError::StrokeAlreadyActive;
    if (editing_mask_) return CloneStampError::MaskEditing;
    if (!std::isfinite(x) || !std::isfinite(y)) return CloneStampError::NotEditableRaster;
    if (doc.active_layer >= doc.layers.size()) return CloneStampError::NotEditableRaster;
    if (canvas_too_large(doc)) return CloneStampError::DimensionMismatch;
    const std::uint64_t layer_id = doc.layers[doc.active_layer].id;
    {
        // The lookup needs no test, as the id was just read from the same list.
        const auto& l = doc.layers[*find_layer(layer_id)];
        if (!l.visible || l.locked || l.layer_type != protocol::LayerType::Raster || !l.data.is_raster())
            return CloneStampError::NotEditableRaster;
        // A layer of exactly canvas size lets clone_dab use one index for the layer, its before
        // pixels, the coverage and the selection.
        if (l.width != doc.width || l.height != doc.height ||
            l.pixels.size() != static_cast<std::size_t>(doc.width) * doc.height * 4)
            return CloneStampError::DimensionMismatch;
    }
    // Taken before the first dab and kept for the whole stroke, so the stroke does not clone its
    // own paint. With the setting on, the snapshot from an earlier call is used as it stands.
    if (!c.settings.snapshot_on_ctrl_alt_only)
        if (const auto code = refresh_clone_source_snapshot(); code != CloneStampError::Ok) return code;
    std::optional<Bytes> target_snapshot;
    if (c.settings.color_match) {
        target_snapshot = composite_full();
        if (target_snapshot->size() != static_cast<std::size_t>(doc.width) * doc.height * 4)
            return CloneStampError::DimensionMismatch;
    }

    const float p = clamp01(finite_or(pressure, 1.0f));
    PointF2 origin{x, y};
    // The first aligned stroke fixes the origin and later ones reuse it, keeping the distance to
    // the source. With source (50, 50) and a first stroke at (200, 200), a second one begun at
    // (210, 200) clones from (60, 50); unaligned, it would start at (50, 50) again.
    if (c.settings.aligned) {
        if (c.aligned_origin)
            origin = *c.aligned_origin;
        else
            c.aligned_origin = origin;
    }
    // Remembered before the stroke can mark the document modified; cancel_clone_stroke puts it
    // back.
    c.saved_modified = doc.modified;
    begin_stroke(layer_id, x, y);
    // Starts empty so that it ends up holding the changes of this stroke's dabs; end_clone_stroke
    // takes an empty value to mean that nothing was painted.
    last_stroke_bounds.reset();
    stroke_label = "Clone Stamp";

    c.stroke_origin = origin;
    c.stroke_layer = layer_id;
    c.last_point = PointF2{x, y};
    c.last_pressure = p;
    c.spacing_remainder = 0.0f;
    c.stroke_count += 1;
    c.dab_count = 0;
    c.color_offsets = {};
    if (c.settings.color_match) {
        // Samples where the first dab will read, with the same mirroring as in clone_dab, and
        // compares that with the canvas under the pointer. The shift then holds for the whole
        // stroke.
        float dx = x - origin.x, dy = y - origin.y;
        if (c.settings.mirror_x) dx = -dx;
        if (c.settings.mirror_y) dy = -dy;
        const auto source = sample_average_color(*c.source_snapshot, c.snapshot_width, c.snapshot_height,
                                                 c.source_point->x + dx, c.source_point->y + dy);
        const auto target = sample_average_color(*target_snapshot, doc.width, doc.height, x, y);
        c.color_offsets = color_match_offsets(source, target);
    }
    return clone_dab(x, y, p);
}

CloneStampError Engine::clone_stroke_to(float x, float y, float pressure) {
    auto& c = clone_stamp;
    if (!c.last_point) return CloneStampError::StrokeNotActive;
    if (!std::isfinite(x) || !std::isfinite(y)) return CloneStampError::Ok;
    const float p = clamp01(finite_or(pressure, 1.0f));
    const PointF2 from = *c.last_point;
    const float d = std::hypot(x - from.x, y - from.y);
    if (d > kEpsilon) {
        // Dabs lie 15% of the size apart, at least one pixel. `o` is the distance from the last
        // point to the next dab, less what earlier segments already covered. With size 40 (spacing
        // 6), a remainder of 4 and a segment of 10, dabs fall at 2 and 8, and the new remainder is
        // 14 mod 6 = 2.
        const float s = std::max(c.settings.size * 0.15f, 1.0f);
        float o = s - c.spacing_remainder;
        const float p0 = c.last_pressure;
        while (d >= o) {
            // Position and pressure are both interpolated, so a dab halfway between pressures 0.2
            // and 0.6 gets 0.4.
            const float r = o / d;
            const auto code = clone_dab(from.x + r * (x - from.x), from.y + r * (y - from.y), p0 + r * (p - p0));
            if (code != CloneStampError::Ok) return code;
            o += s;
        }
        c.spacing_remainder = std::fmod(c.spacing_remainder + d, s);
    }
    c.last_point = PointF2{x, y};
    c.last_pressure = p;
    return CloneStampError::Ok;
}

CloneStampError Engine::end_clone_stroke() {
    auto& c = clone_stamp;
    if (!clone_stroke_active()) return CloneStampError::StrokeNotActive;
    // A stroke that changed no pixel is cancelled instead, which restores the modified flag and
    // the held effects. Otherwise the id is copied out before the state is reset, as
    // end_stroke_async still needs it.
    if (last_stroke_bounds) {
        const std::uint64_t layer_id = *c.stroke_layer;
        c.stroke_origin.reset();
        c.stroke_layer.reset();
        c.last_point.reset();
        c.dab_count = 0;
        c.spacing_remainder = 0.0f;
        c.color_offsets = {};
        end_stroke_async(layer_id);
    } else {
        cancel_clone_stroke();
    }
    return CloneStampError::Ok;
}

void Engine::cancel_clone_stroke() {
    auto& c = clone_stamp;
    if (!clone_stroke_active()) return;
    auto& doc = document;
    // The layer may be gone by now; the stroke's state further down is cleared regardless.
    if (const auto i = find_layer(*c.stroke_layer)) {
        auto& l = doc.layers[*i];
        if (stroke_before_buf && stroke_before_buf->size() == l.pixels.size()) {
            // Only the tiles the stroke reached can differ from their before pixels.
            const Bytes& before = *stroke_before_buf;
            stroke_detail::for_each_stroke_tile(
                *this, l.width, l.height, [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
                    for (std::uint32_t y = y0; y < y1; ++y) {
                        const std::size_t at = (static_cast<std::size_t>(y) * l.width + x0) * 4;
                        std::memcpy(l.pixels.data() + at, before.data() + at, std::size_t{x1 - x0} * 4);
                    }
                });
            l.dirty = true;
        }
        // Effects and styles held during the stroke return to the layer, and its cache is dropped
        // so that they are drawn afresh from the restored pixels.
        if (held_effects) l.effects = std::move(*held_effects);
        if (held_styles) l.styles = std::move(*held_styles);
        l.effect_cache.clear();
        if (!l.effects.empty() || !l.styles.empty()) l.effects_dirty = true;
    }
    held_effects.reset();
    held_styles.reset();
    if (last_stroke_bounds) {
        const auto& b = *last_stroke_bounds;
        // The bounds are signed, and a negative edge cast to unsigned would become huge, so they
        // stop at 0. The result is joined to the pending dirty area rather than replacing it, so
        // that other regions waiting to be redrawn are kept.
        const Rect r{static_cast<std::uint32_t>(std::max(b.x0, 0)), static_cast<std::uint32_t>(std::max(b.y0, 0)),
                     static_cast<std::uint32_t>(std::max(b.x1, 0)), static_cast<std::uint32_t>(std::max(b.y1, 0))};
        if (doc.dirty_bounds)
            doc.dirty_bounds = Rect{std::min(doc.dirty_bounds->x0, r.x0), std::min(doc.dirty_bounds->y0, r.y0),
                                    std::max(doc.dirty_bounds->x1, r.x1), std::max(doc.dirty_bounds->y1, r.y1)};
        else
            doc.dirty_bounds = r;
    }
    doc.modified = c.saved_modified;
    doc.composite_dirty = true;
    stroke_before.reset();
    stroke_before_buf.reset();
    last_stroke_point.reset();
    last_dab_point.reset();
    last_stroke_bounds.reset();
    stroke_label.reset();
    stroke_cache_mask.reset();
    // Zeroed rather than freed: leftover coverage would count as paint already laid down in the
    // next stroke.
    if (stroke_mask) std::fill(stroke_mask->begin(), stroke_mask->end(), std::uint8_t{0});
    c.stroke_origin.reset();
    c.stroke_layer.reset();
    c.last_point.reset();
    c.dab_count = 0;
    c.spacing_remainder = 0.0f;
    c.color_offsets = {};
}

CloneStampError Engine::clone_dab(float x, float y, float pressure) {
    auto& c = clone_stamp;
    if (!clone_stroke_active()) return CloneStampError::StrokeNotActive;
    if (!c.source_point) return CloneStampError::NoSource;
    if (!c.stroke_origin) return CloneStampError::StrokeNotActive;
    if (!c.source_snapshot) return CloneStampError::NoSource;

    HslOffsets variation;
    if (const float a = c.settings.color_variation_amount; a > 0.0f) {
        // Seeded from the dab and stroke counters, so variation differs from dab to dab yet comes
        // out the same for the same counts.
        rng::SplitMix64 gen((c.dab_count * 0x9E3779B97F4A7C15ULL) ^ c.stroke_count);
        // Keeps 24 random bits, as many as a float holds exactly, and scales them to 0 to 1 with
        // both ends possible.
        const auto unit = [&gen] { return static_cast<float>(gen.next() >> 40) / 16777215.0f; };
        const float u1 = unit(), u2 = unit(), u3 = unit();
        // At full amount the hue moves by up to 12 degrees either way, saturation by 0.08 and
        // lightness by 0.06; an amount of 0.5 halves these.
        variation = {(2.0f * u1 - 1.0f) * 0.033333335f * a, (2.0f * u2 - 1.0f) * 0.08f * a,
                     (2.0f * u3 - 1.0f) * 0.06f * a};
    }
    c.dab_count += 1;
    if (!stroke_before_buf || !stroke_mask) return CloneStampError::StrokeNotActive;
    const auto index = find_layer(*c.stroke_layer);
    if (!index) return CloneStampError::NotEditableRaster;

    // One extra reference while the dab reads, so a replaced snapshot stays alive.
    const std::shared_ptr<const Bytes> snapshot = c.source_snapshot;
    auto& layer = document.layers[*index];
    const std::uint32_t w = document.width, h = document.height;
    const auto& s = c.settings;
    const float p = clamp01(finite_or(pressure, 1.0f));
    // Pressure shrinks the dab here and also lowers its weight below: size 40 at pressure 0.5
    // gives radius 10 and half the strength.
    const float radius = std::max(s.size * p * 0.5f, 0.5f);

    const auto clamp_range = [](float v, std::int64_t hi) {
        return std::clamp<std::int64_t>(saturating_cast<std::int64_t>(v), 0, hi);
    };
    // The window has a margin of one pixel and exclusive ends, and is cut to the canvas, so the
    // pixel indices below are not negative.
    const std::int64_t xs = clamp_range(std::floor(x - radius - 1.0f), w),
                       xe = clamp_range(std::ceil(x + radius + 1.0f), w);
    const std::int64_t ys = clamp_range(std::floor(y - radius - 1.0f), h),
                       ye = clamp_range(std::ceil(y + radius + 1.0f), h);
    // Radius of the solid core. Radius 20 with smooth 0.25 gives a core of 15 and a fade of 5, so
    // coverage is 0.5 at distance 17.5. With smooth 0 the core is 19, which leaves a one-pixel
    // soft edge.
    const float hard = std::min((1.0f - s.smooth) * radius, std::max(radius - 1.0f, 0.0f));
    const float fade = std::max(radius - hard, kEpsilon);

    bool changed = false;
    std::int64_t cx0 = INT64_MAX, cy0 = INT64_MAX, cx1 = 0, cy1 = 0;
    auto& pixels = layer.pixels;
    stroke_detail::ready_stroke_rect(*this, layer, xs, ys, xe, ye);
    const Bytes& before = *stroke_before_buf;
    Bytes& coverage = *stroke_mask;
    const PointF2 src = *c.source_point, org = *c.stroke_origin;
    for (std::int64_t py = ys; py < ye; ++py) {
        // The offset from the stroke's origin is mirrored before the source point is added: with
        // origin 200 and source 50, row 210 reads row 60, or row 40 when mirrored.
        float dy = static_cast<float>(py) - org.y;
        if (s.mirror_y) dy = -dy;
        const std::int64_t sy = round_i64(src.y + dy);
        for (std::int64_t px = xs; px < xe; ++px) {
            const float dist = std::hypot(static_cast<float>(px) - x, static_cast<float>(py) - y);
            if (dist >= radius) continue;
            const float cov = dist <= hard ? 1.0f : 1.0f - std::clamp((dist - hard) / fade, 0.0f, 1.0f);
            if (cov <= 0.0f) continue;
            const std::size_t i = static_cast<std::size_t>(py) * w + static_cast<std::size_t>(px);
            const float m = stroke_cache_mask && i < stroke_cache_mask->size()
                                ? static_cast<float>((*stroke_cache_mask)[i]) / 255.0f
                                : 1.0f;
            float weight = cov * s.opacity * p * m;
            if (!(weight > 0.0f)) continue;
            float dx = static_cast<float>(px) - org.x;
            if (s.mirror_x) dx = -dx;
            const std::int64_t sx = round_i64(src.x + dx);
            // Source positions outside the snapshot paint nothing; edge pixels are not repeated.
            if (sx < 0 || sy < 0 || sx >= c.snapshot_width || sy >= c.snapshot_height) continue;
            const std::size_t soff =
                (static_cast<std::size_t>(sy) * c.snapshot_width + static_cast<std::size_t>(sx)) * 4;
            if (soff + 4 > snapshot->size()) continue;
            std::uint32_t colour = read_px(snapshot->data() + soff);
            // A clear source pixel leaves the target alone, so cloning an empty area does not
            // erase.
            if ((colour >> 24) == 0) continue;
            colour = shift_hsl(shift_hsl(colour, c.color_offsets), variation);
            if (i >= coverage.size() || 4 * i + 4 > before.size() || 4 * i + 4 > pixels.size()) continue;
            // Adds this dab to the coverage so far, in the part still uncovered. At opacity 0.8,
            // dabs of weight 0.5 bring a pixel to about 0.5, then 0.75, then 0.875, which the cap
            // brings down to 0.8.
            const float k = static_cast<float>(coverage[i]) / 255.0f;
            weight = weight * (1.0f - k) + k;
            // A partly selected pixel takes the clone by its share.
            if (weight > s.opacity * m || std::isnan(weight)) weight = s.opacity * m;
            coverage[i] = static_cast<std::uint8_t>(std::clamp(std::round(weight * 255.0f), 0.0f, 255.0f));
            // Blends onto the stroke-start pixel, not the current one, because the weight already
            // stands for the stroke's total; blending onto the painted pixel would count earlier
            // dabs twice.
            const std::uint32_t out = blend::blend_pixel(read_px(before.data() + 4 * i), colour, 0, weight);
            if (out != read_px(pixels.data() + 4 * i)) {
                std::memcpy(pixels.data() + 4 * i, &out, 4);
                changed = true;
                cx0 = std::min(cx0, px), cy0 = std::min(cy0, py);
                cx1 = std::max(cx1, px + 1), cy1 = std::max(cy1, py + 1);
            }
        }
    }
    if (changed) {
        layer.dirty = true;
        const auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)); };
        // Two areas grow here: last_stroke_bounds spans the stroke, while dirty_bounds joins
        // whatever the document already has waiting. A dab that changed nothing touches neither,
        // nor the modified flag.
        const StrokeBounds rect{i32(cx0), i32(cy0), i32(cx1), i32(cy1)};
        if (last_stroke_bounds)
            last_stroke_bounds =
                StrokeBounds{std::min(last_stroke_bounds->x0, rect.x0), std::min(last_stroke_bounds->y0, rect.y0),
                             std::max(last_stroke_bounds->x1, rect.x1), std::max(last_stroke_bounds->y1, rect.y1)};
        else
            last_stroke_bounds = rect;
        const Rect r{static_cast<std::uint32_t>(cx0), static_cast<std::uint32_t>(cy0), static_cast<std::uint32_t>(cx1),
                     static_cast<std::uint32_t>(cy1)};
        auto& db = document.dirty_bounds;
        db = db ? Rect{std::min(db->x0, r.x0), std::min(db->y0, r.y0), std::max(db->x1, r.x1), std::max(db->y1, r.y1)}
                : r;
        document.modified = true;
        document.composite_dirty = true;
    }
    return CloneStampError::Ok;
}

// --- stroke buffers ----------------------------------------------------------------------
}  // namespace mesk::engine_api
