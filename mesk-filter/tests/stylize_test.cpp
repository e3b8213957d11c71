// Stylize, distort and dehaze filters.

#include "filter_test_util.hpp"

#include "mesk/filter/dehaze.hpp"
#include "mesk/filter/util.hpp"
#include "mesk/support/rng.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::filter;
using namespace mesk::filter::testing;

// Runs the stylize, distort and dehaze filters by id on small images and compares the pixels with
// results worked out by hand or by a slower direct method. Oil paint is checked against a full sum
// over each window, crystallize against a search of all seeds, and the distortions against
// bilinear reads at known source positions. The filters work in place, so tests that need the
// original keep a copy. Crystallize draws random numbers, so its seed must be set again before the
// draws are repeated.
TEST(Stylize, FlatAreasKeepTheirColour) {
    for (const char* id : {"emboss", "sharpen", "oil_paint", "mosaic", "crystallize", "dehaze"}) {
        TestImage img = solid(9, 6, {40, 90, 200, 130});
        auto r = run(img, id, {{"strength", 70}, {"radius", 4}});
        ASSERT_TRUE(r);
        EXPECT_FALSE(*r) << id;
    }
}

TEST(Stylize, SharpenAndFindEdges) {
    TestImage img = solid(5, 5, {10, 10, 10, 255});
    img.set(2, 2, {60, 60, 60, 255});
    run(img, "sharpen");
    EXPECT_EQ(img.at(2, 2), (Rgba{255, 255, 255, 255}));  // 5 x 60 - 4 x 10, clamped
    EXPECT_EQ(img.at(2, 1), (Rgba{0, 0, 0, 255}));        // 5 x 10 - 60 - 30 < 0

    // Each pixel keeps its alpha: an empty layer stays empty, and on a shape
    // the edges show where the shape does, its rim lit against the empty
    // part around it.
    TestImage clear = solid(4, 4, {0, 0, 0, 0});
    run(clear, "find_edges");
    EXPECT_EQ(clear.at(1, 1), (Rgba{0, 0, 0, 0}));
    // The transparent part hides cyan, which must count as nothing. If it took part, green at the
    // rim would be |4 x 40 - 4 x 255|, clamped to 255, instead of 160.
    TestImage band = solid(7, 3, {0, 255, 255, 0});
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 3; x < 7; ++x) band.set(x, y, {40, 40, 40, 255});
    run(band, "find_edges");
    EXPECT_EQ(band.at(0, 1), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(band.at(2, 1)[3], 0);
    EXPECT_EQ(band.at(3, 1), (Rgba{160, 160, 160, 255}));  // 4 x 40 at the band's rim
    EXPECT_EQ(band.at(5, 1), (Rgba{0, 0, 0, 255}));
    TestImage half = solid(4, 4, {90, 90, 90, 128});
    run(half, "find_edges");
    EXPECT_EQ(half.at(1, 1), (Rgba{0, 0, 0, 128}));

    // The step lies between columns 2 and 3, and both see it. Red is 4 x 255 clamped to 255, while
    // green stays small enough to check the exact weight.
    TestImage step = solid(6, 3, {0, 0, 0, 255});
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 3; x < 6; ++x) step.set(x, y, {255, 10, 0, 255});
    run(step, "find_edges");
    EXPECT_EQ(step.at(2, 1)[0], 255);
    EXPECT_EQ(step.at(3, 1)[0], 255);
    EXPECT_EQ(step.at(3, 1)[1], 40);  // |4 x 10| exactly, truncated
    EXPECT_EQ(step.at(0, 1)[0], 0);
}

// Emboss lights one side of a shape and shades the other; the shape itself
// stays where it is, neither eaten on one side nor grown on the other.
TEST(Stylize, EmbossKeepsTheOutlineOfAShapeOnATransparentLayer) {
    TestImage img = solid(8, 8, {0, 0, 0, 0});
    // The square has opaque columns and a right column of alpha 140, so empty, partial and full
    // alpha are all compared.
    for (std::uint32_t y = 2; y < 6; ++y)
        for (std::uint32_t x = 2; x < 6; ++x)
            img.set(x, y, {std::uint8_t(40 * x), 120, 200, x == 5 ? std::uint8_t{140} : std::uint8_t{255}});
    const TestImage before = img;
    run(img, "emboss");
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) EXPECT_EQ(img.at(x, y)[3], before.at(x, y)[3]) << x << "," << y;
    // A filter that did nothing would pass the alpha loop, so the colour has to change somewhere
    // too.
    EXPECT_NE(img.at(2, 3), before.at(2, 3));  // the edges are embossed
}

TEST(Stylize, MosaicBlocksAndAverages) {
    TestImage img = noise(10, 3, 4);
    const auto before = img.pixels;
    run(img, "mosaic", {{"size", 1}});
    EXPECT_EQ(img.pixels, before);
    // Blocks start at columns 0, 4 and 8. The last is clipped to two columns and all of them to
    // three rows, and each still has to be uniform.
    run(img, "mosaic", {{"size", 4}});
    EXPECT_EQ(img.at(0, 0), img.at(3, 2));
    EXPECT_EQ(img.at(8, 0), img.at(9, 2));
    EXPECT_NE(img.at(3, 0), img.at(4, 0));
    EXPECT_NE(img.at(7, 0), img.at(8, 0));

    // Both pixels share one clipped block: alpha is 255 / 2 truncated to 127, and red stays 255
    // because the empty pixel has no weight.
    TestImage half = row({{255, 0, 0, 255}, {0, 0, 0, 0}});
    run(half, "mosaic", {{"size", 8.0}});  // not an unsigned integer: default 8
    // Alpha is averaged; the colour by alpha, so transparent black lends none.
    EXPECT_EQ(half.at(0, 0), (Rgba{255, 0, 0, 127}));
    EXPECT_EQ(half.at(1, 0), (Rgba{255, 0, 0, 127}));
}

TEST(Stylize, OilPaintTakesTheCommonestLevel) {
    // Around pixel 2 the level of 200 weighs 120 + 140 against 30 for the pixel's own, so its
    // colour is replaced.
    TestImage img = row({{200, 200, 200, 100}, {200, 200, 200, 120}, {10, 10, 10, 30}, {200, 200, 200, 140}});
    run(img, "oil_paint", {{"radius", 1}});
    EXPECT_EQ(img.at(1, 0), (Rgba{200, 200, 200, 120}));
    EXPECT_EQ(img.at(2, 0), (Rgba{200, 200, 200, 30}));  // its own alpha, the neighbours' colour
    // Pixels count by their alpha: two transparent ones of another colour do
    // not outvote one that shows.
    TestImage clear = row({{0, 255, 0, 0}, {200, 10, 10, 255}, {0, 255, 0, 0}});
    run(clear, "oil_paint", {{"radius", 1}});
    EXPECT_EQ(clear.at(1, 0), (Rgba{200, 10, 10, 255}));
    // With radius 0 the window is the pixel itself, so its mean is its own colour.
    TestImage same = noise(7, 5, 9);
    const auto before = same.pixels;
    run(same, "oil_paint", {{"radius", 0}});
    EXPECT_EQ(same.pixels, before);
    // The sliding window gives what summing every window gives.
    TestImage slid = noise(23, 11, 5);
    const TestImage src = slid;
    run(slid, "oil_paint", {{"radius", 3}});
    for (std::uint32_t y = 0; y < 11; ++y)
        for (std::uint32_t x = 0; x < 23; ++x) {
            // Each pixel adds its alpha to one of 16 brightness levels, and its colour times alpha
            // to the sums of that level.
            std::uint64_t sums[16][3] = {}, counts[16] = {};
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    // x + dx is unsigned and wraps below zero; the conversion to int makes it
                    // negative again, so the clamp repeats the edge pixel.
                    const Rgba q = src.at(std::clamp<int>(x + dx, 0, 22), std::clamp<int>(y + dy, 0, 10));
                    // The order of the additions matters: another order can round differently, and
                    // the truncation below may then pick another level.
                    const float in = (0.587f * q[1] + 0.299f * q[0]) + 0.114f * q[2];
                    // Brightness 200 gives 3200 >> 8 = 12, and 255 gives 15, the last level.
                    const unsigned l = std::min((static_cast<unsigned>(in) * 16) >> 8, 15u);
                    for (int c = 0; c < 3; ++c) sums[l][c] += std::uint64_t{q[c]} * q[3];
                    counts[l] += q[3];
                }
            // The strict comparison gives a tie to the darker level.
            int best = 0;
            for (int l = 1; l < 16; ++l)
                if (counts[l] > counts[best]) best = l;
            const Rgba own = src.at(x, y);
            // If the whole window is transparent there is no weight to divide by, and the pixel
            // keeps its own colour.
            auto mean = [&](int c) { return counts[best] ? std::uint8_t(sums[best][c] / counts[best]) : own[c]; };
            const Rgba want{mean(0), mean(1), mean(2), own[3]};
            ASSERT_EQ(slid.at(x, y), want) << x << "," << y;
        }
    // A radius beyond the cap is used as the cap and finishes.
    TestImage big = noise(3, 2, 9);
    EXPECT_TRUE(run(big, "oil_paint", {{"radius", 4000000000u}}));
}

TEST(Stylize, CrystallizeMatchesTheNearestOfAllSeeds) {
    const std::uint32_t s = 5;
    TestImage src = noise(23, 17, 6);
    TestImage img = src;
    mesk::rng::set_test_seed(1234);
    run(img, "crystallize", {{"size", s}});
    // Redraw the same seeds and search all of them for every pixel.
    mesk::rng::set_test_seed(1234);
    // Cells of 5 cover 23 x 17 pixels in 5 columns and 4 rows, rounded up.
    const std::uint32_t cols = 5, rows = 4;
    std::vector<std::array<float, 2>> seeds;
    for (std::uint32_t l = 0; l < rows; ++l)
        for (std::uint32_t j = 0; j < cols; ++j) {
            // The top 24 bits fit a float exactly, so the value stays below 1. The draws must run
            // row by row, x before y, to match the filter's.
            const float u1 = static_cast<float>(mesk::rng::thread_rng().next_u32() >> 8) * (1.0f / 16777216.0f);
            const float u2 = static_cast<float>(mesk::rng::thread_rng().next_u32() >> 8) * (1.0f / 16777216.0f);
            // The last column of cells spans 20 to 25, past the image, so seeds are held to the
            // last pixel, 22 across and 16 down.
            seeds.push_back({std::min(u1 * 5.0f + j * 5.0f, 22.0f), std::min(u2 * 5.0f + l * 5.0f, 16.0f)});
        }
    // The seed is cleared before the loop because a failing ASSERT leaves the test at once and
    // would otherwise keep it set for later tests.
    mesk::rng::clear_test_seed();
    for (std::uint32_t y = 0; y < src.height; ++y)
        for (std::uint32_t x = 0; x < src.width; ++x) {
            std::size_t best = 0;
            float bd = 0;
            for (std::size_t k = 0; k < seeds.size(); ++k) {
                const float d = (y - seeds[k][1]) * (y - seeds[k][1]) + (x - seeds[k][0]) * (x - seeds[k][0]);
                // Of two equally near seeds the earlier one wins.
                if (k == 0 || d < bd) {
                    bd = d;
                    best = k;
                }
            }
            ASSERT_EQ(img.at(x, y), src.at(static_cast<std::uint32_t>(seeds[best][0]),
                                           static_cast<std::uint32_t>(seeds[best][1])))
                << x << "," << y;
        }

    // One cell covers the whole image, so wherever its seed lands, all pixels take that one
    // colour.
    TestImage one = noise(6, 4, 2);
    run(one, "crystallize", {{"size", 50}});
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 6; ++x) EXPECT_EQ(one.at(x, y), one.at(0, 0));
}

TEST(Stylize, BorderFramesAndColours) {
    TestImage img = solid(5, 5, {1, 1, 1, 1});
    // A frame of 2 leaves only the centre of a 5 x 5 image. Red 300 wraps to its low byte, 300 -
    // 256 = 44, and is not clamped.
    run(img, "border", {{"size", 2}, {"color", {300, 0, 0, 128}}});
    EXPECT_EQ(img.at(2, 2), (Rgba{1, 1, 1, 1}));
    EXPECT_EQ(img.at(1, 2), (Rgba{44, 0, 0, 128}));
    TestImage all = solid(5, 5, {1, 1, 1, 1});
    // At size 3 the sides of the frame meet and cover the centre. Missing parts of the colour are
    // 0 for blue and 255 for alpha.
    run(all, "border", {{"size", 3}, {"color", {10, 20}}});
    EXPECT_EQ(all.at(2, 2), (Rgba{10, 20, 0, 255}));
    TestImage odd = solid(2, 1, {1, 1, 1, 1});
    // A part that is not a whole number, here 1.0, reads as 0 without spoiling the others.
    run(odd, "border", {{"size", 1}, {"color", {1.0, 2, 3}}});
    EXPECT_EQ(odd.at(0, 0), (Rgba{0, 2, 3, 255}));
    TestImage none = solid(2, 1, {1, 1, 1, 1});
    EXPECT_FALSE(*run(none, "border", {{"size", 0}}));
}

// A smooth ramp, so that bilinear reads at nearby positions differ.
TestImage ramp(std::uint32_t w, std::uint32_t h) {
    TestImage img = solid(w, h, {0, 0, 0, 255});
    // Bytes would wrap past a width of 256 or a height of 128 and break the ramp; the largest
    // image used is 200 x 100.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) img.set(x, y, {std::uint8_t(x), std::uint8_t(y * 2), 7, 255});
    return img;
}

TEST(Distort, WorkedPositions) {
    struct Case {
        const char* id;
        Json params;
        std::uint32_t x, y;
        float sx, sy;
    };
    // The centre is (100, 50) and the radius 50. The pinch case lies at 0.6 of the radius and
    // reads at 27.6 / 30 = 0.92 of its distance, which is 1 - 0.5 x 0.4 x 0.4. The twirl cases lie
    // at half the radius and turn by 67.5 degrees, three quarters of 90, with the distance of 25
    // kept. A negative angle mirrors the position about the centre row.
    const Case cases[] = {
        {"pinch", {{"amount", 0.5}}, 100, 80, 100.0f, 77.6f},
        {"twirl", {{"angle", 90}}, 125, 50, 109.567f, 73.097f},
        {"twirl", {{"angle", 90.0}}, 125, 50, 109.567f, 73.097f},
        {"twirl", {{"angle", -90}}, 125, 50, 109.567f, 26.903f},
    };
    for (const Case& c : cases) {
        const TestImage src = ramp(200, 100);
        TestImage img = src;
        run(img, c.id, c.params);
        const std::uint32_t want = sample_bilinear(src.pixels, 200, 100, c.sx, c.sy);
        const Rgba got = img.at(c.x, c.y);
        // The sample holds red in its lowest byte. One level of tolerance covers positions given
        // to only three decimals.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(got[k], static_cast<int>((want >> (8 * k)) & 0xFF), 1) << c.id << " " << c.params.dump();
        // Outside the inscribed circle nothing moves.
        EXPECT_EQ(img.at(0, 0), src.at(0, 0));
        EXPECT_EQ(img.at(199, 99), src.at(199, 99));
        // This point is 70 from the centre on the centre row: outside the circle, though an
        // ellipse filling the image would contain it.
        EXPECT_EQ(img.at(30, 50), src.at(30, 50));
    }
    for (const auto& [id, params] : {std::pair{"pinch", Json{{"amount", 0}}}, std::pair{"twirl", Json{{"angle", 0}}}}) {
        TestImage img = ramp(30, 20);
        EXPECT_FALSE(*run(img, id, params)) << id;
    }
    // An angle given as text must act like a missing one.
    TestImage text = ramp(40, 40), dflt = ramp(40, 40);
    run(text, "twirl", {{"angle", "90"}});
    run(dflt, "twirl");
    EXPECT_EQ(text.pixels, dflt.pixels);
}

TEST(Dehaze, StrengthZeroAndBlackAndAlpha) {
    TestImage img = noise(30, 20, 12);
    const auto before = img.pixels;
    EXPECT_FALSE(*run(img, "dehaze", {{"strength", 0}}));
    // The same noise arguments give the same pixels, so the earlier copy also serves as the
    // reference for the alpha check, except at (4, 4), which is set by hand.
    TestImage hazy = noise(30, 20, 12);
    hazy.set(4, 4, {0, 0, 0, 77});
    run(hazy, "dehaze", {{"strength", 100}});
    EXPECT_EQ(hazy.at(4, 4), (Rgba{0, 0, 0, 77}));
    for (std::size_t i = 3; i < before.size(); i += 4) ASSERT_EQ(hazy.pixels[i], i == (4 * 30 + 4) * 4 + 3 ? 77 : before[i]);
}

TEST(Dehaze, BoxMeansAreClippedNotPadded) {
    // The window reaches 60 cells each way, so on this plane each mean is that of all 100 values.
    std::vector<double> v(100);
    double sum = 0;
    for (std::size_t i = 0; i < v.size(); ++i) sum += v[i] = static_cast<double>(i * i % 17);
    // A 10 x 10 plane lies inside every 121 x 121 window.
    for (double m : guided_box_mean(v, 10, 10)) EXPECT_NEAR(m, sum / 100.0, 1e-12);
    std::vector<double> wide(200, 0.0);
    wide[0] = 200.0;
    const auto m = guided_box_mean(wide, 200, 1);
    // The divisor is the number of cells inside the plane: padding with zeros would give 200 / 121
    // here. Column 61 is the first whose window, 1 to 121, misses the only nonzero value.
    EXPECT_DOUBLE_EQ(m[0], 200.0 / 61.0);   // columns 0..60
    EXPECT_DOUBLE_EQ(m[60], 200.0 / 121.0);  // columns 0..120
    EXPECT_DOUBLE_EQ(m[61], 0.0);
}
