#pragma once
// The pixel copies behind copy, paste and lifting a selection: the selected
// part of a layer as a floating box, and a floating picture laid into a
// transparent canvas-sized buffer (for "Pasted Layer"). Buffers are RGBA8,
// straight alpha, row-major; masks are one byte per canvas pixel. Sizes are
// computed in 64 bits and checked before anything is allocated.

#include "transform/transform_box.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mesk::document {
class Document;
}

namespace mesk::ordra_gui::selection::clipboard {

// The pixels under the mask, cropped to the mask's bounding box, each with
// its alpha scaled by the mask (a pixel selected at half strength comes half
// transparent); none without a selected pixel.
std::optional<TransformBox> copy_masked_pixels(std::span<const std::uint8_t> pixels,
                                               std::span<const std::uint8_t> mask, std::uint32_t width,
                                               std::uint32_t height);

// The selected part of the active layer with its alpha scaled by the mask; an
// empty box (no pixels, all sizes 0) without a selected pixel, a transparent
// one without an active layer.
TransformBox copy_from_active_layer(const document::Document& document, std::span<const std::uint8_t> mask,
                                    std::uint32_t width, std::uint32_t height);

// What lifting the selection leaves in a canvas-sized layer: each selected
// pixel keeps the share of its alpha the copies above do not take (its
// colour too, unless nothing is left: then all four bytes are 0).
void leave_unselected_share(std::span<std::uint8_t> pixels, std::span<const std::uint8_t> mask);

// A canvas-sized transparent buffer with the picture centred; a picture
// larger than the canvas is anchored at the top-left corner and cropped.
std::vector<std::uint8_t> center_on_canvas(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                           std::uint32_t height, std::uint32_t canvas_width,
                                           std::uint32_t canvas_height);

// A canvas-sized transparent buffer with the picture's top-left corner at
// (offset_x, offset_y), clipped on every side.
std::vector<std::uint8_t> place_on_canvas(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                          std::uint32_t height, std::uint32_t canvas_width,
                                          std::uint32_t canvas_height, std::int32_t offset_x, std::int32_t offset_y);

}  // namespace mesk::ordra_gui::selection::clipboard
