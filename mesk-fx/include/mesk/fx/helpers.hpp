#pragma once
// Shared pieces of the effect pipeline: blending effect images into a layer
// buffer and the separable box blur every soft effect is built from.

#include <cstdint>
#include <span>
#include <vector>

namespace mesk::fx {

// For every pixel whose effect-image alpha is not 0, the target pixel becomes
// blend_pixel(target, effect, mode, opacity); the target's alpha may grow.
void blend_effect_layer(std::span<std::uint8_t> target, std::span<const std::uint8_t> image, std::uint32_t mode,
                        float opacity, std::uint64_t pixel_count);

// Like blend_effect_layer, but only pixels where both the target and the
// overlay are visible change, and the target keeps its alpha in Normal mode.
void overlay_effect_layer(std::span<std::uint8_t> target, std::span<const std::uint8_t> image, std::uint32_t mode,
                          float opacity, std::uint64_t pixel_count);

// One horizontal then one vertical box pass of the given radius; the window is
// cut at the borders and averages the samples present. Cost does not depend on
// the radius. A radius of 0 or less returns a copy.
std::vector<float> box_blur_plane(std::span<const float> plane, std::uint32_t width, std::uint32_t height,
                                  std::int32_t radius);

}  // namespace mesk::fx
