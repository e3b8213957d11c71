#pragma once
// Drop and inner shadows: the layer's shape moved by the light offset, blurred
// and hardened. Images are RGBA8 of the layer's size: the shadow colour with
// its coverage in alpha, all bytes 0 where there is none.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "mesk/protocol/color.hpp"

namespace mesk::fx {

// (dx, dy) = (round(-cos(angle) x distance), round(sin(angle) x distance)):
// y grows downwards, so 90 degrees puts a drop shadow below the layer.
std::pair<std::int32_t, std::int32_t> light_offset(float angle, float distance);

// The shape moved by the offset, blurred by five box passes and spread. Not
// masked by the shape: the layer covers it in the final composite.
std::vector<std::uint8_t> render_drop_shadow(std::span<const std::uint8_t> shape, std::uint32_t width,
                                             std::uint32_t height, float angle, float distance, float spread,
                                             float size, const protocol::Color& color);

// The moved outside of the shape, blurred by two box passes, choked and
// limited to the shape at half strength.
std::vector<std::uint8_t> render_inner_shadow(std::span<const std::uint8_t> shape, std::uint32_t width,
                                              std::uint32_t height, float angle, float distance, float choke,
                                              float size, const protocol::Color& color);

}  // namespace mesk::fx
