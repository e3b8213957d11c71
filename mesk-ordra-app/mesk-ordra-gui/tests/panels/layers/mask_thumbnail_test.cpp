#include "panels/layers/mask_thumbnail.hpp"

#include <gtest/gtest.h>

#include <mesk/support/pixel_bytes.hpp>

#include "resident_memory.hpp"

using namespace mesk::ordra_gui::panels::layers;
using mesk::protocol::MaskBounds;

namespace {

std::uint8_t grey(const mesk::ui::RgbaPixels& p, std::uint32_t x, std::uint32_t y) {
    return p.bytes[(std::size_t(y) * p.width + x) * 4];
}

TEST(MaskThumbnail, CropsToWhereTheMaskDiffersWithItsSurroundings) {
    // 255 everywhere but a 10 x 10 block of 0 at (500, 300): the crop is the
    // block with a margin of 10 on each side, 30 x 30, shown 40 x 32: the
    // block in the middle third, white around it.
    std::vector<std::uint8_t> m(1000 * 1000, 255);
    for (int y = 300; y < 310; ++y)
        for (int x = 500; x < 510; ++x) m[y * 1000 + x] = 0;
    const auto t = mask_thumbnail(m, MaskBounds{0, 0, 1000, 1000}, 1000, 1000);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 40u);
    EXPECT_EQ(t->height, 32u);
    EXPECT_EQ(grey(*t, 20, 16), 0);
    EXPECT_EQ(grey(*t, 0, 0), 255);
    EXPECT_EQ(grey(*t, 39, 31), 255);
    EXPECT_EQ(t->bytes[3], 255);
}

TEST(MaskThumbnail, OneStrokeOnALargeWhiteMaskShowsAsADarkBandOnWhite) {
    // A 12-pixel-high black stroke across most of a 4096 x 4096 white mask.
    std::vector<std::uint8_t> m(std::size_t(4096) * 4096, 255);
    for (int y = 2000; y < 2012; ++y)
        for (int x = 100; x < 3000; ++x) m[std::size_t(y) * 4096 + x] = 0;
    const auto t = mask_thumbnail(m, std::nullopt, 4096, 4096);
    ASSERT_TRUE(t);
    std::size_t black = 0, white = 0;
    for (std::size_t i = 0; i < t->bytes.size(); i += 4) {
        black += t->bytes[i] == 0;
        white += t->bytes[i] == 255;
    }
    EXPECT_GT(black, 0u);
    EXPECT_GT(white, black) << "the mask is mostly white";
}

TEST(MaskThumbnail, AMostlyEmptyMaskIsCroppedWithoutTouchingItsEmptyPages) {
    // A 16384 x 16384 mask (256 MiB) never written but for a white 10 x 10
    // block: the crop finds the block, and the pages never written are known
    // to hold zeros without being read (reading them would make them).
    constexpr std::size_t side = 16384;
    mesk::PixelBytes m(side * side, 0);
    for (std::size_t y = 8000; y < 8010; ++y)
        for (std::size_t x = 9000; x < 9010; ++x) m[y * side + x] = 255;
    ASSERT_TRUE(mesk::resident_memory::start());
    const auto t = mask_thumbnail(m, MaskBounds{0, 0, side, side}, side, side);
    EXPECT_LT(mesk::resident_memory::peak_growth(), std::int64_t{16} << 20);
    ASSERT_TRUE(t);
    // The block with a margin of its own size: white in the middle, black around.
    EXPECT_EQ(t->height, 32u);
    EXPECT_EQ(grey(*t, 20, 16), 255);
    EXPECT_EQ(grey(*t, 0, 0), 0);
    EXPECT_EQ(grey(*t, 39, 31), 0);
}

TEST(MaskThumbnail, HeightFromTheCropClampedTo16And32) {
    struct Case {
        std::uint32_t w, h, rows;
    };
    for (const Case c : {Case{400, 100, 16}, {100, 400, 32}, {40, 20, 20}}) {
        const std::vector<std::uint8_t> uniform(std::size_t(c.w) * c.h, 128);
        const auto t = mask_thumbnail(uniform, std::nullopt, c.w, c.h);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->height, c.rows) << c.w << "x" << c.h;
        EXPECT_EQ(grey(*t, 20, 5), 128);
    }
}

TEST(MaskThumbnail, TieMakesTheLargerValueDominant) {
    // Left half 0, right half 255, equally many: 255 dominates, the crop is
    // the left half, and its margin reaches the whole mask.
    std::vector<std::uint8_t> m(80 * 40, 255);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) m[y * 80 + x] = 0;
    const auto t = mask_thumbnail(m, std::nullopt, 80, 40);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->height, 20u);  // the whole 80 x 40 mask
    EXPECT_EQ(grey(*t, 0, 0), 0);
    EXPECT_EQ(grey(*t, 39, 0), 255);

    // 0 dominant, one 255 byte: the crop centres on it.
    std::vector<std::uint8_t> dark(90 * 90, 0);
    dark[45 * 90 + 45] = 255;
    const auto d = mask_thumbnail(dark, std::nullopt, 90, 90);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->height, 32u);  // the 3 x 3 crop around it
    EXPECT_EQ(grey(*d, 20, 16), 255);
    EXPECT_EQ(grey(*d, 0, 0), 0);
}

TEST(MaskThumbnail, BoundsChooseTheGeometry) {
    // Bounds 20 wide and 10 high that hold the mask, on a 100 x 100 layer:
    // the whole mask, no crop search, the left column 0 and the rest 255.
    std::vector<std::uint8_t> m(20 * 10, 255);
    for (int y = 0; y < 10; ++y) m[y * 20] = 0;
    const auto t = mask_thumbnail(m, MaskBounds{5, 5, 15, 25}, 100, 100);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->height, 20u);
    EXPECT_EQ(grey(*t, 0, 0), 0);
    EXPECT_EQ(grey(*t, 39, 19), 255);

    // Valid bounds that do not match a layer-sized mask: the whole mask, no search.
    std::vector<std::uint8_t> full(50 * 50, 255);
    full[0] = 0;
    const auto whole = mask_thumbnail(full, MaskBounds{0, 0, 3, 3}, 50, 50);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->height, 32u);
    EXPECT_EQ(grey(*whole, 39, 31), 255);

    // Neither size fits, or the layer has no size: the fallback.
    EXPECT_FALSE(mask_thumbnail(m, MaskBounds{0, 0, 3, 3}, 100, 100));
    EXPECT_FALSE(mask_thumbnail(m, std::nullopt, 0, 0));
}

}  // namespace
