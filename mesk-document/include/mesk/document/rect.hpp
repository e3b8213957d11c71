#pragma once
// A canvas rectangle in pixels: x0, y0 inclusive, x1, y1 exclusive (the whole
// canvas is (0, 0, width, height)), unless a caller says otherwise.

#include <cstdint>

namespace mesk::document {

struct Rect {
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t x1 = 0;
    std::uint32_t y1 = 0;
    bool operator==(const Rect&) const = default;
};

}  // namespace mesk::document
