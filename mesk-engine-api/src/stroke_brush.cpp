// The middle of an interactive stroke: each call paints the newest piece of
// the stroke (one dab, or the segment from the previous point) into the
// layer or its mask, and grows the rectangles the canvas refresh and the
// finisher read. Nothing is composited here.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include "engine_internals.hpp"

#include "mesk/engine_api/paint_dabs.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/large_buffer.hpp"
#include "stroke_internal.hpp"

namespace mesk::engine_api {

using protocol::Layer;

namespace stroke_detail {

void grow_square(std::optional<StrokeBounds>& bounds, std::uint32_t px, std::uint32_t py, float radius,
                 std::uint32_t width, std::uint32_t height) {
    const std::int64_t r = std::max<std::int64_t>(1, saturating_cast<std::int32_t>(radius));
    const std::int64_t x = px, y = py, w = width, h = height;
    // Ends are exclusive: they may reach the width and height themselves, so
    // the last column and row belong to the rectangle.
    const StrokeBounds s{
        static_cast<std::int32_t>(std::max<std::int64_t>(x - r, 0)),
        static_cast<std::int32_t>(std::max<std::int64_t>(y - r, 0)),
        static_cast<std::int32_t>(std::clamp<std::int64_t>(x + r + 1, 0, w)),
        static_cast<std::int32_t>(std::clamp<std::int64_t>(y + r + 1, 0, h)),
    };
    if (!bounds) {
        bounds = s;
        return;
    }
    bounds->x0 = std::min(bounds->x0, s.x0);
    bounds->y0 = std::min(bounds->y0, s.y0);
    bounds->x1 = std::max(bounds->x1, s.x1);
    bounds->y1 = std::max(bounds->y1, s.y1);
}

std::uint32_t stroke_color(Engine& e) {
    if (!e.rainbow_enabled) return e.brush_color();
    e.rainbow_hue = std::fmod(e.rainbow_hue + e.rainbow_hue_step, 360.0f);
    const float h = std::fmod(e.rainbow_hue, 360.0f);
    const float x = 1.0f - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1.0f);
    float r = 1, g = 0, b = x;
    if (h < 60) r = 1, g = x, b = 0;
    else if (h < 120) r = x, g = 1, b = 0;
    else if (h < 180) r = 0, g = 1, b = x;
    else if (h < 240) r = 0, g = x, b = 1;
    else if (h < 300) r = x, g = 0, b = 1;
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f)); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16) | (e.brush_color() & 0xFF000000u);
}

void apply_paint_settings(Layer& layer, const BrushSettings& b) {
    if (!(b.paint_thickness > 0.0f) && !(b.impasto_depth > 0.0f)) return;
    layer.impasto_depth = b.impasto_depth;
    layer.impasto_angle = b.impasto_angle;
    layer.impasto_altitude = b.impasto_altitude;
    if (b.paint_thickness > 0.0f && !layer.heightmap)
        layer.heightmap = large_buffer::make(static_cast<std::size_t>(layer.width) * layer.height, 0);
}

namespace {

using brush_engine::BrushStyle;

// How far past its size a dab of the style can reach.
float reach_factor(BrushStyle style) {
    switch (style) {
    case BrushStyle::Star: return 1.8f;
    case BrushStyle::Leaf:
    case BrushStyle::Meadow: return 3.0f;
    case BrushStyle::Watercolor: return 1.4f;
    case BrushStyle::WetPaint: return 1.2f;
    case BrushStyle::Clouds:
    case BrushStyle::Tree: return 2.5f;
    default: return 1.0f;
    }
}

}  // namespace

float stroke_margin(const BrushSettings& b) {
    const BrushStyle style = brush_engine::style_for_type(b.brush_type);
    if (style == BrushStyle::Spray)
        return std::max(std::max(b.spray_particle_size, 0.0f) * 0.5f + b.size + 2.0f, 2.0f);
    const float jitter = std::isnan(b.jitter_amount) ? 0.0f : std::max(b.jitter_amount, 0.0f);
    const float scatter = std::isnan(b.scatter_amount) ? 0.0f : std::max(b.scatter_amount, 0.0f);
    return std::max((jitter * 0.5f + scatter * 0.3f + reach_factor(style)) * b.size, 2.0f);
}

// The round styles, the tip picture and the thick-paint styles from Hairy on
// are stamped by the engine itself; the rest, and the styles that always
// paint wet (the Oil Smudge smears), go through the renderer.
bool uses_renderer(std::uint32_t t) { return !brush_engine::stamps_tip_dabs(brush_engine::style_for_type(t)); }

bool draws_sketch(const BrushSettings& b) { return brush_engine::style_for_type(b.brush_type) == BrushStyle::Sketch; }

bool is_wet(const BrushSettings& b) {
    return b.wetness_deposit > 0.0f || brush_engine::always_paints_wet(brush_engine::style_for_type(b.brush_type));
}

brush_engine::StrokeRequest stroke_request(const BrushSettings& b, std::uint32_t color, bool erase) {
    brush_engine::StrokeRequest q;
    static_cast<brush_engine::BrushParams&>(q) = b;
    q.style = static_cast<std::uint32_t>(brush_engine::style_for_type(b.brush_type));
    q.color = color;
    q.erase = erase;
    return q;
}

namespace {

// How many steps of the spacing fit between two points: the step follows
// the dab's size at the lighter of their pressures, so a light stroke stays
// as closed as a firm one; a point a hair short of a step still counts.
int whole_steps(const StrokePoint& from, const StrokePoint& to, const BrushSettings& b) {
    const float length = std::hypot(to.x - from.x, to.y - from.y);
    if (!(length > 0.0f) || !std::isfinite(length)) return 0;
    const float lighter = std::fmin(from.pressure, to.pressure);
    const float p = lighter > 0.1f ? std::min(lighter, 1.0f) : 0.1f;
    const float spacing = b.spacing > 0.01f ? std::min(b.spacing, 5.0f) : 0.01f;
    const float size = b.size > 0.0f ? b.size : 1.0f;
    const float step = std::max(spacing * size * p, 0.25f);
    return static_cast<int>(std::min(std::floor(length / step + 1e-3f), 65536.0f));
}

}  // namespace

bool reaches_next_dab(const std::optional<StrokePoint>& from, const StrokePoint& to, const BrushSettings& b) {
    return !from || whole_steps(*from, to, b) > 0;
}

std::vector<DabPoint> spaced_dabs(const std::optional<StrokePoint>& from, const StrokePoint& to,
                                  const BrushSettings& b) {
    if (!from) return {DabPoint{to.x, to.y, to.pressure}};
    const float dx = to.x - from->x, dy = to.y - from->y;
    // As many whole steps as fit, shared evenly so the last dab lies on the point.
    const int n = whole_steps(*from, to, b);
    std::vector<DabPoint> dabs;
    dabs.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int k = 1; k <= n; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(n);
        dabs.push_back({from->x + dx * t, from->y + dy * t, from->pressure + (to.pressure - from->pressure) * t});
    }
    return dabs;
}

// A cropped mask spread over the canvas; a missing one made all 255.
void expand_mask_to_canvas(Layer& layer, std::uint32_t w, std::uint32_t h) {
    const std::size_t n = static_cast<std::size_t>(w) * h;
    if (!layer.mask) {
        layer.mask.emplace(n, 255);
        layer.mask_bounds = protocol::MaskBounds{0, 0, static_cast<std::int32_t>(h), static_cast<std::int32_t>(w)};
        layer.mask_default_color = 255;
        return;
    }
    const protocol::MaskBounds canvas{0, 0, static_cast<std::int32_t>(h), static_cast<std::int32_t>(w)};
    if (layer.mask->size() == n && layer.mask_bounds == canvas) return;
    Bytes full(n, layer.mask_default_color);
    // A mask without bounds covers the layer's own rectangle from the origin.
    const protocol::MaskBounds own{0, 0, static_cast<std::int32_t>(layer.height),
                                   static_cast<std::int32_t>(layer.width)};
    {
        const auto& mb = layer.mask_bounds.value_or(own);
        const std::int64_t rows = std::int64_t{mb.bottom} - mb.top, cols = std::int64_t{mb.right} - mb.left;
        if (rows > 0 && cols > 0 && static_cast<std::uint64_t>(rows * cols) == layer.mask->size())
            for (std::int64_t r = 0; r < rows; ++r) {
                const std::int64_t y = mb.top + r;
                if (y < 0 || y >= h) continue;
                for (std::int64_t c = 0; c < cols; ++c) {
                    const std::int64_t x = mb.left + c;
                    if (x < 0) continue;
                    if (x >= w) break;
                    full[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] =
                        (*layer.mask)[static_cast<std::size_t>(r * cols + c)];
                }
            }
    }
    layer.mask = std::move(full);
    layer.mask_bounds = canvas;
}

}  // namespace stroke_detail

brush_engine::BrushTip brush_tip_of(const BrushSettings& s) {
    brush_engine::BrushTip t;
    static_cast<brush_engine::BrushParams&>(t) = s;
    t.style = brush_engine::style_for_type(s.brush_type);
    t.bitmap_pixels = s.bitmap_pixels;
    t.bitmap_w = s.bitmap_w;
    t.bitmap_h = s.bitmap_h;
    return t;
}

void paint_dabs_with_brush(Layer& layer, std::span<const DabPoint> points, std::uint32_t color,
                           const BrushSettings& settings, bool erase, const PixelBytes* mask, PixelBytes* coverage,
                           const PixelBytes* before, std::optional<Travel> travel,
                           std::optional<brush_engine::WetBrushState>* carried) {
    engine_api::paint_dabs(layer, points, color, brush_tip_of(settings), erase, mask, coverage, before, travel,
                           carried);
    layer.dirty = true;
}

namespace {

using namespace stroke_detail;

// The length of path, in layer pixels, over which the stroke dynamics go
// from their start values to their end values.
constexpr float kDynamicsLength = 250.0f;

Layer* layer_by_id(Engine& e, std::uint64_t id) {
    for (auto& l : e.document.layers)
        if (l.id == id) return &l;
    return nullptr;
}

// A pixel coordinate with room to add to it (NaN gives 0).
std::int64_t coord(float v) {
    constexpr std::int64_t kFar = std::int64_t{1} << 40;
    return std::clamp<std::int64_t>(saturating_cast<std::int64_t>(v), -kFar, kFar);
}
Bytes* opt(std::optional<Bytes>& b) { return b ? &*b : nullptr; }

// The pixel of a width x height surface nearest a dab at (x, y) that reaches
// `radius` about it; none when the dab reaches none of the surface. A dab
// centred beside the surface still paints the part within its reach: the
// square about the nearest pixel holds that part.
std::optional<std::pair<std::uint32_t, std::uint32_t>> nearest_reached(float x, float y, float radius,
                                                                       std::uint32_t width, std::uint32_t height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (!(x + radius >= 0.0f && y + radius >= 0.0f && x - radius < w && y - radius < h) || w < 1.0f || h < 1.0f)
        return std::nullopt;
    return std::pair{saturating_cast<std::uint32_t>(std::clamp(x, 0.0f, w - 1.0f)),
                     saturating_cast<std::uint32_t>(std::clamp(y, 0.0f, h - 1.0f))};
}

// Grows the canvas's dirty bounds and the stroke's bounds by a dab. The
// stroke's bounds lie on the surface it paints (`surface_w` x
// `surface_h`): a layer larger than the canvas is painted beyond the
// canvas's edges too, and its history entry must hold those pixels.
void grow_both(Engine& e, float x, float y, float radius, std::uint32_t surface_w, std::uint32_t surface_h) {
    auto& doc = e.document;
    if (const auto p = nearest_reached(x, y, radius, doc.width, doc.height))
        doc.expand_dirty_bounds(p->first, p->second, radius);
    if (const auto p = nearest_reached(x, y, radius, surface_w, surface_h))
        grow_square(EngineInternals::last_stroke_bounds(e), p->first, p->second, radius, surface_w, surface_h);
}

// Paints into the layer mask through an RGBA scratch: the mask as grey
// pixels, painted like a layer, read back as luma weighted by alpha.
template <typename Paint>
void paint_mask(Engine& e, Layer& layer, Paint&& paint) {
    auto& doc = e.document;
    const std::uint32_t w = doc.width, h = doc.height;
    expand_mask_to_canvas(layer, w, h);
    std::uint32_t x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (EngineInternals::last_stroke_bounds(e)) {
        const auto& b = *EngineInternals::last_stroke_bounds(e);
        x0 = static_cast<std::uint32_t>(std::min<std::int64_t>(std::max<std::int64_t>(std::int64_t{b.x0} - 15, 0), w));
        y0 = static_cast<std::uint32_t>(std::min<std::int64_t>(std::max<std::int64_t>(std::int64_t{b.y0} - 15, 0), h));
        x1 = static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{b.x1} + 15, 0, w));
        y1 = static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{b.y1} + 15, 0, h));
    }
    Bytes scratch = EngineInternals::stroke_scratch(e) ? std::move(*EngineInternals::stroke_scratch(e)) : Bytes{};
    large_buffer::resize(scratch, static_cast<std::size_t>(w) * h * 4, 0);
    auto& mask = *layer.mask;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            std::uint8_t* p = scratch.data() + i * 4;
            p[0] = p[1] = p[2] = mask[i];
            p[3] = 255;
        }
    paint(scratch);
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const std::uint8_t* p = scratch.data() + i * 4;
            const std::uint32_t luma = (299u * p[0] + 587u * p[1] + 114u * p[2]) / 1000u;
            mask[i] = static_cast<std::uint8_t>(p[3] * luma / 255u);
        }
    layer.dirty = true;
    EngineInternals::stroke_scratch(e) = std::move(scratch);
}

}  // namespace

void Engine::stroke_to(std::uint64_t layer_id, float x, float y, float pressure) {
    auto& doc = document;
    BrushSettings b = brush;
    // The stroke dynamics measure the path the pointer has drawn since the
    // press: the start values at the press, the end values from
    // kDynamicsLength on.
    if (!last_stroke_point) stroke_travel = 0.0f;
    else if (const float d = std::hypot(x - last_stroke_point->x, y - last_stroke_point->y); std::isfinite(d))
        stroke_travel += d;
    if (b.time_enabled) {
        const float t = std::clamp(stroke_travel / kDynamicsLength, 0.0f, 1.0f);
        b.size *= brush.time_size_start + t * (brush.time_size_end - brush.time_size_start);
        b.opacity *= brush.time_opacity_start + t * (brush.time_opacity_end - brush.time_opacity_start);
        b.angle *= brush.time_angle_start + t * (brush.time_angle_end - brush.time_angle_start);
    }
    const std::uint32_t c = stroke_color(*this);
    if (Layer* l = layer_by_id(*this, layer_id)) apply_paint_settings(*l, b);
    // A mask stroke paints a mask the canvas's size, any other the layer.
    std::uint32_t surface_w = doc.width, surface_h = doc.height;
    if (const Layer* l = layer_by_id(*this, layer_id); l && !editing_mask_) surface_w = l->width, surface_h = l->height;

    if (!uses_renderer(b.brush_type)) {
        // A dab reaches its radius plus its jitter (at most half the size)
        // and its scatter (0.3 of the size per unit).
        const float scatter = b.scatter_amount > 0.0f ? b.scatter_amount : 0.0f;
        const float r = std::max(b.size * (1.0f + 0.3f * scatter), 2.0f);
        const std::vector<DabPoint> dabs = spaced_dabs(last_dab_point, StrokePoint{x, y, pressure}, b);
        if (dabs.empty()) {
            last_stroke_point = StrokePoint{x, y, pressure};
            return;
        }
        if (last_dab_point) grow_both(*this, last_dab_point->x, last_dab_point->y, r, surface_w, surface_h);
        for (const DabPoint& d : dabs) grow_both(*this, d.x, d.y, r, surface_w, surface_h);
        // The way the stroke goes turns the tip when it follows the stroke.
        std::optional<Travel> travel;
        if (last_stroke_point) travel = Travel{x - last_stroke_point->x, y - last_stroke_point->y};
        if (last_dab_point && (x != last_dab_point->x || y != last_dab_point->y))
            travel = Travel{x - last_dab_point->x, y - last_dab_point->y};
        if (editing_mask_) {
            if (Layer* l = layer_by_id(*this, layer_id)) {
                // A mask takes the brush's shape and grey, not a smear of
                // the layer's colours.
                b.smudge_rate = b.pickup_rate = 0.0f;
                paint_mask(*this, *l, [&](Bytes& scratch) {
                    Layer temp;
                    temp.name = "temp";
                    temp.width = doc.width;
                    temp.height = doc.height;
                    temp.pixels = std::move(scratch);
                    for (const DabPoint& d : dabs)
                        paint_dabs_with_brush(temp, std::span(&d, 1), c, b, erase_, opt(stroke_cache_mask),
                                              opt(stroke_mask), opt(stroke_before_buf), travel);
                    scratch = std::move(temp.pixels);
                });
            }
        } else if (Layer* l = layer_by_id(*this, layer_id)) {
            for (const DabPoint& d : dabs) {
                // The dab reaches no farther than the square the bounds grow by.
                const std::int64_t reach = coord(std::ceil(r)) + 2;
                const std::int64_t px = coord(std::floor(d.x)), py = coord(std::floor(d.y));
                ready_stroke_rect(*this, *l, px - reach, py - reach, px + reach + 1, py + reach + 1);
                paint_dabs_with_brush(*l, std::span(&d, 1), c, b, erase_, opt(stroke_cache_mask), opt(stroke_mask),
                                      opt(stroke_before_buf), travel, &wet_paint_state);
            }
            if (!l->effects.empty() || !l->styles.empty()) l->effects_dirty = true;
        }
        doc.modified = true;
        doc.composite_dirty = true;
        last_dab_point = StrokePoint{dabs.back().x, dabs.back().y, dabs.back().pressure};
        last_stroke_point = StrokePoint{x, y, pressure};
        return;
    }

    if (!last_stroke_point) {
        last_stroke_point = StrokePoint{x, y, pressure};
        return;
    }
    // The segment runs from the last dab; a point nearer to it than one step
    // of the spacing waits for the next.
    const StrokePoint last = last_dab_point.value_or(*last_stroke_point);
    const StrokePoint next{x, y, pressure};
    if (!reaches_next_dab(last_dab_point, next, b)) {
        last_stroke_point = next;
        return;
    }
    brush_engine::PressurePoint pts[2] = {{last.x, last.y, last.pressure}, {next.x, next.y, next.pressure}};
    std::span<const brush_engine::PressurePoint> points(pts, 2);
    if (std::fabs(last.x - next.x) < 0.001f && std::fabs(last.y - next.y) < 0.001f) points = std::span(pts + 1, 1);
    const float m = stroke_margin(b);
    // Squares a margin apart cover the whole segment, however long a step is.
    const float length = std::hypot(next.x - last.x, next.y - last.y);
    const int pieces = std::isfinite(length) ? static_cast<int>(std::min(std::ceil(length / m), 4096.0f)) : 1;
    for (int i = 0; i <= pieces; ++i) {
        const float t = pieces > 0 ? static_cast<float>(i) / static_cast<float>(pieces) : 1.0f;
        grow_both(*this, last.x + (next.x - last.x) * t, last.y + (next.y - last.y) * t, m, surface_w, surface_h);
    }
    last_dab_point = next;

    Layer* l = layer_by_id(*this, layer_id);
    if (l && !editing_mask_) {
        // Every dab of this piece lies within the margin of the segment (and,
        // for sketch lines, of the dab it continues from).
        float lx = std::min(last.x, next.x), hx = std::max(last.x, next.x);
        float ly = std::min(last.y, next.y), hy = std::max(last.y, next.y);
        if (draws_sketch(b))
            for (const auto& p : sketch_points) {
                lx = std::min(lx, p[0]), hx = std::max(hx, p[0]);
                ly = std::min(ly, p[1]), hy = std::max(hy, p[1]);
            }
        const float reach = m + 2.0f;
        ready_stroke_rect(*this, *l, coord(std::floor(lx - reach)), coord(std::floor(ly - reach)),
                          coord(std::ceil(hx + reach)) + 1, coord(std::ceil(hy + reach)) + 1);
    }
    auto q = stroke_request(b, c, erase_);
    q.sketch_context = draws_sketch(b) ? &sketch_points : nullptr;
    q.stroke = {opt(stroke_mask), opt(stroke_before_buf)};
    if (editing_mask_) {
        if (l) {
            q.wetness_deposit = q.pickup_rate = q.pigment_mix = q.streak_preservation = 0.0f;
            std::optional<brush_engine::WetBrushState> fresh;
            q.wet_state = &fresh;
            paint_mask(*this, *l, [&](Bytes& scratch) {
                brush_engine::render_stroke({scratch, doc.width, doc.height, opt(stroke_cache_mask)}, points, q);
            });
        }
    } else if (l && is_wet(b)) {
        if (!l->wetness_map)
            l->wetness_map = large_buffer::make(static_cast<std::size_t>(l->width) * l->height, 0);
        else if (l->wetness_updated_unix_ms < 1)
            l->wetness_updated_unix_ms = now_unix_ms();
        else
            dry_wetness_map(*l);
        if (b.drying_half_life_secs > 0.0f) l->drying_half_life_secs = b.drying_half_life_secs;
        std::optional<Bytes> wetness = std::move(l->wetness_map);
        l->wetness_map.reset();
        q.heightmap = opt(l->heightmap);
        q.wetness_map = &wetness;
        q.wet_state = &wet_paint_state;
        brush_engine::render_stroke({l->pixels, l->width, l->height, opt(stroke_cache_mask)}, points, q);
        l->dirty = true;
        l->wetness_map = std::move(wetness);
        l->wetness_updated_unix_ms = now_unix_ms();
    } else if (l) {
        q.wetness_deposit = q.pickup_rate = q.pigment_mix = q.streak_preservation = 0.0f;
        std::optional<Bytes> no_wetness;
        std::optional<brush_engine::WetBrushState> fresh;
        q.heightmap = opt(l->heightmap);
        q.wetness_map = &no_wetness;
        q.wet_state = &fresh;
        brush_engine::render_stroke({l->pixels, l->width, l->height, opt(stroke_cache_mask)}, points, q);
        l->dirty = true;
    }
    if (l && (!l->effects.empty() || !l->styles.empty())) l->effect_cache.clear();
    doc.modified = true;
    doc.composite_dirty = true;
    last_stroke_point = StrokePoint{x, y, pressure};
}

}  // namespace mesk::engine_api
