#pragma once
// Reshaping a selection in place: grow, shrink, border and smooth. All of them
// leave a mask whose length is not width x height untouched.

#include <cstdint>

#include "mesk/selection/selection_mask.hpp"

namespace mesk::selection {

// Four-neighbour dilation, n steps: unselected pixels within n steps of a
// selected one become 255; selected pixels keep their value.
void expand_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::uint32_t n);

// Four-neighbour erosion, n steps: a selected pixel survives (keeping its value)
// only while it is more than n steps from an unselected pixel or the image edge.
void contract_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::uint32_t n);

// The inner band of the selection, n steps wide: what shrinking by n removes.
void border_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::uint32_t n);

// Box average over the (2r + 1)^2 window with the edges replicated, truncated.
// A radius of 0 or below changes nothing.
void smooth_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, std::int32_t radius);

}  // namespace mesk::selection
