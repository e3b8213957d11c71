#pragma once
// A flat 8-bit RGBA picture: straight alpha, rows top to bottom, exactly
// width x height x 4 bytes.

#include <cstdint>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::io {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PixelBytes pixels;
};

}  // namespace mesk::io
