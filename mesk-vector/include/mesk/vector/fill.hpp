#pragma once
// Scanline polygon fill with the even-odd rule. Pixel (x, y) is the square
// from (x, y) to (x + 1, y + 1): each row is sampled through the middle of
// its pixels, and the pixels at both ends of a span take the part of them it
// covers.

#include <cstdint>
#include <span>
#include <vector>

#include "mesk/protocol/layer_fwd.hpp"
#include "mesk/protocol/vector_shape.hpp"

namespace mesk::vector {

// Fills the implicitly closed polygon with the packed RGBA8 `color`, blended
// source-over. Fewer than three points paint nothing.
void fill_polygon(protocol::Layer& layer, std::span<const protocol::PointF> points, std::uint32_t color);

enum class FillRule { EvenOdd, NonZero };

// Fills several implicitly closed outlines as one shape, so that an inner
// outline cuts a hole: under EvenOdd always, under NonZero when it runs the
// other way round (the rule of SVG paths). Outlines of fewer than three points
// add nothing.
void fill_polygons(protocol::Layer& layer, std::span<const std::vector<protocol::PointF>> contours, std::uint32_t color,
                   FillRule rule);

}  // namespace mesk::vector
