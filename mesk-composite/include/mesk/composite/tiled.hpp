#pragma once
// The tiled compositor: recomposites one rectangle of the canvas in place,
// reading layers only inside the tiles marked as holding something where a
// tile map is given, so the work follows the rectangle and the painted tiles
// inside it rather than the canvas. It blends
// over what the buffer already holds there (the caller puts the backdrop in)
// and never writes outside the rectangle.

#include <cstdint>
#include <optional>
#include <span>

#include "mesk/composite/group_tree.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/pattern.hpp"
#include "mesk/tile/tiled_layer.hpp"

namespace mesk::composite {

// `tiled` is aligned by index with `layers` and may be shorter; an absent
// entry means the whole of the layer's pixels is read. `canvas` holds
// canvas_width x canvas_height x 4 bytes.
void composite_tiled(std::span<const protocol::Layer> layers, std::span<const std::optional<tile::TiledLayer>> tiled,
                     std::uint32_t canvas_width, std::uint32_t canvas_height, std::uint32_t x0, std::uint32_t y0,
                     std::uint32_t x1, std::uint32_t y1, std::span<std::uint8_t> canvas,
                     std::span<const protocol::Pattern> patterns = {});

// The group recursion of composite_tiled over the child list of `group` (the
// root's when absent).
void composite_group_tiled(std::span<const protocol::Layer> layers,
                           std::span<const std::optional<tile::TiledLayer>> tiled, const GroupTree& tree,
                           std::optional<std::size_t> group, std::uint32_t canvas_width, std::uint32_t canvas_height,
                           std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                           std::span<std::uint8_t> canvas, std::span<const protocol::Pattern> patterns = {});

}  // namespace mesk::composite
