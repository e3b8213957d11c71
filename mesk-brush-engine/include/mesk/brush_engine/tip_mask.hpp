#pragma once
// Square grey-scale images of brush tips (255 covered, 0 empty), n x n bytes
// with n = ceil(2 x size): the tip's size acts as the shape's radius.

#include <cstdint>
#include <vector>

#include "mesk/brush_engine/brush_style.hpp"

namespace mesk::brush_engine {

using TipMask = std::vector<std::uint8_t>;

// The mask of the tip's shape: square, hard or soft round, star or the tip's
// bitmap; empty for a size of 0 or less (or NaN).
TipMask build_tip_mask(const BrushTip& tip);
// A round mask of side n centred at c with radius r and hardness h.
TipMask build_round_tip_mask(std::uint32_t n, float c, float r, float h);

}  // namespace mesk::brush_engine
