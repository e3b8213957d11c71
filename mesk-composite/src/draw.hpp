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
#include "mesk/protocol/pattern.hpp"

namespace mesk::composite::detail {

// Which 256 x 256 tiles of a layer hold something, kept abstract so the
// drawing code does not depend on the tile store. The pixels are read from
// the layer itself.
struct TileSource {
    const void* context = nullptr;
    bool empty = true;  // no tile holds anything
    bool (*has_tile)(const void* context, std::uint32_t tx, std::uint32_t ty) = nullptr;
};

struct Pass {
    // Tiled-compositor rules: only enabled effect entries count, layers are
    // read only inside their marked tiles where given, adjustments may take the direct
    // lookup path, and layer rows go to the pool only for large rectangles.
    bool tiled = false;
    // The tile source of layer i, or nothing (tiled passes only).
    std::optional<TileSource> (*tiles_of)(const void* context, std::size_t index) = nullptr;
    const void* tiles_context = nullptr;
    // The document's patterns, drawn by pattern overlays.
    std::span<const protocol::Pattern> patterns{};

    bool parallel_layers(const Rect& r) const { return tiled ? r.large() : true; }
    std::optional<TileSource> tiles(std::size_t i) const {
        return tiled && tiles_of ? tiles_of(tiles_context, i) : std::nullopt;
    }
};

// Composites a slice of layers into `surface` over `rect` (already clamped to
// the canvas and covered by the surface): the group tree when the slice has
// groups, else the flat list. With `clear`, the rectangle is first made
// transparent (band by band, as the work reaches it).
//
// The layers are prepared once and then drawn band of rows by band of rows,
// every band through all layers while it is in the cache (bands side by side
// on the pool when the pass runs in parallel); isolated groups and pass-through
// snapshots only need a band-sized buffer.
void composite_slice(std::span<const Layer> layers, Rect rect, Surface surface, const Pass& pass, bool clear = false);

// The group recursion: the children of `group` (root when absent).
void composite_children(std::span<const Layer> layers, const GroupTree& tree, std::optional<std::size_t> group,
                        Rect rect, Surface surface, const Pass& pass, bool clear = false);

// Group results reaching their parent, one row (columns x0..x1 of canvas row
// y; the snapshot points at the row's first pixel) or a whole rectangle.
void blend_group_row(const Surface& destination, const Surface& group_buffer, const Layer& group, std::uint32_t x0,
                     std::uint32_t x1, std::uint32_t y, float opacity);
void mix_passthrough_row(const Surface& destination, const std::uint8_t* snapshot, const Layer& group,
                         std::uint32_t x0, std::uint32_t x1, std::uint32_t y, float opacity);
void blend_group_buffer(Surface destination, Surface group_buffer, const Layer& group, Rect rect, float opacity);
void mix_passthrough(Surface destination, const std::uint8_t* snapshot, const Layer& group, Rect rect,
                     float opacity);

}  // namespace mesk::composite::detail
