#pragma once
// Helpers shared by the stroke sources of this library.

#include <cstdint>
#include <optional>
#include <span>

#include "mesk/engine_api/engine.hpp"
#include "mesk/protocol/raster_ops.hpp"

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
// The brush colour, or the next cyclic colour with the brush colour's alpha.
std::uint32_t stroke_color(Engine& engine);
// Impasto values from the brush onto the layer; a zero heightmap when the
// brush builds paint up and the layer has none.
void apply_paint_settings(protocol::Layer& layer, const BrushSettings& b);
// The reach of one rendered dab beyond its centre.
float stroke_margin(const BrushSettings& b);
// Whether a brush type paints spaced dabs through the brush engine's renderer.
bool uses_renderer(std::uint32_t brush_type);
bool is_wet(const BrushSettings& b);
// render_stroke with the brush's fields.
brush_engine::StrokeRequest stroke_request(const BrushSettings& b, std::uint32_t color, bool erase);

}  // namespace mesk::engine_api::stroke_detail
