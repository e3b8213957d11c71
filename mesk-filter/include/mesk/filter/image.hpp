#pragma once
// The pixels a filter works on: a layer's RGBA8 buffer (straight alpha,
// row-major, width x height x 4 bytes) with its size. A filter rewrites the
// buffer in place or replaces it with a new one of the same length; it never
// changes the size.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::filter {

struct Image {
    PixelBytes& pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A selection handed to a filter: one byte per pixel, row-major; 0 is
// unselected, every other value fully selected.
using Mask = std::optional<std::span<const std::uint8_t>>;

}  // namespace mesk::filter
