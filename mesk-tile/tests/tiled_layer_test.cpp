#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "mesk/tile/tiled_layer.hpp"

using namespace mesk::tile;

namespace {

using Pixels = std::vector<std::uint8_t>;

Pixels filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> c) {
    Pixels p(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < p.size(); i += 4) std::memcpy(&p[i], c.data(), 4);
    return p;
}

std::array<std::uint8_t, 4> tile_px(const Tile& t, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = t.pixels.data() + (std::size_t{y} * kTileSize + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Reads pixel (x, y) back through the tiles; absent tiles read as zero.
std::array<std::uint8_t, 4> read(const TiledLayer& l, std::uint32_t x, std::uint32_t y) {
    const Tile* t = l.tile(x / kTileSize, y / kTileSize);
    return t ? tile_px(*t, x % kTileSize, y % kTileSize) : std::array<std::uint8_t, 4>{};
}

void set_px(Pixels& p, std::uint32_t w, std::uint32_t x, std::uint32_t y, std::array<std::uint8_t, 4> c) {
    std::memcpy(&p[(std::size_t{y} * w + x) * 4], c.data(), 4);
}

// Every stored tile holds a visible pixel, and pixels past the layer's edge are 0.
void expect_invariants(const TiledLayer& l) {
    for (const auto& [key, t] : l.tiles) {
        bool any = false;
        for (std::size_t i = 3; i < kTileBytes; i += 4) any = any || t.pixels[i] != 0;
        EXPECT_TRUE(any) << "tile " << key.tx << "," << key.ty << " is fully transparent";
        for (std::uint32_t y = 0; y < kTileSize; ++y)
            for (std::uint32_t x = 0; x < kTileSize; ++x) {
                const std::uint64_t lx = std::uint64_t{key.tx} * kTileSize + x, ly = std::uint64_t{key.ty} * kTileSize + y;
                if (lx >= l.width || ly >= l.height) {
                    ASSERT_EQ(tile_px(t, x, y), (std::array<std::uint8_t, 4>{})) << lx << "," << ly;
                }
            }
    }
}

}  // namespace

TEST(TiledLayer, EmptySizesGiveEmptyMaps) {
    for (auto [w, h] : {std::pair{0u, 0u}, std::pair{0u, 5u}, std::pair{7u, 0u}}) {
        const auto l = TiledLayer::from_pixels({}, w, h);
        EXPECT_EQ(l.tile_count(), 0u);
        EXPECT_EQ(l.width, w);
        EXPECT_EQ(l.height, h);
        EXPECT_EQ(l.tile(0, 0), nullptr);
    }
    EXPECT_EQ(TiledLayer(600, 600).tile(1, 1), nullptr);
}

TEST(TiledLayer, EdgeTilesAreFullSizedAndZeroPastTheLayer) {
    const Pixels p = filled(300, 10, {1, 2, 3, 255});
    const auto l = TiledLayer::from_pixels(p, 300, 10);
    ASSERT_EQ(l.tile_count(), 2u);
    const Tile* t = l.tile(1, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tile_px(*t, 43, 9), (std::array<std::uint8_t, 4>{1, 2, 3, 255}));  // column 299, row 9
    EXPECT_EQ(tile_px(*t, 44, 0), (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(tile_px(*t, 0, 10), (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(l.tile(2, 0), nullptr);
    EXPECT_EQ(l.tile(0, 1), nullptr);
    expect_invariants(l);
}

TEST(TiledLayer, TransparentTilesAreNotStoredWhateverTheirColour) {
    Pixels p = filled(520, 300, {9, 9, 9, 0});
    EXPECT_EQ(TiledLayer::from_pixels(p, 520, 300).tile_count(), 0u);
    set_px(p, 520, 515, 299, {0, 0, 0, 1});  // one barely visible pixel in tile (2, 1)
    const auto l = TiledLayer::from_pixels(p, 520, 300);
    ASSERT_EQ(l.tile_count(), 1u);
    ASSERT_NE(l.tile(2, 1), nullptr);
    // The transparent pixels keep their colour bytes.
    EXPECT_EQ(read(l, 514, 299), (std::array<std::uint8_t, 4>{9, 9, 9, 0}));
    expect_invariants(l);
}

TEST(TiledLayer, UpdateCreatesRewritesAndDropsTiles) {
    const std::uint32_t w = 600, h = 300;
    Pixels p(std::size_t{w} * h * 4, 0);
    TiledLayer l(w, h);

    // Painting into an absent tile creates it, zero outside the copied part even
    // where the source has visible pixels.
    set_px(p, w, 10, 10, {255, 0, 0, 255});
    set_px(p, w, 20, 20, {0, 255, 0, 255});
    l.update_region(p, w, 5, 5, 15, 15);
    ASSERT_EQ(l.tile_count(), 1u);
    EXPECT_EQ(read(l, 10, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(read(l, 20, 20), (std::array<std::uint8_t, 4>{}));

    // A transparent update into an absent tile stores nothing.
    l.update_region(p, w, 300, 0, 400, 100);
    EXPECT_EQ(l.tile(1, 0), nullptr);

    // Erasing part of a tile that keeps visible pixels elsewhere keeps it, with the
    // erased pixels taking the source's bytes.
    l.update_region(p, w, 0, 0, 256, 256);
    set_px(p, w, 20, 20, {7, 7, 7, 0});
    l.update_region(p, w, 20, 20, 21, 21);
    ASSERT_NE(l.tile(0, 0), nullptr);
    EXPECT_EQ(read(l, 20, 20), (std::array<std::uint8_t, 4>{7, 7, 7, 0}));

    // Erasing the last visible pixel removes the tile.
    set_px(p, w, 10, 10, {1, 1, 1, 0});
    l.update_region(p, w, 10, 10, 11, 11);
    EXPECT_EQ(l.tile(0, 0), nullptr);
    EXPECT_EQ(l.tile_count(), 0u);
}

TEST(TiledLayer, UpdateClampsToTheLayerAndTheSourceWidth) {
    const std::uint32_t w = 300, h = 280;
    const Pixels p = filled(w, h, {5, 6, 7, 200});
    TiledLayer l(w, h);
    l.update_region(p, w, 250, 250, 10000, 10000);
    EXPECT_EQ(l.tile_count(), 4u);
    EXPECT_EQ(read(l, 299, 279), (std::array<std::uint8_t, 4>{5, 6, 7, 200}));
    EXPECT_EQ(read(l, 249, 279), (std::array<std::uint8_t, 4>{}));
    expect_invariants(l);

    // Starting at or beyond the edge changes nothing.
    TiledLayer e(w, h);
    e.update_region(p, w, 300, 0, 400, 10);
    e.update_region(p, w, 0, 280, 10, 300);
    e.update_region(p, w, 5, 5, 5, 50);
    EXPECT_EQ(e.tile_count(), 0u);

    // A narrower source limits the copy to its own width.
    const Pixels narrow = filled(100, h, {1, 1, 1, 255});
    TiledLayer n(w, h);
    n.update_region(narrow, 100, 0, 0, 300, 10);
    EXPECT_EQ(read(n, 99, 9), (std::array<std::uint8_t, 4>{1, 1, 1, 255}));
    EXPECT_EQ(read(n, 100, 9), (std::array<std::uint8_t, 4>{}));
    n.update_region(narrow, 0, 0, 0, 300, 10);  // a zero source width does nothing
    EXPECT_EQ(n.tile_count(), 1u);
}

TEST(TiledLayer, UpdatesAgreeWithARebuildOnRandomEdits) {
    const std::uint32_t w = 700, h = 530;  // 3 x 3 tiles, partial at the right and bottom
    std::mt19937 rng(42);
    Pixels p(std::size_t{w} * h * 4, 0);
    TiledLayer l = TiledLayer::from_pixels(p, w, h);
    for (int step = 0; step < 40; ++step) {
        std::uniform_int_distribution<std::uint32_t> xs(0, w + 40), ys(0, h + 40), len(1, 300), byte(0, 255);
        const std::uint32_t x0 = xs(rng), y0 = ys(rng), x1 = x0 + len(rng), y1 = y0 + len(rng);
        // Paint or erase the rectangle in the master buffer, sparsely.
        const bool erase = step % 3 == 0;
        for (std::uint32_t y = y0; y < std::min(y1, h); ++y)
            for (std::uint32_t x = x0; x < std::min(x1, w); ++x)
                if (erase || byte(rng) < 8)
                    set_px(p, w, x, y,
                           {std::uint8_t(byte(rng)), 0, 0, erase ? std::uint8_t(0) : std::uint8_t(1 + byte(rng) % 255)});
        l.update_region(p, w, x0, y0, x1, y1);

        // Same stored tiles as a rebuild, holding the same visible pixels. Transparent
        // pixels may differ in their colour bytes: a tile created by an update is
        // zero outside the copied rectangle.
        const TiledLayer rebuilt = TiledLayer::from_pixels(p, w, h);
        ASSERT_EQ(l.tile_count(), rebuilt.tile_count()) << "step " << step;
        for (const auto& [key, t] : rebuilt.tiles) {
            const Tile* mine = l.tile(key.tx, key.ty);
            ASSERT_NE(mine, nullptr);
            for (std::size_t i = 0; i < kTileBytes; i += 4) {
                if (t.pixels[i + 3] == 0 && mine->pixels[i + 3] == 0) continue;
                ASSERT_EQ(std::memcmp(&t.pixels[i], &mine->pixels[i], 4), 0)
                    << "step " << step << " tile " << key.tx << "," << key.ty << " byte " << i;
            }
        }
    }
    expect_invariants(l);
    for (std::uint32_t y = 0; y < h; y += 7)
        for (std::uint32_t x = 0; x < w; x += 5) {
            const auto want = &p[(std::size_t{y} * w + x) * 4];
            const auto got = read(l, x, y);
            if (want[3] != 0) {
                ASSERT_EQ(got, (std::array<std::uint8_t, 4>{want[0], want[1], want[2], want[3]}));
            }
        }
}

TEST(TiledLayer, ShortBuffersReadAsTransparent) {
    // Only the first row and a half of a 300 x 4 layer is present.
    Pixels p = filled(300, 4, {1, 2, 3, 255});
    p.resize((300 + 150) * 4 + 2);
    const auto l = TiledLayer::from_pixels(p, 300, 4);
    EXPECT_EQ(read(l, 149, 1), (std::array<std::uint8_t, 4>{1, 2, 3, 255}));
    EXPECT_EQ(read(l, 150, 1), (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(read(l, 0, 2), (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(l.tile_count(), 2u);
    TiledLayer u(300, 4);
    u.update_region(p, 300, 0, 0, 300, 4);
    EXPECT_EQ(u.tile_count(), 2u);
    EXPECT_TRUE(u.tile(0, 0)->pixels == l.tile(0, 0)->pixels);
}

// Tiles freed by one layer are taken again by the next one: none of their
// old pixels may show through, past the layer's edge or in a new tile made
// by an update.
TEST(TiledLayer, RecycledTilesKeepNothingOfTheirPastLayer) {
    {
        const Pixels opaque = filled(1024, 1024, {200, 100, 50, 255});
        const auto old = TiledLayer::from_pixels(opaque, 1024, 1024);
        ASSERT_EQ(old.tile_count(), 16u);
    }
    Pixels p = filled(300, 260, {1, 2, 3, 0});
    set_px(p, 300, 5, 5, {1, 2, 3, 4});
    auto l = TiledLayer::from_pixels(p, 300, 260);
    ASSERT_EQ(l.tile_count(), 1u);
    expect_invariants(l);
    EXPECT_EQ(read(l, 6, 5), (std::array<std::uint8_t, 4>{1, 2, 3, 0}));
    set_px(p, 300, 299, 259, {7, 7, 7, 7});
    l.update_region(p, 300, 256, 256, 300, 260);
    ASSERT_EQ(l.tile_count(), 2u);
    expect_invariants(l);
    EXPECT_EQ(read(l, 299, 259), (std::array<std::uint8_t, 4>{7, 7, 7, 7}));
    EXPECT_EQ(read(l, 298, 259), (std::array<std::uint8_t, 4>{1, 2, 3, 0}));
}
