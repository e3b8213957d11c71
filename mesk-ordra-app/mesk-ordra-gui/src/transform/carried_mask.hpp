#pragma once
// A layer's mask taken along when the whole layer moves, scales or turns in a
// floating box, so that what the mask hides stays with the layer's pixels.

#include "transform/transform_box.hpp"

#include <mesk/document/commands.hpp>

#include <cstdint>
#include <optional>

namespace mesk::ordra_gui {

// The mask of `layer` carried by the map that takes the box as it was lifted
// (`lifted`, unturned) to the box as placed: all of the mask goes with it, and
// where none of it lands the mask's default colour applies. A whole-pixel
// move keeps every byte (cut to the w x h canvas); any other map draws the
// mask anew over the canvas, as the box draws the pixels. None when the layer
// has no mask that applies, or the box is where it was lifted.
std::optional<document::MaskState> carried_mask(const protocol::Layer& layer, const TransformBox& lifted,
                                                const TransformBox& placed, std::uint32_t w, std::uint32_t h);

// The mask of `layer` carried by the map that takes a shape's box `from`,
// turned by `from_angle` about its centre, to the box `to` turned by
// `to_angle`: the mask scales along the shape's own axes, turns with it and
// moves with its centre, drawn anew over the w x h canvas. None when the
// layer has no mask that applies, the map is the identity or `from` is empty.
std::optional<document::MaskState> mask_through_shape_change(const protocol::Layer& layer,
                                                             const protocol::ShapeBox& from, float from_angle,
                                                             const protocol::ShapeBox& to, float to_angle,
                                                             std::uint32_t w, std::uint32_t h);

}  // namespace mesk::ordra_gui
