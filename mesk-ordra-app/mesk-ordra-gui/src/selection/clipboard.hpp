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

// The pixels under the mask, cropped to the mask's bounding box, copied
// unchanged (a partly selected pixel keeps its full alpha); none without a
// selected pixel.
std::optional<TransformBox> copy_masked_pixels(std::span<const std::uint8_t> pixels,
                                               std::span<const std::uint8_t> mask, std::uint32_t width,
                                               std::uint32_t height);

// The selected part of the active layer with its alpha scaled by the mask; an
// empty box (no pixels, all sizes 0) without a selected pixel, a transparent
// one without an active layer.
TransformBox copy_from_active_layer(const document::Document& document, std::span<const std::uint8_t> mask,
                                    std::uint32_t width, std::uint32_t height);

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
