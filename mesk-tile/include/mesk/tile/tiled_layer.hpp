#pragma once
// Which 256 x 256 tiles of one layer hold a visible pixel. The layer's own
// buffer is the only copy of its pixels: the map keeps one byte a tile, so
// the compositors skip the empty areas of large layers without a second copy
// of the drawn ones. It is only ever written by from_pixels and
// update_region, from the layer's pixels.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mesk::tile {

inline constexpr std::uint32_t kTileSize = 256;

// Number of tiles needed to cover n pixels.
constexpr std::uint64_t tile_span(std::uint32_t n) { return (std::uint64_t{n} + kTileSize - 1) / kTileSize; }

struct TiledLayer {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    TiledLayer() = default;
    // A layer of the given size with no tile (marked later by update_region).
    TiledLayer(std::uint32_t w, std::uint32_t h) : width(w), height(h) {}

    // The tiles of `pixels` (rows `width` pixels long) that hold a pixel whose
    // alpha is not 0. Pixels whose bytes lie beyond the end of a short buffer
    // read as transparent.
    static TiledLayer from_pixels(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height);

    // Looks again at the tiles the rectangle [x0, x1) x [y0, y1) touches, after
    // `pixels` (rows `src_width` pixels long) changed there, clamped to the
    // layer and the source width: a tile that gained a visible pixel is
    // marked, one left fully transparent is dropped.
    void update_region(std::span<const std::uint8_t> pixels, std::uint32_t src_width, std::uint32_t x0,
                       std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);

    // Whether the tile at column tx and row ty holds a visible pixel.
    bool has_tile(std::uint32_t tx, std::uint32_t ty) const {
        if (count_ == 0 || tx >= columns() || ty >= tile_span(height)) return false;
        return marks_[static_cast<std::size_t>(std::uint64_t{ty} * columns() + tx)] != 0;
    }

    std::size_t tile_count() const { return count_; }
    bool empty() const { return count_ == 0; }

private:
    std::uint64_t columns() const { return tile_span(width); }
    void set(std::uint32_t tx, std::uint32_t ty, bool on);

    std::vector<std::uint8_t> marks_;  // one a tile, row-major; empty until the first mark
    std::size_t count_ = 0;
};

}  // namespace mesk::tile
