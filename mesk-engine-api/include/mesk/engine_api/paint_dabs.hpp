#pragma once
// The engine's brush settings painted as dabs along a polyline.

#include <cstdint>
#include <span>
#include <vector>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/engine_api/brush_settings.hpp"
#include "mesk/engine_api/raster_ops.hpp"
#include "mesk/protocol/layer.hpp"

namespace mesk::engine_api {

// The tip the dab painter paints with: every tip field from the settings
// field of the same name, the style from the brush type.
brush_engine::BrushTip brush_tip_of(const BrushSettings& settings);
// Dabs every clamp(spacing, 0.01, 5) x size pixels (one point, one dab);
// sets the layer's dirty flag. `carried` as for paint_dabs.
void paint_dabs_with_brush(protocol::Layer& layer, std::span<const DabPoint> points, std::uint32_t color,
                           const BrushSettings& settings, bool erase, const PixelBytes* mask, PixelBytes* coverage,
                           const PixelBytes* before, std::optional<Travel> travel = std::nullopt,
                           std::optional<brush_engine::WetBrushState>* carried = nullptr);

// One stroke of the given brush painted into a throw-away transparent canvas;
// the composite, width x height x 4 bytes (empty when the canvas cannot be
// made). The brush panels show it as the brush's preview.
std::vector<std::uint8_t> render_brush_preview(std::uint32_t width, std::uint32_t height, const BrushSettings& settings,
                                               std::uint32_t color, std::span<const DabPoint> points);

}  // namespace mesk::engine_api
