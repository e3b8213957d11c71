// Strokes and shapes painted on request of code (scripts, the assistant, the
// batch interface, brush previews): each paints in one call and records its
// own history entry, except the window's line painter.

#include <algorithm>
#include "engine_internals.hpp"
#include <cmath>

#include <fmt/format.h>
#include "mesk/brush_engine/dab.hpp"
#include "mesk/engine_api/paint_dabs.hpp"

#include "mesk/engine_api/fill_job.hpp"
#include "mesk/engine_api/raster_ops.hpp"
#include "mesk/support/numeric.hpp"
#include "stroke_internal.hpp"

namespace mesk::engine_api {

using protocol::Layer;
using namespace stroke_detail;

namespace {

// Turns an optional buffer into the pointer the painters take, null for none. The pointer is good
// only while the optional keeps its value.
const Bytes* opt(const std::optional<Bytes>& b) { return b ? &*b : nullptr; }

// Builds the undo pair for a wetness or height map, or nothing if the map did not change, so the
// history does not store two equal copies. A map that exists on one side only is kept as a change,
// which lets undo remove a map the stroke created.
std::optional<document::MapPair> pair_of(std::optional<Bytes> before, const std::optional<Bytes>& after) {
    if (!before && !after) return std::nullopt;
    if (before && after && *before == *after) return std::nullopt;
    return document::MapPair{std::move(before), after};
}

void grow_dirty(document::Document& doc, float x, float y, float radius) {
    // Written as a negated test so that NaN coordinates are refused too, since each comparison
    // with NaN is false.
    if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(doc.width) && y < static_cast<float>(doc.height))) return;
    doc.expand_dirty_bounds(saturating_cast<std::uint32_t>(x), saturating_cast<std::uint32_t>(y), radius);
}

}  // namespace

// Paints a whole stroke in one call on the active layer and records one history step. Brushes that
// use the renderer go through render_stroke with the wetness and height maps; the others are
// stamped as dabs. Both paths share the coverage buffer and the before pixels. Without points or
// without a valid active layer nothing is painted.
void Engine::stroke_points(std::span<const brush_engine::PressurePoint> points) {
    // Paint picked up by an earlier stroke must not flow into this one; the reset at the end does
    // the same for the next.
    wet_paint_state.reset();
    if (points.empty()) return;
    auto& doc = document;
    const BrushSettings b = brush;
    const std::uint32_t c = stroke_color(*this);
    if (doc.active_layer >= doc.layers.size()) return;
    const std::size_t index = doc.active_layer;
    Layer& l = doc.layers[index];
    const std::size_t n = static_cast<std::size_t>(l.width) * l.height;
    const bool render = uses_renderer(b.brush_type);
    // A layer whose buffer does not have the expected size is taken as blank before the stroke, so
    // the undo step still has a full picture to go back to.
    const Bytes before = l.pixels.size() == n * 4 ? l.pixels : Bytes(n * 4, 0);
    // A stroke running on this layer keeps its own before pixels first.
    if (stroke_before && stroke_before->layer_id == l.id) touch_all_stroke_tiles(*this, l);
    // Copied before apply_paint_settings and the renderer can alter the layer; taken later, undo
    // would return to a state that already includes part of this stroke.
    std::optional<Bytes> wet_before, height_before;
    if (render) {
        wet_before = l.wetness_map;
        height_before = l.heightmap;
    }
    const auto impasto_before = document::ImpastoState::of(l);
    apply_paint_settings(l, b);

    // Each call is a stroke of its own: its coverage starts from zero, so two
    // calls in a row do not share what the first one laid down. A running
    // interactive stroke keeps its own buffer.
    Bytes local_coverage;
    // Points at the local buffer by default and is switched to the engine's mask only when no
    // interactive stroke is using it.
    Bytes* coverage = &local_coverage;
    if (!stroke_before) {
        if (!stroke_mask || stroke_mask->size() != n) stroke_mask.emplace(n, 0);
        std::fill(stroke_mask->begin(), stroke_mask->end(), std::uint8_t{0});
        coverage = &*stroke_mask;
    } else {
        local_coverage.assign(n, 0);
    }

    if (render) {
        // The map is moved out of the layer because the renderer takes it separately from the
        // pixels, through the request. It is put back after the call, also for a dry brush, so
        // existing wetness is not lost.
        std::optional<Bytes> wetness = std::move(l.wetness_map);
        l.wetness_map.reset();
        const bool wet = is_wet(b);
        if (wet) {
            if (!wetness && n > 0) wetness.emplace(n, 0);
            // dry_wetness_map works on the layer, so the map goes back for that one call and is
            // then taken out again. It brings the old paint up to the present before new wet paint
            // joins it. A time stamp of 0 means there is no moment to count from.
            if (wetness && l.wetness_updated_unix_ms > 0) {
                l.wetness_map = std::move(wetness);
                dry_wetness_map(l);
                wetness = std::move(l.wetness_map);
                l.wetness_map.reset();
            }
            if (b.drying_half_life_secs > 0.0f) l.drying_half_life_secs = b.drying_half_life_secs;
        }
        auto q = stroke_request(b, c, erase_);
        q.sketch_context = draws_sketch(b) ? &sketch_points : nullptr;
        q.stroke = {coverage, &before};
        q.stroke_start = true;
        q.heightmap = l.heightmap ? &*l.heightmap : nullptr;
        q.wetness_map = &wetness;
        q.wet_state = &wet_paint_state;
        // A dry brush neither leaves wetness nor picks up or mixes paint, whatever values its
        // settings hold.
        if (!wet) q.wetness_deposit = q.pickup_rate = q.pigment_mix = q.streak_preservation = 0.0f;
        brush_engine::render_stroke({l.pixels, l.width, l.height, opt(stroke_cache_mask)}, points, q);
        l.wetness_map = std::move(wetness);
        // Drying is counted from this moment on. A dry brush leaves the stamp alone, so paint that
        // was already wet keeps its own time.
        if (wet) l.wetness_updated_unix_ms = now_unix_ms();
        l.dirty = true;
    } else {
        std::vector<DabPoint> dabs;
        dabs.reserve(points.size());
        for (const auto& p : points) dabs.push_back({p.x, p.y, p.pressure});
        paint_dabs_with_brush(l, dabs, c, b, erase_, opt(stroke_cache_mask), coverage, &before);
    }
    if (!l.effects.empty() || !l.styles.empty()) l.effects_dirty = true;
    doc.modified = true;
    doc.composite_dirty = true;
    BrushSettings margin_brush = b;
    if (!render) margin_brush.brush_type = 0;  // the dab types reach as far as a round dab
    const float m = stroke_margin(margin_brush);
    // Each point adds its own surroundings, so the area to composite follows the stroke instead of
    // covering the whole layer.
    for (const auto& p : points) grow_dirty(doc, p.x, p.y, m);
    wet_paint_state.reset();

    std::optional<document::MapPair> wet_pair, height_pair;
    if (render) {
        wet_pair = pair_of(std::move(wet_before), l.wetness_map);
        height_pair = pair_of(std::move(height_before), l.heightmap);
    }
    // The step spans the full layer, matching the before copy, which was also taken of the whole
    // layer.
    doc.record_paint_edit(index, before, l.pixels, document::Rect{0, 0, l.width, l.height},
                          fmt::format("Brush Stroke ({})", brush_engine::brush_type_name(b.brush_type)),
                          std::move(wet_pair), std::move(height_pair), impasto_before,
                          document::ImpastoState::of(l));
}

namespace {

// The shared frame of the shape tools: copies the pixels, lets the callback paint through the
// selection mask, refreshes the effect source and records one undo step under the label. The
// callback only has to change pixels. With no valid active layer it is not called and nothing is
// recorded.
template <typename Paint>
void shape_edit(Engine& e, const char* label, Paint&& paint) {
    auto& doc = e.document;
    if (doc.active_layer >= doc.layers.size()) return;
    Layer& l = doc.layers[doc.active_layer];
    Bytes before = l.pixels;
    paint(l, opt(EngineInternals::stroke_cache_mask(e)));
    // Has to follow the painting, because it stores a copy of the layer's pixels as the source for
    // its effects.
    EngineInternals::mark_pixels_replaced(e, l);
    doc.modified = true;
    doc.composite_dirty = true;
    doc.record_pixel_edit(doc.active_layer, std::move(before), std::nullopt, label);
}

}  // namespace

// The assistant's shapes take the brush colour, as its "color" lines and the
// tool descriptions promise.
void Engine::draw_ellipse(float cx, float cy, float rx, float ry) {
    const std::uint32_t c = brush_color();
    shape_edit(*this, "Ellipse",
               [&](Layer& l, const Bytes* mask) { engine_api::fill_ellipse(l, cx, cy, rx, ry, c, mask); });
}

// Takes its colour from the caller, not from the brush. The corners may come in any order: x0 = 50
// and x1 = 10 fill from 10 to 50.
void Engine::fill_rect(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint32_t color) {
    shape_edit(*this, "Fill Rectangle", [&](Layer& l, const Bytes* mask) {
        engine_api::fill_rect(l, static_cast<float>(std::min(x0, x1)), static_cast<float>(std::min(y0, y1)),
                              static_cast<float>(std::max(x0, x1)), static_cast<float>(std::max(y0, y1)), color, mask);
    });
}

void Engine::draw_rectangle(float x0, float y0, float x1, float y1) {
    const std::uint32_t c = brush_color();
    shape_edit(*this, "Rectangle",
               [&](Layer& l, const Bytes* mask) { engine_api::fill_rect(l, x0, y0, x1, y1, c, mask); });
}

// Draws the line as a row of overlapping circles of radius 1, at most half a pixel apart. A length
// of 10 gives n = 20, so 21 circles including both ends.
void Engine::draw_line(float x0, float y0, float x1, float y1) {
    const std::uint32_t c = brush_color();
    shape_edit(*this, "Line", [&](Layer& l, const Bytes* mask) {
        const float len = std::hypot(x1 - x0, y1 - y0);
        if (!(len > 0.0f)) return;
        // At least 1, so the division by n below is valid: a length of 0.3 gives n = 1, a circle
        // at each end.
        const auto n = saturating_cast<std::uint32_t>(std::ceil(std::max(2.0f * len, 1.0f)));
        for (std::uint32_t i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            engine_api::fill_circle(l, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 1.0f, c, mask);
        }
    });
}

// Paints one segment on the layer with the given id, which need not be the active one. It records
// no history of its own; during a running stroke it saves the before pixels and widens that
// stroke's undo rectangle instead.
void Engine::paint_line_on_layer(std::uint64_t layer_id, float x0, float y0, float x1, float y1, float pressure) {
    auto& doc = document;
    std::uint32_t c = stroke_color(*this);
    // Pressure, brush opacity and the colour's own alpha multiply: 0.5 times 0.8 times 255 gives
    // 102. The result replaces the top byte of the colour and is clamped first, so that pressure
    // above 1 cannot spill over.
    const float a = std::round(pressure * brush.opacity * static_cast<float>(brush_color_ >> 24));
    c = (c & 0x00FFFFFFu) | (static_cast<std::uint32_t>(std::clamp(a, 0.0f, 255.0f)) << 24);
    Layer* l = nullptr;
    for (auto& layer : doc.layers)
        if (layer.id == layer_id) l = &layer;
    if (l) {
        // A running stroke on this layer keeps its before pixels of every tile
        // the line reaches (the undo rectangle below has the same margin).
        if (stroke_before && stroke_before->layer_id == layer_id) {
            const float m = std::max(brush.size, 2.0f) + 2.0f;
            // Converting a float outside the integer's range is undefined, so the value is limited
            // first. NaN would pass through the clamp, which is why the finite test comes before
            // any conversion.
            const auto at = [](float v) { return static_cast<std::int64_t>(std::clamp(v, -1.0e9f, 1.0e9f)); };
            const float lx = std::floor(std::min(x0, x1) - m), ly = std::floor(std::min(y0, y1) - m);
            const float hx = std::ceil(std::max(x0, x1) + m), hy = std::ceil(std::max(y0, y1) + m);
            if (std::isfinite(lx) && std::isfinite(ly) && std::isfinite(hx) && std::isfinite(hy))
                ready_stroke_rect(*this, *l, at(lx), at(ly), at(hx) + 1, at(hy) + 1);
            else
                touch_all_stroke_tiles(*this, *l);
        }
        const float len = std::hypot(x1 - x0, y1 - y0);
        // Within a running stroke the line's stamps raise the stroke's
        // coverage up to the brush opacity, times the selection's weight, as
        // the brush's dabs do: the line's many overlapping stamps no longer
        // build a half-opaque pen up to opaque, and a feathered selection
        // fades the line.
        const std::size_t n_px = static_cast<std::size_t>(l->width) * l->height;
        // Stamping by coverage indexes the stroke's buffers with the layer's pixel positions, so
        // the layer must be the stroke's own, have the canvas size and have all three buffers
        // large enough. If one condition fails, the stamps are plain circles.
        const bool covered = stroke_before && stroke_before->layer_id == layer_id && stroke_mask && stroke_before_buf &&
                             l->width == doc.width && l->height == doc.height && stroke_mask->size() >= n_px &&
                             stroke_before_buf->size() >= n_px * 4 && l->pixels.size() >= n_px * 4;
        // A brush of size 10 has radius 5 and a rim hardness of 0.8, which leaves the outer fifth,
        // one pixel, for the soft rim. At radius 1 or less the whole dab is rim.
        const float radius = brush.size / 2.0f;
        // fill_circle's one-pixel anti-aliased rim.
        const float rim_hardness = radius > 1.0f ? (radius - 1.0f) / radius : 0.0f;
        // The ceiling leaves out pressure, which acts through the alpha of c: at opacity 0.5 with
        // an opaque colour, overlapping stamps stop at 0.5.
        const float cap = std::clamp(brush.opacity, 0.0f, 1.0f) * static_cast<float>(brush_color_ >> 24) / 255.0f;
        if (len > 0.0f) {
            // Uses the same half-pixel spacing as draw_line; a wide brush simply overlaps more.
            const auto n = saturating_cast<std::uint32_t>(std::ceil(std::max(2.0f * len, 1.0f)));
            for (std::uint32_t i = 0; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                const float cx = x0 + (x1 - x0) * t, cy = y0 + (y1 - y0) * t;
                if (covered)
                    brush_engine::stamp_tip_dab(
                        brush_engine::Canvas{l->pixels, l->width, l->height, opt(stroke_cache_mask)}, cx, cy,
                        brush.size, rim_hardness, c, 1.0f, false,
                        brush_engine::StrokeBuffers{&*stroke_mask, &*stroke_before_buf}, cap);
                else engine_api::fill_circle(*l, cx, cy, radius, c, opt(stroke_cache_mask));
            }
        }
        l->dirty = true;
        if (!l->effects.empty() || !l->styles.empty()) l->effects_dirty = true;
        // Takes the full size, not half of it, as the reach: a brush of size 10 marks 10 pixels
        // around each end though its radius is 5, which leaves room for the rim.
        const float r = std::trunc(std::max(brush.size, 2.0f));
        grow_dirty(doc, x0, y0, r);
        // The two ends are enough, as a rectangle that holds both also holds the straight segment
        // between them.
        grow_dirty(doc, x1, y1, r);
        // A running stroke's undo rectangle covers every segment it painted.
        if (stroke_before) {
            const float m = std::max(brush.size, 2.0f) + 2.0f;
            const auto clampi = [](float v, std::uint32_t hi) {
                return static_cast<std::int32_t>(std::clamp(v, 0.0f, static_cast<float>(hi)));
            };
            // With brush size 10 the margin is 12, so a line from (5, 20) to (40, 20) on a large
            // canvas gives the box 0 to 52 across and 8 to 32 down; the left edge, at -7, is
            // clamped to 0.
            const StrokeBounds box{clampi(std::floor(std::min(x0, x1) - m), doc.width),
                                   clampi(std::floor(std::min(y0, y1) - m), doc.height),
                                   clampi(std::ceil(std::max(x0, x1) + m), doc.width),
                                   clampi(std::ceil(std::max(y0, y1) + m), doc.height)};
            // A segment wholly outside the canvas is clamped to an empty box. Merging it would
            // stretch the undo rectangle to the canvas edge for nothing.
            if (box.x1 > box.x0 && box.y1 > box.y0) {
                if (!last_stroke_bounds) {
                    last_stroke_bounds = box;
                } else {
                    last_stroke_bounds->x0 = std::min(last_stroke_bounds->x0, box.x0);
                    last_stroke_bounds->y0 = std::min(last_stroke_bounds->y0, box.y0);
                    last_stroke_bounds->x1 = std::max(last_stroke_bounds->x1, box.x1);
                    last_stroke_bounds->y1 = std::max(last_stroke_bounds->y1, box.y1);
                }
            }
        }
    }
    doc.modified = true;
    doc.composite_dirty = true;
}

// Sets the active layer's wetness to zero as one undoable step. It returns false, with no history
// entry, when there is no map or it is dry already.
bool Engine::dry_paint_layer() {
    auto& doc = document;
    if (doc.active_layer >= doc.layers.size()) return false;
    Layer& l = doc.layers[doc.active_layer];
    if (!l.wetness_map || std::all_of(l.wetness_map->begin(), l.wetness_map->end(), [](auto v) { return v == 0; }))
        return false;
    Bytes wet_before = *l.wetness_map;
    const auto impasto_before = document::ImpastoState::of(l);
    std::fill(l.wetness_map->begin(), l.wetness_map->end(), std::uint8_t{0});
    l.wetness_updated_unix_ms = now_unix_ms();
    // The same pixels are given for both sides, because this step changes only the wetness map and
    // its time stamp.
    doc.record_paint_edit(doc.active_layer, l.pixels, l.pixels, document::Rect{0, 0, l.width, l.height},
                          "Dry Paint Layer", document::MapPair{std::move(wet_before), *l.wetness_map},
                          std::nullopt, impasto_before, document::ImpastoState::of(l));
    doc.modified = true;
    doc.composite_dirty = true;
    return true;
}

// Runs the three stages of a fill in a row. The middle one needs nothing but the job, and only the
// last one changes the document, so the stages can also be called separately.
void Engine::flood_fill(std::int32_t x, std::int32_t y, std::uint32_t color, std::uint8_t tolerance, bool contiguous) {
    const auto job = active_fill_job(*this, x, y, color, tolerance, contiguous);
    if (!job) return;
    if (auto plan = run_fill_job(*job)) apply_fill_plan(*this, job->layer_id, std::move(*plan));
}

// Gathers what the fill needs from the active layer, or returns nothing if there is none or it is
// locked. The selection is passed as a pointer into the document, null when nothing is selected,
// so it must not be replaced before the job has run.
std::optional<FillJob> active_fill_job(const Engine& engine, std::int32_t x, std::int32_t y, std::uint32_t color,
                                       std::uint8_t tolerance, bool contiguous) {
    const auto& doc = engine.document;
    if (doc.active_layer >= doc.layers.size()) return std::nullopt;
    const Layer& l = doc.layers[doc.active_layer];
    if (l.locked) return std::nullopt;  // a locked layer refuses edits
    // The fill keeps to the selection there is now: the stroke cache's copy
    // is only taken while a stroke runs.
    return FillJob{l.id, l.width, l.height, l.pixels,
                   doc.selection_mask ? &*doc.selection_mask : nullptr, x, y, color, tolerance, contiguous};
}

std::optional<FillPlan> run_fill_job(const FillJob& job) {
    return plan_flood_fill(job.pixels, job.width, job.height, job.x, job.y, job.color, job.tolerance, job.mask,
                           job.contiguous);
}

// Writes a finished plan into the layer and records it. The layer is looked up by id and its lock
// tested again, because it may have moved, gone or been locked since the plan was made. It returns
// false before touching anything if the plan does not fit.
bool apply_fill_plan(Engine& engine, std::uint64_t layer_id, FillPlan plan) {
    auto& doc = engine.document;
    const auto index = EngineInternals::find_layer(engine, layer_id);
    if (!index || doc.layers[*index].locked) return false;
    Layer& l = doc.layers[*index];
    const document::Rect& changed = plan.changed;
    // Four bytes per pixel of the rectangle alone: 100 by 50 gives 20000. For an inverted
    // rectangle the subtraction wraps round, but the test that follows refuses that case.
    const std::size_t rows_bytes =
        static_cast<std::size_t>(changed.x1 - changed.x0) * (changed.y1 - changed.y0) * 4;
    if (changed.x1 <= changed.x0 || changed.y1 <= changed.y0 || changed.x1 > l.width || changed.y1 > l.height ||
        plan.before.size() != rows_bytes || plan.after.size() != rows_bytes)
        return false;
    // The step keeps the rows of the rectangle the fill changed, not the
    // whole layer, and only that rectangle is composited again.
    put_rows(l, changed, plan.after);
    // Comes after put_rows, so that the effect source is copied from the filled pixels.
    EngineInternals::mark_pixels_replaced(engine, l);
    doc.modified = true;
    doc.composite_dirty = true;
    // Joins with what was already waiting to be composited: 0 to 10 and 50 to 60 become 0 to 60.
    // Simply replacing the bounds would lose the earlier change.
    doc.dirty_bounds =
        doc.dirty_bounds
            ? document::Rect{std::min(doc.dirty_bounds->x0, changed.x0), std::min(doc.dirty_bounds->y0, changed.y0),
                             std::max(doc.dirty_bounds->x1, changed.x1), std::max(doc.dirty_bounds->y1, changed.y1)}
            : changed;
    const auto impasto = document::ImpastoState::of(l);
    // Only the two pixel buffers are moved out of the plan; the rectangle, a reference into it, is
    // still valid here. The fill does not alter the impasto state, so one reading serves for both
    // sides.
    doc.record_paint_edit(*index, std::move(plan.before), std::move(plan.after), changed, "Flood Fill", std::nullopt,
                          std::nullopt, impasto, impasto);
    return true;
}

}  // namespace mesk::engine_api
