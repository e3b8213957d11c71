#pragma once
// The drawing machinery shared by the full and the tiled compositor: one
// layer into a surface over a rectangle, adjustment layers, flat layer lists
// and the group recursion. The two compositors differ only in the Pass they
// hand in.

#include <cstdint>
#include <optional>
#include <span>

#include "layer_read.hpp"
#include "mesk/composite/group_tree.hpp"

namespace mesk::composite::detail {

// Read access to a layer's tiles (256 x 256 RGBA8 each), kept abstract so the
// drawing code does not depend on the tile store.
struct TileSource {
    const void* context = nullptr;
    bool empty = true;  // stores no tile at all
    const std::uint8_t* (*tile)(const void* context, std::uint32_t tx, std::uint32_t ty) = nullptr;
};

struct Pass {
    // Tiled-compositor rules: only enabled effect entries count, layers are
    // read from their tiles where given, adjustments may take the direct
    // lookup path, and layer rows go to the pool only for large rectangles.
    bool tiled = false;
    // The tile source of layer i, or nothing (tiled passes only).
    std::optional<TileSource> (*tiles_of)(const void* context, std::size_t index) = nullptr;
    const void* tiles_context = nullptr;

    bool parallel_layers(const Rect& r) const { return tiled ? r.large() : true; }
    std::optional<TileSource> tiles(std::size_t i) const {
        return tiled && tiles_of ? tiles_of(tiles_context, i) : std::nullopt;
    }
};

// Composites a slice of layers into `surface` over `rect` (already clamped to
// the canvas and covered by the surface): the group tree when the slice has
// groups, else the flat list.
void composite_slice(std::span<const Layer> layers, Rect rect, Surface surface, const Pass& pass);

// The group recursion: the children of `group` (root when absent).
void composite_children(std::span<const Layer> layers, const GroupTree& tree, std::optional<std::size_t> group,
                        Rect rect, Surface surface, const Pass& pass);

// Group results reaching their parent.
void blend_group_buffer(Surface destination, Surface group_buffer, const Layer& group, Rect rect, float opacity);
void mix_passthrough(Surface destination, const std::uint8_t* snapshot, const Layer& group, Rect rect,
                     float opacity);

}  // namespace mesk::composite::detail
