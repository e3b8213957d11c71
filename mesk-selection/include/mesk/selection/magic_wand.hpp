#pragma once
// The magic wand: the four-connected region around a seed whose pixels lie
// within a tolerance of the seed's colour, or, not `contiguous`, every such
// pixel of the image.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "mesk/selection/selection_mask.hpp"

namespace mesk::selection {

// `rgba` holds RGBA8 pixels with rows `width` pixels long; it may be short, and
// a pixel not wholly inside it never joins. Each channel, alpha included, must
// differ from the seed's by at most `tolerance`; a fully transparent pixel
// counts as transparent black whatever its colour bytes. The result is 0 or 255 only;
// a seed outside the image gives an empty (all-zero) mask.
std::expected<SelectionMask, std::string> magic_wand_mask(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                          std::uint32_t height, std::uint32_t seed_x,
                                                          std::uint32_t seed_y, std::uint8_t tolerance,
                                                          bool contiguous = true);

}  // namespace mesk::selection
