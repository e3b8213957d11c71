#pragma once
// Colour and gradient overlays: images the pipeline mixes into the visible
// pixels of the layer.

#include <cstdint>
#include <span>
#include <vector>

#include "mesk/protocol/color.hpp"
#include "mesk/protocol/gradient_def.hpp"

namespace mesk::fx {

// The colour, fully opaque, wherever the shape is not 0.
std::vector<std::uint8_t> render_color_overlay(std::span<const std::uint8_t> shape, std::uint32_t width,
                                               std::uint32_t height, const protocol::Color& color);

// A linear ramp along `angle` (degrees) through the layer's centre, half a
// diagonal times scale / 100 to either side, coloured by the gradient's colour
// stops (black to white without stops); alpha is the shape value.
std::vector<std::uint8_t> render_gradient_overlay(std::span<const std::uint8_t> shape, std::uint32_t width,
                                                  std::uint32_t height, float angle, float scale,
                                                  const protocol::GradientDef& gradient);

}  // namespace mesk::fx
