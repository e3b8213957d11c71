#pragma once
// Reshaping a selection in place: grow, shrink, border and smooth. All of them
// leave a mask whose length is not width x height untouched.

#include <cstdint>

#include "mesk/selection/selection_mask.hpp"

namespace mesk::selection {

// Four-neighbour dilation, n steps: each step every pixel takes the largest
// value of itself and its neighbours inside the image, so a soft edge moves
// out by n pixels keeping its fall-off. On a selection of only 0 and 255,
// unselected pixels within n steps of a selected one become 255.
void expand_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::uint32_t n);

// Four-neighbour erosion, n steps: each step every pixel takes the smallest
// value of itself and its neighbours, the outside of the image counting as
// unselected, so a soft edge moves in by n pixels keeping its fall-off. On a
// selection of only 0 and 255, a selected pixel survives only while it is more
// than n steps from an unselected pixel or the image edge.
void contract_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::uint32_t n);

// The inner band of the selection, n steps wide: what shrinking by n removes
// (each pixel's value less its shrunk value).
void border_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::uint32_t n);

// Box average over the (2r + 1)^2 window with the edges replicated, truncated.
// A radius of 0 or below changes nothing.
void smooth_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::int32_t radius);

}  // namespace mesk::selection
