#pragma once
// Satin: the product of two copies of the shape moved apart along the angle,
// blurred and limited to the shape.

#include <cstdint>
#include <span>
#include <vector>

#include "mesk/protocol/color.hpp"

namespace mesk::fx {

std::vector<std::uint8_t> render_satin(std::span<const std::uint8_t> shape, std::uint32_t width, std::uint32_t height,
                                       float angle, float distance, float size, const protocol::Color& color,
                                       bool invert);

}  // namespace mesk::fx
