#pragma once
// Helpers shared by the stroke sources of this library.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine_internals.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/raster_ops.hpp"

namespace mesk::engine_api::stroke_detail {

// Milliseconds since the Unix epoch (0 before it).
std::int64_t now_unix_ms();
// Dries a layer's wetness map by its half-life since its last update.
void dry_wetness_map(protocol::Layer& layer);
// Gives held effects and styles back to the layer they were taken from.
void restore_held_effects(Engine& engine);
// The queue, created on first use.
FinishedStrokeQueue& queue(Engine& engine);
// Unites the square of half-width max(1, trunc(radius)) around the point
// with `bounds`; ends are exclusive and clamped to width and height.
void grow_square(std::optional<StrokeBounds>& bounds, std::uint32_t px, std::uint32_t py, float radius,
                 std::uint32_t width, std::uint32_t height);
// A layer stroke copies its before pixels tile by tile, when it first
// reaches a tile, instead of the whole layer at its start; the stroke's
// coverage is cleared the same way.
inline constexpr std::uint32_t kBeforeTile = 64;
// Readies stroke_before_buf (the layer's pixels) and stroke_mask (zero) over
// every tile that [x0, x1) x [y0, y1) reaches and the stroke has not reached
// yet. The rectangle may reach past the layer; call it before painting there.
void touch_stroke_tiles(Engine& engine, const protocol::Layer& layer, std::int64_t x0, std::int64_t y0,
                        std::int64_t x1, std::int64_t y1);
// touch_stroke_tiles for a rectangle about to be painted: the layer's pages
// of each tile first reached are made writable before they are read (see
// pixel_pages::ready_for_writing), the tiles side by side on the pool, so
// the first stroke on an empty layer takes its faults at once, not one by one.
void ready_stroke_rect(Engine& engine, protocol::Layer& layer, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                       std::int64_t y1);
// Readies every tile, for users of the whole before buffer.
void touch_all_stroke_tiles(Engine& engine, const protocol::Layer& layer);
// Calls f(x0, y0, x1, y1) for the pixel rectangle of every tile the stroke
// has reached (all tiles when the buffers were filled at its start).
template <typename F>
void for_each_stroke_tile(const Engine& engine, std::uint32_t width, std::uint32_t height, F&& f) {
    const std::uint32_t tx = (width + kBeforeTile - 1) / kBeforeTile, ty = (height + kBeforeTile - 1) / kBeforeTile;
    const auto& flags = EngineInternals::stroke_before_tiles(engine);
    if (flags.size() != static_cast<std::size_t>(tx) * ty) return;
    for (std::uint32_t j = 0; j < ty; ++j)
        for (std::uint32_t i = 0; i < tx; ++i)
            if (flags[static_cast<std::size_t>(j) * tx + i])
                f(i * kBeforeTile, j * kBeforeTile, std::min(width, (i + 1) * kBeforeTile),
                  std::min(height, (j + 1) * kBeforeTile));
}
// The brush colour, or the next cyclic colour with the brush colour's alpha.
std::uint32_t stroke_color(Engine& engine);
// Impasto values from the brush onto the layer; a zero heightmap when the
// brush builds paint up and the layer has none.
void apply_paint_settings(protocol::Layer& layer, const BrushSettings& b);
// The dabs from the stroke's last dab to `to`, at least the brush spacing of
// the dab's size apart and the last on `to`: the one point itself when no dab
// was laid yet, none while `to` is nearer than one step.
std::vector<DabPoint> spaced_dabs(const std::optional<StrokePoint>& from, const StrokePoint& to,
                                  const BrushSettings& b);
// Whether spaced_dabs would lay any dab.
bool reaches_next_dab(const std::optional<StrokePoint>& from, const StrokePoint& to, const BrushSettings& b);
// A cropped mask spread over the canvas; a missing one made all 255.
void expand_mask_to_canvas(protocol::Layer& layer, std::uint32_t w, std::uint32_t h);
// The reach of one rendered dab beyond its centre.
float stroke_margin(const BrushSettings& b);
// Whether a brush type paints spaced dabs through the brush engine's renderer.
bool uses_renderer(std::uint32_t brush_type);
// Whether the brush is the Sketch style, whose dabs reach back to the stroke's earlier points.
bool draws_sketch(const BrushSettings& b);
bool is_wet(const BrushSettings& b);
// render_stroke with the brush's fields.
brush_engine::StrokeRequest stroke_request(const BrushSettings& b, std::uint32_t color, bool erase);

}  // namespace mesk::engine_api::stroke_detail
