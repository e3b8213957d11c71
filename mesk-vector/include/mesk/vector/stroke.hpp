#pragma once
// Outlines drawn into a layer as a soft band around their centre line: each
// pixel (the square from (x, y) to (x + 1, y + 1), as the fill has it) is
// covered by the distance from its centre to the nearest point of the
// outline, and blended once, so a translucent colour keeps its alpha along the line and at
// its joins. The softness comes from the calling thread's current stroke
// hardness, which the shape rasteriser sets once per shape.

#include <cstdint>
#include <span>

#include "mesk/protocol/layer_fwd.hpp"
#include "mesk/protocol/vector_shape.hpp"

namespace mesk::vector {

// The calling thread's current stroke hardness (1.0 until first set).
float stroke_hardness();
void set_stroke_hardness(float hardness);

// Draws the segment (x1, y1)-(x2, y2) of full width `width` in the packed
// RGBA8 `color` (red in the low byte), blended source-over into the layer.
// Pixels outside the layer are never touched.
void stroke_segment(protocol::Layer& layer, float x1, float y1, float x2, float y2, std::uint32_t color,
                    float width);
// The same for the lines joining `points` in order, and the last back to the
// first when `closed` (with three points or more).
void stroke_polyline(protocol::Layer& layer, std::span<const protocol::PointF> points, bool closed,
                     std::uint32_t color, float width);

}  // namespace mesk::vector
