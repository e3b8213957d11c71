#pragma once
// Feathering: a smooth fall-off outside the selection.

#include <cstdint>

#include "mesk/selection/selection_mask.hpp"

namespace mesk::selection {

// Selected pixels become 255; an unselected pixel within `radius` of a selected
// one gets smoothstep(1 - distance / radius) x 255; everything else 0. A radius
// that is not above 0 changes nothing.
void feather_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, float radius);

}  // namespace mesk::selection
