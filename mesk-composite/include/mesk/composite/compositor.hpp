#pragma once
// The full layer-tree compositor: a slice of layers in postorder (bottom
// first) becomes one straight-alpha RGBA8 picture. Groups (isolated or
// pass-through), clipping masks, layer masks, opacity and fill opacity, layer
// effects, impasto lighting, adjustment layers and text-layer placement are
// handled here; every pixel goes through blend_pixel. The rows of one layer
// run on the data-parallel pool.
//
// Canvas buffers are width x height x 4 bytes, row-major. Rectangles are
// x0, y0, x1, y1 in canvas pixels with exclusive ends, clamped to the canvas.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mesk/composite/group_tree.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/pattern.hpp"

namespace mesk::composite {

// `patterns` is the document's pattern list, which pattern overlays draw
// from (mid grey without it).

// The composite of `layers` on a new, initially transparent canvas.
PixelBytes composite_layers_parallel(std::span<const protocol::Layer> layers, std::uint32_t width, std::uint32_t height,
                                     std::span<const protocol::Pattern> patterns = {});

// Composites `layers` over `canvas` (width x height x 4 bytes), touching only
// the rectangle.
void composite_layers_into(std::span<const protocol::Layer> layers, std::uint32_t canvas_width,
                           std::uint32_t canvas_height, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                           std::uint32_t y1, std::span<std::uint8_t> canvas,
                           std::span<const protocol::Pattern> patterns = {});

// Composites the children of `group` (the root list when absent) over
// `canvas`, inside the rectangle.
void composite_group(std::span<const protocol::Layer> layers, const GroupTree& tree, std::optional<std::size_t> group,
                     std::uint32_t canvas_width, std::uint32_t canvas_height, std::uint32_t x0, std::uint32_t y0,
                     std::uint32_t x1, std::uint32_t y1, std::span<std::uint8_t> canvas,
                     std::span<const protocol::Pattern> patterns = {});

// A copy of a clipped layer that draws unclipped with the same result: its
// effect pixels (or pixels) with alpha limited by the base's pixel alpha, no
// effects or styles, fill opacity 1 and clipping_mask clear.
protocol::Layer make_clipped_layer(const protocol::Layer& layer, const protocol::Layer& base,
                                   std::span<const protocol::Pattern> patterns = {});

// The layer's pixels with its fill opacity applied and its effects and styles
// drawn (every entry, in `effects` then `styles` order).
std::vector<std::uint8_t> render_layer_effects(const protocol::Layer& layer,
                                               std::span<const protocol::Pattern> patterns = {});

// A tight copy of the rectangle of a canvas buffer.
std::vector<std::uint8_t> copy_canvas_region(std::span<const std::uint8_t> canvas, std::uint32_t canvas_width,
                                             std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);

// Blends an isolated group's buffer (canvas-sized) onto `destination` inside
// the rectangle with the group's mode and mask at opacity `opacity`.
void blend_buffer_rows(std::span<std::uint8_t> destination, std::span<const std::uint8_t> group_buffer,
                       const protocol::Layer& group, std::uint32_t canvas_width, std::uint32_t x0, std::uint32_t y0,
                       std::uint32_t x1, std::uint32_t y1, float opacity);

// Mixes a pass-through group's result in `destination` with `snapshot` (the
// rectangle as it was before the group, stride (x1 - x0) x 4) by the group's
// mask and opacity.
void mix_passthrough_rows(std::span<std::uint8_t> destination, std::span<const std::uint8_t> snapshot,
                          const protocol::Layer& group, std::uint32_t canvas_width, std::uint32_t x0,
                          std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, float opacity);

}  // namespace mesk::composite
