#pragma once
// The wet-paint model: a brush that carries a running-out load of paint,
// picks up the colours it drags through, smears wet paint forward and keeps
// the layer's wetness and height maps.

#include <cstdint>
#include <optional>

#include "mesk/brush_engine/canvas.hpp"
#include "mesk/brush_engine/media_models.hpp"

namespace mesk::brush_engine {

// A fresh brush state for a stroke: `slot_count` pigment slots (1 to 8)
// spread a couple of levels around the brush colour.
WetBrushState new_wet_brush_state(std::uint32_t color, float deposit_rate, std::uint32_t slot_count);

// One step from (x0, y0) to (x1, y1). Creates the wetness map when the brush
// deposits wetness and the layer has none yet.
void render_wet_paint(const Canvas& canvas, std::optional<Bytes>& wetness, Bytes* height, const WetPaintStep& step,
                      WetBrushState& state);

}  // namespace mesk::brush_engine
