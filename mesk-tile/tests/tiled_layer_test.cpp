#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "mesk/tile/tiled_layer.hpp"

using namespace mesk::tile;

namespace {

using Pixels = std::vector<std::uint8_t>;
using Marks = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

Pixels filled(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> c) {
    Pixels p(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < p.size(); i += 4) std::memcpy(&p[i], c.data(), 4);
    return p;
}

void set_px(Pixels& p, std::uint32_t w, std::uint32_t x, std::uint32_t y, std::array<std::uint8_t, 4> c) {
    std::memcpy(&p[(std::size_t{y} * w + x) * 4], c.data(), 4);
}

// The marked tiles, row by row, looking one tile past each edge.
Marks marks(const TiledLayer& l) {
    Marks out;
    for (std::uint32_t ty = 0; ty <= tile_span(l.height); ++ty)
        for (std::uint32_t tx = 0; tx <= tile_span(l.width); ++tx)
            if (l.has_tile(tx, ty)) out.emplace_back(tx, ty);
    EXPECT_EQ(out.size(), l.tile_count());
    return out;
}

}  // namespace

TEST(TiledLayer, EmptySizesGiveEmptyMaps) {
    for (auto [w, h] : {std::pair{0u, 0u}, std::pair{0u, 5u}, std::pair{7u, 0u}}) {
        const auto l = TiledLayer::from_pixels({}, w, h);
        EXPECT_TRUE(l.empty());
        EXPECT_EQ(l.width, w);
        EXPECT_EQ(l.height, h);
        EXPECT_FALSE(l.has_tile(0, 0));
    }
    EXPECT_FALSE(TiledLayer(600, 600).has_tile(1, 1));
}

TEST(TiledLayer, MarksTheTilesWithAVisiblePixelWhateverTheColour) {
    // Edge tiles count; nothing past the layer is marked.
    EXPECT_EQ(marks(TiledLayer::from_pixels(filled(300, 10, {1, 2, 3, 255}), 300, 10)), (Marks{{0, 0}, {1, 0}}));

    Pixels p = filled(520, 300, {9, 9, 9, 0});
    EXPECT_TRUE(TiledLayer::from_pixels(p, 520, 300).empty());
    set_px(p, 520, 515, 299, {0, 0, 0, 1});  // one barely visible pixel in tile (2, 1)
    EXPECT_EQ(marks(TiledLayer::from_pixels(p, 520, 300)), (Marks{{2, 1}}));
}

TEST(TiledLayer, UpdateMarksAndDropsTiles) {
    const std::uint32_t w = 600, h = 300;
    Pixels p(std::size_t{w} * h * 4, 0);
    TiledLayer l(w, h);

    // Only what lies inside the rectangle is looked at.
    set_px(p, w, 10, 10, {255, 0, 0, 255});
    set_px(p, w, 400, 20, {0, 255, 0, 255});
    l.update_region(p, w, 5, 5, 15, 15);
    EXPECT_EQ(marks(l), (Marks{{0, 0}}));

    // A transparent update marks nothing.
    l.update_region(p, w, 300, 100, 400, 200);
    EXPECT_EQ(marks(l), (Marks{{0, 0}}));

    // Erasing part of a tile whose visible pixels lie outside the rectangle
    // keeps it; erasing the last one drops it.
    set_px(p, w, 20, 20, {7, 7, 7, 0});
    l.update_region(p, w, 20, 20, 21, 21);
    EXPECT_EQ(marks(l), (Marks{{0, 0}}));
    set_px(p, w, 10, 10, {1, 1, 1, 0});
    l.update_region(p, w, 10, 10, 11, 11);
    EXPECT_TRUE(marks(l).empty());
}

TEST(TiledLayer, UpdateClampsToTheLayerAndTheSourceWidth) {
    const std::uint32_t w = 300, h = 280;
    const Pixels p = filled(w, h, {5, 6, 7, 200});
    TiledLayer l(w, h);
    l.update_region(p, w, 250, 250, 10000, 10000);
    EXPECT_EQ(marks(l), (Marks{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));

    // Starting at or beyond the edge changes nothing.
    TiledLayer e(w, h);
    e.update_region(p, w, 300, 0, 400, 10);
    e.update_region(p, w, 0, 280, 10, 300);
    e.update_region(p, w, 5, 5, 5, 50);
    EXPECT_TRUE(e.empty());

    // A narrower source limits the look to its own width.
    const Pixels narrow = filled(100, h, {1, 1, 1, 255});
    TiledLayer n(w, h);
    n.update_region(narrow, 100, 0, 0, 300, 10);
    EXPECT_EQ(marks(n), (Marks{{0, 0}}));
    n.update_region(narrow, 0, 0, 0, 300, 10);  // a zero source width does nothing
    EXPECT_EQ(n.tile_count(), 1u);
}

TEST(TiledLayer, UpdatesAgreeWithARebuildOnRandomEdits) {
    const std::uint32_t w = 700, h = 530;  // 3 x 3 tiles, partial at the right and bottom
    std::mt19937 rng(42);
    Pixels p(std::size_t{w} * h * 4, 0);
    TiledLayer l = TiledLayer::from_pixels(p, w, h);
    for (int step = 0; step < 60; ++step) {
        std::uniform_int_distribution<std::uint32_t> xs(0, w + 40), ys(0, h + 40), len(1, 300), byte(0, 255);
        const std::uint32_t x0 = xs(rng), y0 = ys(rng), x1 = x0 + len(rng), y1 = y0 + len(rng);
        // Paint or erase the rectangle in the layer's buffer, sparsely.
        const bool erase = step % 3 == 0;
        for (std::uint32_t y = y0; y < std::min(y1, h); ++y)
            for (std::uint32_t x = x0; x < std::min(x1, w); ++x)
                if (erase || byte(rng) < 8)
                    set_px(p, w, x, y,
                           {std::uint8_t(byte(rng)), 0, 0, erase ? std::uint8_t(0) : std::uint8_t(1 + byte(rng) % 255)});
        l.update_region(p, w, x0, y0, x1, y1);
        ASSERT_EQ(marks(l), marks(TiledLayer::from_pixels(p, w, h))) << "step " << step;
    }
}

TEST(TiledLayer, ShortBuffersReadAsTransparent) {
    // A 300 x 300 layer whose buffer ends early: what is missing, and a pixel
    // cut short by the end, are transparent.
    const Pixels whole = filled(300, 300, {1, 2, 3, 255});
    const auto cut = [&](std::size_t bytes) { return Pixels(whole.begin(), whole.begin() + static_cast<long>(bytes)); };
    EXPECT_EQ(marks(TiledLayer::from_pixels(cut(256 * 4 + 3), 300, 300)), (Marks{{0, 0}}));
    const Pixels p = cut((300 * 256 + 10) * 4 + 2);
    EXPECT_EQ(marks(TiledLayer::from_pixels(p, 300, 300)), (Marks{{0, 0}, {1, 0}, {0, 1}}));
    TiledLayer u(300, 300);
    u.update_region(p, 300, 0, 0, 300, 300);
    EXPECT_EQ(marks(u), (Marks{{0, 0}, {1, 0}, {0, 1}}));
}
