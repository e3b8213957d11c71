/*
 * Composites a canvas rectangle, either from the whole layer list or from the children of one
 * group, with tile maps telling where layers hold pixels. Both entry points clamp the rectangle,
 * return without drawing on unusable input, and hand the shared drawing code a pass whose callback
 * finds a layer's tiles by index. Neither asks for clearing, so the layers go on top of what the
 * canvas already holds.
 */
#include "mesk/composite/tiled.hpp"

#include "../draw.hpp"

namespace mesk::composite {

namespace {

using Tiles = std::span<const std::optional<tile::TiledLayer>>;

bool has_tile(const void* context, std::uint32_t tx, std::uint32_t ty) {
    return static_cast<const tile::TiledLayer*>(context)->has_tile(tx, ty);
}

std::optional<detail::TileSource> tiles_of(const void* context, std::size_t index) {
    // The context is the address of the entry point's own span parameter, so the pass must not be
    // used after that call returns.
    const Tiles& tiles = *static_cast<const Tiles*>(context);
    // The tile list may be shorter than the layer list: layers past its end, like those with an
    // empty entry, get no tile source.
    if (index >= tiles.size() || !tiles[index]) return std::nullopt;
    const tile::TiledLayer& t = *tiles[index];
    return detail::TileSource{&t, t.empty(), &has_tile};
}

detail::Pass tiled_pass(const Tiles* tiles, std::span<const protocol::Pattern> patterns) {
    detail::Pass pass;
    pass.patterns = patterns;
    pass.tiled = true;
    pass.tiles_of = &tiles_of;
    pass.tiles_context = tiles;
    return pass;
}

}  // namespace

void composite_tiled(std::span<const protocol::Layer> layers, Tiles tiled, std::uint32_t canvas_width,
                     std::uint32_t canvas_height, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                     std::uint32_t y1, std::span<std::uint8_t> canvas, std::span<const protocol::Pattern> patterns) {
    const detail::Rect rect = detail::clamp_rect({x0, y0, x1, y1}, canvas_width, canvas_height);
    // On a canvas 256 wide, columns 200..400 are cut to 200..256, while 300..400 become 256..256
    // and nothing is drawn. The buffer has to hold the whole canvas, however small the rectangle.
    if (rect.empty() || !detail::holds_canvas(canvas, canvas_width, canvas_height)) return;
    detail::composite_slice(layers, rect, detail::canvas_surface(canvas, canvas_width),
                            tiled_pass(&tiled, patterns));
}

void composite_group_tiled(std::span<const protocol::Layer> layers, Tiles tiled, const GroupTree& tree,
                           std::optional<std::size_t> group, std::uint32_t canvas_width, std::uint32_t canvas_height,
                           std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                           std::span<std::uint8_t> canvas, std::span<const protocol::Pattern> patterns) {
    const detail::Rect rect = detail::clamp_rect({x0, y0, x1, y1}, canvas_width, canvas_height);
    // The tree stores indices into the layer list, so one built for a list of another length could
    // point past its end.
    if (rect.empty() || !detail::holds_canvas(canvas, canvas_width, canvas_height) || tree.layer_count != layers.size() ||
        (group && *group >= tree.layer_count))
        return;
    detail::composite_children(layers, tree, group, rect, detail::canvas_surface(canvas, canvas_width),
                               tiled_pass(&tiled, patterns));
}

}  // namespace mesk::composite
