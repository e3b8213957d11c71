#pragma once
// Impasto lighting: thick paint lit from its height map.

#include <cstdint>
#include <span>

namespace mesk::fx {

// Lights the colour channels of the pixels inside [x0, x1) x [y0, y1) in place
// from `heightmap` (width x height bytes): slopes facing the light brighten,
// slopes facing away darken. `depth` is clamped to 0..1 (0 changes nothing);
// `angle` and `altitude` are degrees (angle 0 lights from the right, 90 from
// the top). Alpha and fully transparent pixels are never changed. The
// rectangle is clamped to the layer but always covers at least one pixel.
void apply_impasto(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, std::uint32_t x0,
                   std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::span<const std::uint8_t> heightmap,
                   float depth, float angle, float altitude);

}  // namespace mesk::fx
