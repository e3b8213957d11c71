#pragma once
// The Gradient tool's fill: a two-colour gradient painted into an RGBA8
// buffer of layer size, linear along the dragged line or radial around its
// start, laid over the old pixels (source over) at an opacity and limited by
// an optional selection mask.

#include <cstdint>
#include <optional>
#include <span>

namespace mesk::ordra_gui::raster {

// Colours are packed RGBA8, red in the lowest byte. With a mask, pixels whose
// mask byte is 0 (or lies beyond the mask) are left alone and any other value
// paints by its share of 255, as opacity does. Nothing happens when the
// buffer is not width x height x 4 bytes or the two points are at most 0.01 px
// apart.
void fill_gradient(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, float x0, float y0,
                   float x1, float y1, bool radial, std::uint32_t start_color, std::uint32_t end_color, float opacity,
                   std::optional<std::span<const std::uint8_t>> mask);

}  // namespace mesk::ordra_gui::raster
