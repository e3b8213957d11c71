#pragma once
// Feathering: a smooth fall-off outside the selection.

#include <cstdint>

#include "mesk/selection/selection_mask.hpp"

namespace mesk::selection {

// Every pixel takes the largest of its own value and, for each selected pixel
// within `radius`, that pixel's value x smoothstep(1 - distance / radius): a
// hard selection gets a smooth edge outside it, and a partly selected pixel
// keeps its share rather than becoming fully selected, so feathering again
// softens without hardening. A radius that is not above 0 changes nothing.
// Long work reports its progress and stops when asked through
// mesk::progress: false then, with the mask as it was.
bool feather_mask(SelectionMask& mask, std::uint32_t width, std::uint32_t height, float radius);

}  // namespace mesk::selection
