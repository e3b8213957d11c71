/*
 * Checks how a layer's RGBA pixels become a small picture 48 pixels wide: its height, the source
 * pixel each cell reads, and the blending over a grey checkerboard. Most tests build a source
 * buffer with a known pattern, pass it to layer_thumbnail with its width and height, and read
 * single pixels back through a helper. Expected values are worked out by hand from the sampling
 * and blending arithmetic. The last test also measures memory growth around the call, so its
 * source must be written before measuring starts.
 */
#include "panels/layers/thumbnails.hpp"

#include <gtest/gtest.h>

#include <mesk/support/pixel_bytes.hpp>

#include "resident_memory.hpp"

#include <array>

using namespace mesk::ordra_gui::panels::thumbnails;

namespace {

using Px = std::array<std::uint8_t, 4>;

// Does no bounds check, so x, y and tw must fit the thumbnail; tw is its row width in pixels, and
// a wrong one would read from another row.
Px at(const std::vector<std::uint8_t>& t, std::uint32_t x, std::uint32_t y, std::uint32_t tw = 48) {
    const std::size_t i = (std::size_t(y) * tw + x) * 4;
    return {t[i], t[i + 1], t[i + 2], t[i + 3]};
}

// The product is widened to size_t before multiplying, so a large w and h do not wrap in 32 bits.
std::vector<std::uint8_t> filled(std::uint32_t w, std::uint32_t h, Px p) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) std::copy(p.begin(), p.end(), px.begin() + i);
    return px;
}

TEST(LayerThumbnail, SizeFollowsTheAspectUpToTheCap) {
    struct Case {
        std::uint32_t w, h, rows;
    };
    // At 48 wide the height is 48 * h / w: 800 x 600 gives 36. 1000 x 1 would give 0 and is raised
    // to 1, while 1 x 10000 would give 480000 and stops at the cap.
    for (const Case c : {Case{800, 600, 36}, {600, 800, 64}, {1920, 1080, 27}, {1000, 1, 1}, {1, 10000, kMaxThumbnailHeight}}) {
        const auto t = layer_thumbnail(filled(c.w, c.h, {0, 0, 0, 0}), c.w, c.h, 48);
        EXPECT_EQ(t.size(), std::size_t(48) * c.rows * 4) << c.w << "x" << c.h;
        EXPECT_EQ(thumbnail_height(c.w, c.h), c.rows);
    }
    // A requested width of 0 gives an empty buffer, even though the source is valid.
    EXPECT_TRUE(layer_thumbnail(filled(4, 4, {1, 2, 3, 255}), 4, 4, 0).empty());
}

TEST(LayerThumbnail, CompositesOverTheCheckerboard) {
    // A transparent layer is the bare board: 4 x 4 cells, the top-left light.
    const auto bare = layer_thumbnail(filled(48, 48, {9, 9, 9, 0}), 48, 48, 48);
    EXPECT_EQ(at(bare, 0, 0), (Px{240, 240, 240, 255}));
    EXPECT_EQ(at(bare, 4, 0), (Px{192, 192, 192, 255}));
    EXPECT_EQ(at(bare, 4, 4), (Px{240, 240, 240, 255}));
    EXPECT_EQ(at(bare, 3, 7), (Px{192, 192, 192, 255}));

    const auto half = layer_thumbnail(filled(48, 48, {255, 0, 0, 128}), 48, 48, 48);
    // Alpha 128 over the light 240: red is (255 * 128 + 240 * 127) / 255 = 247.5, rounded to 248,
    // and green is 240 * 127 / 255 = 119.5, rounded to 120.
    EXPECT_EQ(at(half, 0, 0), (Px{248, 120, 120, 255}));
    EXPECT_EQ(at(half, 4, 0), (Px{224, 96, 96, 255}));

    const auto opaque = layer_thumbnail(filled(48, 48, {12, 34, 56, 255}), 48, 48, 48);
    EXPECT_EQ(at(opaque, 5, 9), (Px{12, 34, 56, 255}));
}

TEST(LayerThumbnail, SamplesTheTopLeftOfEachArea) {
    // Source column x carries red x / 4 (columns 0, 16, 783 read 0, 4, 195);
    // source row y carries green y / 4.
    const std::uint32_t w = 800, h = 600;
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x / 4);
            p[1] = std::uint8_t(y / 4);
            // Full alpha keeps the board out of the result, so the colours read back are the
            // source values.
            p[3] = 255;
        }
    const auto t = layer_thumbnail(px, w, h, 48);
    EXPECT_EQ(at(t, 0, 0)[0], 0);
    EXPECT_EQ(at(t, 1, 0)[0], 4);
    EXPECT_EQ(at(t, 47, 0)[0], 195);
    // Rows 0, 1, 35 of 36 read source rows 0, 16 (600/36 = 16.67), 583.
    EXPECT_EQ(at(t, 0, 1)[1], 4);
    EXPECT_EQ(at(t, 0, 35)[1], 145);
}

TEST(LayerThumbnail, TallLayerIsSampledInProportion) {
    // 1 x 10000, row y carries green y % 256: the 192 rows read rows i * 10000 / 192.
    std::vector<std::uint8_t> px(10000 * 4);
    for (std::uint32_t y = 0; y < 10000; ++y) {
        px[y * 4 + 1] = std::uint8_t(y % 256);
        px[y * 4 + 3] = 255;
    }
    const auto t = layer_thumbnail(px, 1, 10000, 48);
    // Stops the test on a wrong size, before at() indexes the last row.
    ASSERT_EQ(t.size(), std::size_t(48) * 192 * 4);
    EXPECT_EQ(at(t, 0, 191)[1], std::uint8_t((191 * 10000 / 192) % 256));
    // Column 47 still reads the only source column, as 47 * 1 / 48 is 0; row 100 reads source row
    // 5208, green 88.
    EXPECT_EQ(at(t, 47, 100)[1], std::uint8_t((100 * 10000 / 192) % 256));
}

TEST(LayerThumbnail, UnusableSourceGivesThePlaceholder) {
    auto px = filled(800, 600, {255, 0, 0, 255});
    px.pop_back();
    // One byte short of w * h * 4, then a zero width and a zero height. An empty buffer does match
    // a zero area, so the length alone cannot rule out the last two.
    for (const auto& t : {layer_thumbnail(px, 800, 600, 48), layer_thumbnail({}, 0, 600, 48), layer_thumbnail({}, 800, 0, 48)}) {
        ASSERT_EQ(t.size(), std::size_t(48) * 36 * 4);
        EXPECT_EQ(at(t, 0, 0), (Px{240, 240, 240, 255}));
        EXPECT_EQ(at(t, 47, 35), (Px{192, 192, 192, 255}));
    }
}

TEST(LayerThumbnail, AMostlyEmptyLayerIsSampledWithoutTouchingItsEmptyPages) {
    // 8192 x 8192 pixels (256 MiB) never written but for two sampled pixels:
    // the thumbnail shows them and reads none of the empty pages, which the
    // system would otherwise hand out (up to a huge page for each row sampled).
    constexpr std::uint32_t side = 8192;
    mesk::PixelBytes px(std::size_t(side) * side * 4, 0);
    const auto put = [&](std::uint32_t x, std::uint32_t y, Px p) {
        std::copy(p.begin(), p.end(), px.begin() + (std::size_t(y) * side + x) * 4);
    };
    put(0, 0, {200, 10, 10, 255});
    // Thumbnail cell (24, 24) samples the source pixel (4096, 4096).
    put(4096, 4096, {10, 200, 10, 255});
    ASSERT_TRUE(mesk::resident_memory::start());
    const auto t = layer_thumbnail(px, side, side, 48);
    // Sampled rows lie about 170 source rows, or 5.6 MB, apart, so with 2 MiB huge pages reading
    // all 48 could add some 96 MiB, well over this limit.
    EXPECT_LT(mesk::resident_memory::peak_growth(), std::int64_t{8} << 20);
    EXPECT_EQ(at(t, 0, 0), (Px{200, 10, 10, 255}));
    EXPECT_EQ(at(t, 24, 24), (Px{10, 200, 10, 255}));
    // Unwritten pixels are zero, hence transparent, and show the bare board: a dark cell here, a
    // light one at (47, 47).
    EXPECT_EQ(at(t, 4, 0), (Px{192, 192, 192, 255}));
    EXPECT_EQ(at(t, 47, 47), (Px{240, 240, 240, 255}));
}

}  // namespace
