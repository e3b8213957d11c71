#pragma once
// Selection masks on the application side: how a newly drawn selection
// combines with the current one, and the overlay mask the canvas shader
// animates (0 unselected, 128 selected interior, 255 selected border).

#include "selection/combine_mode.hpp"

#include <mesk/ordra_canvas_core/shared_composite.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace mesk::ordra_gui {

using ordra_canvas_core::DirtyRect;

namespace selection {
struct OverlayMask {
    std::vector<std::uint8_t> overlay;  // 0 outside, 128 inside, 255 on the border
    std::optional<DirtyRect> bounds;    // end-exclusive box of the selected pixels
    // Rectangles of the image that hold every border pixel, made of square
    // cells of kOutlineCell pixels (neighbouring cells joined): the only
    // part of the canvas the moving outline redraws.
    std::vector<DirtyRect> outline;
};
inline constexpr std::uint32_t kOutlineCell = 8;
// Pixels of at least 128 are selected; a selected pixel with an unselected
// neighbour (of the eight inside the image) is on the border.
OverlayMask encode_overlay_mask(const std::vector<std::uint8_t>& mask, std::uint32_t width, std::uint32_t height);
// Combines an existing mask with a new one: Add takes the maximum, Subtract
// the saturating difference, Intersect the minimum; Replace (or any other
// value) keeps the new mask alone. Masks of different sizes give the new one.
std::vector<std::uint8_t> combine_masks(const std::vector<std::uint8_t>& existing,
                                        const std::vector<std::uint8_t>& added, SelectionCombineMode mode);
}  // namespace selection

}  // namespace mesk::ordra_gui
