#pragma once
// Outer and inner glows: the blurred shape, grown by its spread (outer) or
// choke (inner), limited to the outside or the inside of the shape.

#include <cstdint>
#include <span>
#include <vector>

#include "mesk/protocol/color.hpp"

namespace mesk::fx {

// `amount` is the outer glow's spread or the inner glow's choke, in percent.
std::vector<std::uint8_t> render_glow(std::span<const std::uint8_t> shape, std::uint32_t width, std::uint32_t height,
                                      float amount, float size, const protocol::Color& color, bool inner);

}  // namespace mesk::fx
