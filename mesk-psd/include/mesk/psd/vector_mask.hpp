#pragma once
// Vector masks ("vmsk" and "vsms" blocks): Bezier paths in fractions of the
// canvas, drawn into a canvas-sized coverage mask, one byte per pixel.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::psd {

// The mask as width x height coverage bytes (255 inside), or nothing when the
// block is switched off or holds no readable path data.
std::optional<PixelBytes> rasterize_vector_mask(std::span<const std::uint8_t> block,
                                                               std::uint32_t width, std::uint32_t height);

}  // namespace mesk::psd
