#pragma once
// Colour, gradient and pattern overlays: images the pipeline mixes into the
// visible pixels of the layer.

#include <cstdint>
#include <span>
#include <vector>

#include "mesk/protocol/color.hpp"
#include "mesk/protocol/gradient_def.hpp"
#include "mesk/protocol/pattern.hpp"

namespace mesk::fx {

// The colour, fully opaque, wherever the shape is not 0.
std::vector<std::uint8_t> render_color_overlay(std::span<const std::uint8_t> shape, std::uint32_t width,
                                               std::uint32_t height, const protocol::Color& color);

// The gradient's colour stops (black to white without stops) laid out in its
// style (`gradient_type`: 0 linear, 1 radial, 2 angle, 3 reflected, 4 diamond)
// over a box: the bounds of the shape's non-zero pixels when `align` is set,
// else the whole width x height. `angle` is in degrees, 90 pointing up; at
// scale 100 a linear ramp runs from the box's edge to the opposite edge along
// the angle, centred on the box; `reverse` swaps the ends. Alpha is the shape
// value.
std::vector<std::uint8_t> render_gradient_overlay(std::span<const std::uint8_t> shape, std::uint32_t width,
                                                  std::uint32_t height, float angle, float scale,
                                                  const protocol::GradientDef& gradient, bool reverse = false,
                                                  bool align = true);

// The pattern tiled from (phase_x, phase_y) at scale / 100 (nearest pixel),
// wherever the shape is not 0, with the pattern's own alpha; without a
// pattern, mid grey 128.
std::vector<std::uint8_t> render_pattern_overlay(std::span<const std::uint8_t> shape, std::uint32_t width,
                                                 std::uint32_t height, const protocol::Pattern* pattern, float scale,
                                                 float phase_x, float phase_y);

}  // namespace mesk::fx
