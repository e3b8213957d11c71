#pragma once
// Scanline polygon fill with the even-odd rule, one sample per row at integer
// y, and a one-pixel soft edge at both ends of every span.

#include <cstdint>
#include <span>

#include "mesk/protocol/layer_fwd.hpp"
#include "mesk/protocol/vector_shape.hpp"

namespace mesk::vector {

// Fills the implicitly closed polygon with the packed RGBA8 `color`, blended
// source-over. Fewer than three points paint nothing.
void fill_polygon(protocol::Layer& layer, std::span<const protocol::PointF> points, std::uint32_t color);

}  // namespace mesk::vector
