// Colour reduction and the colour-mode filters.

#include "filter_test_util.hpp"

#include "mesk/filter/color_mode.hpp"
#include "mesk/filter/quantize.hpp"

#include <gtest/gtest.h>

using namespace mesk::filter;
using namespace mesk::filter::testing;

// Checks colour reduction from the histogram through the palette to the rewritten pixels, then the
// colour-mode filters built on the same ideas. Small images are filtered in place through a view,
// with an optional mask of one byte per pixel. A result has two layers: the outer test says
// whether the call succeeded, and the value inside says whether it reports a change. The helpers
// that build histograms and palettes are also called directly, so a wrong palette shows up apart
// from a wrong pixel mapping.
TEST(Quantize, MedianCutSplitsAtTheWeightedMedian) {
    TestImage img = row({{0, 0, 0, 255}, {10, 0, 0, 255}, {20, 0, 0, 255}, {20, 0, 0, 255}});
    const auto hist = color_histogram(img.pixels, std::nullopt);
    ASSERT_EQ(hist.size(), 3u);
    EXPECT_EQ(hist[2].count, 2u);
    // The entries weigh 1, 1 and 2, so half of the total weight 4 is reached after 10. One box
    // holds 0 and 10 with mean 5, and the other holds 20 alone.
    EXPECT_EQ(adaptive_palette(hist, 2), (Palette{{5, 0, 0}, {20, 0, 0}}));
    auto r = reduce_colors(img.view(), {{"colors", 2}}, std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
    EXPECT_EQ(img.at(0, 0), (Rgba{5, 0, 0, 255}));
    EXPECT_EQ(img.at(1, 0), (Rgba{5, 0, 0, 255}));
    EXPECT_EQ(img.at(3, 0), (Rgba{20, 0, 0, 255}));
}

TEST(Quantize, FixedPalettes) {
    // Two colours are taken evenly from the 216 of the cube, at indices 0 and 108. Blue runs
    // fastest and red slowest, so 108 = 3 x 36 is red level 3, which is 3 x 51 = 153.
    EXPECT_EQ(web_palette(2), (Palette{{0, 0, 0}, {153, 0, 0}}));
    const Palette web = web_palette(256);
    ASSERT_EQ(web.size(), 216u);
    EXPECT_EQ(web[1], (Rgb{0, 0, 51}));
    EXPECT_EQ(web[215], (Rgb{255, 255, 255}));
    // The middle grey is 127.5 rounded up to 128.
    EXPECT_EQ(gray_palette(3), (Palette{{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}));
    const Palette g = gray_palette(256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(g[i][0], i);
}

// Three distinct colours fit into the four asked for, the repeated one counting once, so the
// filter must report no change instead of rewriting equal pixels.
TEST(Quantize, FewColoursStayAsTheyAre) {
    for (const char* name : {"adaptive", "perceptual"}) {
        TestImage img = row({{1, 2, 3, 255}, {40, 50, 60, 255}, {200, 0, 9, 255}, {1, 2, 3, 255}});
        const auto before = img.pixels;
        auto r = reduce_colors(img.view(), {{"colors", 4}, {"palette", name}}, std::nullopt);
        ASSERT_TRUE(r);
        EXPECT_FALSE(*r) << name;
        EXPECT_EQ(img.pixels, before) << name;
    }
}

TEST(Quantize, PerceptualPaletteIsSortedAndUnique) {
    TestImage img = noise(40, 30, 8);
    const auto hist = color_histogram(img.pixels, std::nullopt);
    const Palette p = perceptual_palette(hist, 16);
    // An empty palette would pass the loop below without testing anything. Fewer than 16 entries
    // are allowed, and the strict comparison checks order and uniqueness together.
    ASSERT_FALSE(p.empty());
    EXPECT_LE(p.size(), 16u);
    for (std::size_t i = 1; i < p.size(); ++i) EXPECT_LT(p[i - 1], p[i]);
}

TEST(Quantize, PerceptualDistanceWeighsGreenMost) {
    EXPECT_EQ(color_distance({0, 0, 0}, {3, 4, 0}, false), 25u);
    EXPECT_EQ(color_distance({0, 0, 0}, {255, 0, 0}, true), 2126000000u);
    // This value exceeds 2^32 - 1, so the distance has to be computed and returned in more than 32
    // bits.
    EXPECT_EQ(color_distance({0, 0, 0}, {0, 255, 0}, true), 7152000000u);
    EXPECT_GT(color_distance({0, 0, 0}, {0, 100, 0}, true), color_distance({0, 0, 0}, {100, 0, 0}, true));
}

TEST(Quantize, FloydSteinbergCarriesTheError) {
    // 128 is nearer to 255 than to 0, which leaves an error of -127. The right neighbour takes
    // 7/16 of it, about -56, and its 128 drops to about 72, nearer to black.
    TestImage img = row({{128, 128, 128, 255}, {128, 128, 128, 255}});
    EXPECT_TRUE(dither_to_palette(img.view(), std::nullopt, gray_palette(2)));
    EXPECT_EQ(img.at(0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(img.at(1, 0), (Rgba{0, 0, 0, 255}));
}

TEST(Quantize, IneligiblePixelsNeitherChangeNorTakeError) {
    // The transparent middle pixel is skipped; the masked-out last one too.
    TestImage img = row({{128, 128, 128, 255}, {128, 128, 128, 0}, {128, 128, 128, 255}, {128, 128, 128, 255}});
    // Pixel 1 has a nonzero mask byte but alpha 0, while pixel 3 is opaque but masked out; either
    // condition alone makes a pixel ineligible. Had pixel 0's negative error crossed the gap,
    // pixel 2 would have fallen below the midpoint and turned black.
    const std::vector<std::uint8_t> mask{1, 1, 255, 0};
    auto r = reduce_colors(img.view(), {{"colors", 2}, {"palette", "gray"}, {"dither", true}}, mask);
    ASSERT_TRUE(r);
    EXPECT_EQ(img.at(1, 0), (Rgba{128, 128, 128, 0}));
    EXPECT_EQ(img.at(2, 0), (Rgba{255, 255, 255, 255}));  // no error reached it through the gap
    EXPECT_EQ(img.at(3, 0), (Rgba{128, 128, 128, 255}));
}

TEST(Quantize, NothingEligibleAndUnknownNames) {
    TestImage clear = solid(3, 2, {9, 9, 9, 0});
    // With no eligible pixel the filters succeed before the palette name matters, so even an
    // unknown name gives no error here.
    for (const char* name : {"adaptive", "web", "nonsense"}) {
        auto r = reduce_colors(clear.view(), {{"palette", name}}, std::nullopt);
        ASSERT_TRUE(r) << name;
        EXPECT_FALSE(*r);
        auto ir = indexed(clear.view(), {{"palette", name}}, std::nullopt);
        ASSERT_TRUE(ir);
        EXPECT_FALSE(ir->changed);
        EXPECT_TRUE(ir->palette.empty());
    }
    // With pixels to work on, the name is checked, and the failure must come before any pixel is
    // written.
    TestImage img = noise(3, 2, 4);
    const auto before = img.pixels;
    auto r = reduce_colors(img.view(), {{"palette", "median"}}, std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "unknown reduce_colors palette: median");
    EXPECT_EQ(img.pixels, before);
}

TEST(ColorMode, PaletteNamesAndColourCounts) {
    struct Case {
        Json params;
        std::size_t palette_size;
        Rgb first;
    };
    // Colour counts are held to 2..256: 0 gives two greys and 1000 gives 256. That is more than
    // the 200 pixels of the test image, so the palette is reported whole, not just the entries in
    // use.
    const Case cases[] = {
        {{{"palette", "WEB-SAFE"}, {"colors", 2}}, 2, {0, 0, 0}},
        {{{"palette", 5}, {"method", "web"}, {"colors", 2}}, 2, {0, 0, 0}},  // adaptive
        {{{"method", "grey"}, {"colors", 2}}, 2, {0, 0, 0}},
        {{{"method", "grey"}, {"colors", 0}}, 2, {0, 0, 0}},
        {{{"method", "grey"}, {"colors", 1000}}, 256, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        TestImage img = noise(20, 10, 2);
        // Alpha is the fourth byte of each pixel; making it opaque leaves no pixel out of the
        // palette.
        for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
        auto r = indexed(img.view(), c.params, std::nullopt);
        ASSERT_TRUE(r) << c.params.dump();
        EXPECT_EQ(r->palette.size(), c.palette_size) << c.params.dump();
    }
    // "palette": 5 means adaptive even though "method" names web: its
    // entries are means of the image's colours, not cube colours.
    TestImage img = row({{1, 1, 1, 255}, {3, 3, 3, 255}, {250, 250, 250, 255}});
    auto r = indexed(img.view(), {{"palette", 5}, {"method", "web"}, {"colors", 2}}, std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->palette, (Palette{{2, 2, 2}, {250, 250, 250}}));
}

TEST(ColorMode, CmykKeepsEveryLevelButReportsAChange) {
    TestImage img = solid(256, 1, {0, 0, 0, 7});
    // Red climbs through all 256 levels while green falls through them, so a rounding loss at any
    // level of either would show.
    for (std::uint32_t x = 0; x < 256; ++x) img.set(x, 0, {std::uint8_t(x), std::uint8_t(255 - x), std::uint8_t(x / 2), 7});
    const auto before = img.pixels;
    auto r = cmyk(img.view(), Json::object(), std::nullopt);
    ASSERT_TRUE(r);
    // The result is true although no byte differs, so callers cannot take it as proof of changed
    // pixels.
    EXPECT_TRUE(*r);
    EXPECT_EQ(img.pixels, before);
}

TEST(ColorMode, BitmapThresholds) {
    struct Case {
        Json params;
        Rgba in, out;
    };
    // The comparison is inclusive: level 0 meets threshold 0, and white meets 255. One step less
    // blue already falls short of 255. Alpha is carried through and does not exempt a pixel, so
    // even those with alpha 0 turn black or white.
    const Case cases[] = {
        {{{"threshold", 0}}, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {{{"threshold", 255}}, {255, 255, 255, 9}, {255, 255, 255, 9}},
        {{{"threshold", 255}}, {255, 255, 254, 255}, {0, 0, 0, 255}},
        {{{"threshold", 300}}, {255, 255, 254, 255}, {0, 0, 0, 255}},
        {{{"threshold", -5}}, {130, 130, 130, 0}, {255, 255, 255, 0}},
        {{{"threshold", 128.0}}, {127, 127, 127, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TestImage img = row({c.in});
        auto r = bitmap(img.view(), c.params, std::nullopt);
        ASSERT_TRUE(r);
        EXPECT_EQ(img.at(0, 0), c.out) << c.params.dump();
    }
}

TEST(ColorMode, MalformedMasksNameTheFilter) {
    TestImage img = noise(4, 3, 1);
    const auto before = img.pixels;
    // A 4 x 3 image needs 12 mask bytes, so this is one short. The single pixel comparison at the
    // end covers all four rejected calls.
    const std::vector<std::uint8_t> mask(11, 1);
    EXPECT_EQ(cmyk(img.view(), {}, mask).error(), "malformed cmyk mask: expected 12 bytes, got 11");
    EXPECT_EQ(bitmap(img.view(), {}, mask).error(), "malformed bitmap mask: expected 12 bytes, got 11");
    EXPECT_EQ(indexed(img.view(), {}, mask).error(), "malformed filter mask: expected 12 bytes, got 11");
    EXPECT_EQ(reduce_colors(img.view(), {}, mask).error(), "malformed filter mask: expected 12 bytes, got 11");
    EXPECT_EQ(img.pixels, before);
}
