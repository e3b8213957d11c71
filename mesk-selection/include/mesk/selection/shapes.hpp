#pragma once
// Masks from geometry: rectangle, ellipse and polygon.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "mesk/selection/selection_mask.hpp"

namespace mesk::selection {

struct MaskPoint {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    bool operator==(const MaskPoint&) const = default;
};

// Selects every pixel between the two corners, both corners included; corners
// past the canvas are clamped to its last row and column.
std::expected<SelectionMask, std::string> rect_mask(std::uint32_t width, std::uint32_t height, std::uint32_t x0,
                                                    std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);

// Selects the pixels (x, y) with ((x - cx) / rx)^2 + ((y - cy) / ry)^2 <= 1; a
// radius of 0 counts as 1.
std::expected<SelectionMask, std::string> ellipse_mask(std::uint32_t width, std::uint32_t height, std::uint32_t cx,
                                                       std::uint32_t cy, std::uint32_t rx, std::uint32_t ry);

// Adds the closed polygon (even-odd rule, scanline crossings at integer rows)
// to the mask with 255; the mask is not cleared first. Fewer than three points
// write nothing.
void fill_polygon_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height,
                       std::span<const MaskPoint> points);

}  // namespace mesk::selection
