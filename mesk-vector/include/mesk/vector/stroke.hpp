#pragma once
// One straight outline segment stamped into a layer as overlapping soft round
// dabs. The softness comes from the calling thread's current stroke hardness,
// which the shape rasteriser sets once per shape.

#include <cstdint>

#include "mesk/protocol/layer_fwd.hpp"

namespace mesk::vector {

// The calling thread's current stroke hardness (1.0 until first set).
float stroke_hardness();
void set_stroke_hardness(float hardness);

// Stamps the segment (x1, y1)-(x2, y2) of full width `width` in the packed
// RGBA8 `color` (red in the low byte), blended source-over into the layer.
// Pixels outside the layer are never touched.
void stroke_segment(protocol::Layer& layer, float x1, float y1, float x2, float y2, std::uint32_t color,
                    float width);

}  // namespace mesk::vector
