#pragma once
// A sparse copy of one layer's pixels cut into 256 x 256 RGBA8 tiles. A tile
// whose pixels all have alpha 0 is not stored, so empty areas of large layers
// cost nothing to keep or to composite. The layer's own buffer stays the master
// copy; tiles are only ever written by from_pixels and update_region.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>

#include "mesk/tile/tile_allocator.hpp"

namespace mesk::tile {

inline constexpr std::uint32_t kTileSize = 256;
inline constexpr std::size_t kTileRowBytes = kTileSize * 4;
inline constexpr std::size_t kTileBytes = kTileRowBytes * kTileSize;

// One full-sized tile, straight-alpha RGBA8, row-major. Pixels of an edge tile
// that lie outside the layer are 0.
struct Tile {
    struct Uninitialized {};
    Tile() : pixels{} {}
    // For tiles whose every byte is about to be written.
    explicit Tile(Uninitialized) {}
    std::array<std::uint8_t, kTileBytes> pixels;
};

struct TileKey {
    std::uint32_t tx = 0;  // column: x / 256
    std::uint32_t ty = 0;  // row: y / 256
    bool operator==(const TileKey&) const = default;
};

struct TileKeyHash {
    std::size_t operator()(const TileKey& k) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{k.tx} << 32) | k.ty);
    }
};

// Number of tiles needed to cover n pixels.
constexpr std::uint64_t tile_span(std::uint32_t n) { return (std::uint64_t{n} + kTileSize - 1) / kTileSize; }

struct TiledLayer {
    // Tiles held inline in the map nodes, which come from the tile pool.
    std::unordered_map<TileKey, Tile, TileKeyHash, std::equal_to<TileKey>,
                       TileAllocator<std::pair<const TileKey, Tile>>>
        tiles;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    TiledLayer() = default;
    // An empty tiled layer of the given size (filled later by update_region).
    TiledLayer(std::uint32_t w, std::uint32_t h) : width(w), height(h) {}

    // Cuts `pixels` (rows `width` pixels long) into tiles. Pixels whose bytes lie
    // beyond the end of a short buffer read as transparent.
    static TiledLayer from_pixels(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height);

    // Copies the rectangle [x0, x1) x [y0, y1) of `pixels` (rows `src_width`
    // pixels long) into the tiles, clamped to the layer and the source width;
    // creates tiles that gain visible pixels and drops tiles left fully
    // transparent.
    void update_region(std::span<const std::uint8_t> pixels, std::uint32_t src_width, std::uint32_t x0,
                       std::uint32_t y0, std::uint32_t x1, std::uint32_t y1);

    // The stored tile at column tx and row ty, or nothing.
    const Tile* tile(std::uint32_t tx, std::uint32_t ty) const {
        if (tiles.empty()) return nullptr;
        const auto it = tiles.find(TileKey{tx, ty});
        return it == tiles.end() ? nullptr : &it->second;
    }

    std::size_t tile_count() const { return tiles.size(); }
};

}  // namespace mesk::tile
