// The Gradient tool's fill.
#include "raster/gradient.hpp"

#include "rgba_pixels.hpp"

#include <gtest/gtest.h>

#include <cmath>

using mesk::ordra_gui::raster::fill_gradient;
using mesk::ordra_gui::test::pixel;
using mesk::ordra_gui::test::solid;

namespace {

using Pixels = std::vector<std::uint8_t>;
constexpr std::uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kClearRed = 0x000000FF;


}  // namespace

TEST(FillGradient, LinearAlongTheDrag) {
    Pixels px = solid(10, 3, {9, 9, 9, 9});
    fill_gradient(px, 10, 3, 5, 1, 8, 1, false, kBlack, kWhite, 1.0f, std::nullopt);
    for (std::uint32_t y = 0; y < 3; ++y) {  // constant across the drag
        for (std::uint32_t x = 0; x < 5; ++x) EXPECT_EQ(pixel(px, 10, x, y), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
        for (std::uint32_t x = 8; x < 10; ++x)
            EXPECT_EQ(pixel(px, 10, x, y), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
        // Pixel centres 5.5, 6.5 and 7.5 lie 1/6, 1/2 and 5/6 along the line.
        EXPECT_EQ(pixel(px, 10, 5, y)[0], 43);
        EXPECT_EQ(pixel(px, 10, 6, y)[0], 128);
        EXPECT_EQ(pixel(px, 10, 7, y)[0], 213);
    }
}

TEST(FillGradient, RadialAroundTheStart) {
    Pixels px = solid(12, 12, {9, 9, 9, 9});
    fill_gradient(px, 12, 12, 5, 5, 8, 9, true, kBlack, kWhite, 1.0f, std::nullopt);  // radius 5
    // The centre pixel (5.5, 5.5) lies 0.707 px out: 0.1414 of the way.
    EXPECT_EQ(pixel(px, 12, 5, 5)[0], 36);
    // On and outside the circle through the end point: the end colour.
    EXPECT_EQ(pixel(px, 12, 9, 8)[0], 255);  // centre (9.5, 8.5): distance 5.7
    EXPECT_EQ(pixel(px, 12, 11, 11)[0], 255);
    EXPECT_EQ(pixel(px, 12, 0, 0)[0], 255);
    EXPECT_LT(pixel(px, 12, 7, 5)[0], 255);
}

TEST(FillGradient, OpacityAndMask) {
    const Pixels before = solid(4, 1, {10, 20, 30, 40});
    Pixels unchanged = before;
    fill_gradient(unchanged, 4, 1, 0, 0, 4, 0, false, kBlack, kWhite, 0.0f, std::nullopt);
    EXPECT_EQ(unchanged, before);
    // The gradient lies over the picture: a clear end colour leaves the pixels
    // it covers as they were, and never erases them.
    Pixels cleared = before;
    fill_gradient(cleared, 4, 1, 100, 0, 200, 0, false, kClearRed, kWhite, 1.0f, std::nullopt);
    EXPECT_EQ(cleared, before);
    // Half opacity mixes by coverage: the faint pixel below adds little colour.
    Pixels half = before;
    fill_gradient(half, 4, 1, 100, 0, 200, 0, false, kBlack, kWhite, 0.5f, std::nullopt);
    EXPECT_EQ(pixel(half, 4, 0, 0), (std::array<std::uint8_t, 4>{1, 3, 4, 148}));
    // A half-selected pixel (a feathered edge) takes the gradient as half
    // opacity does; 255 paints fully; 0 and bytes beyond the mask not at all.
    Pixels masked = before;
    const Pixels mask{128, 0, 255};
    fill_gradient(masked, 4, 1, 100, 0, 200, 0, false, kBlack, kWhite, 1.0f, std::span<const std::uint8_t>(mask));
    EXPECT_EQ(pixel(masked, 4, 0, 0), (std::array<std::uint8_t, 4>{1, 3, 4, 148}));
    EXPECT_EQ(pixel(masked, 4, 1, 0), pixel(before, 4, 1, 0));
    EXPECT_EQ(pixel(masked, 4, 2, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(pixel(masked, 4, 3, 0), pixel(before, 4, 3, 0));
}

TEST(FillGradient, TranslucentColoursAndClearPixelsAddCoverageNotBlack) {
    // On an empty layer: red at half opacity stays red, and red fading to
    // clear keeps its colour while its alpha falls.
    constexpr std::uint32_t kRed = 0xFF0000FF, kClear = 0x00000000;
    const struct {
        std::uint32_t start, end;
        float opacity;
        std::uint32_t x;
        std::array<std::uint8_t, 4> want;
    } cases[] = {{kRed, kRed, 0.5f, 1, {255, 0, 0, 128}}, {kRed, kClear, 1.0f, 2, {255, 0, 0, 96}},
                 {kClear, kRed, 1.0f, 2, {255, 0, 0, 159}}};
    for (const auto& e : cases) {
        Pixels px = solid(4, 1, {0, 0, 0, 0});
        fill_gradient(px, 4, 1, 0, 0, 4, 0, false, e.start, e.end, e.opacity, std::nullopt);
        EXPECT_EQ(pixel(px, 4, e.x, 0), e.want) << e.start << " " << e.end << " " << e.opacity;
    }
}

TEST(FillGradient, AFadeToClearOverAPictureLetsThePictureShow) {
    // Red fading to clear over opaque green: opaque everywhere, red at the
    // start, green at the end, a mix between.
    constexpr std::uint32_t kRed = 0xFF0000FF, kClear = 0x00000000;
    Pixels px = solid(4, 1, {0, 255, 0, 255});
    fill_gradient(px, 4, 1, 0.5f, 0, 3.5f, 0, false, kRed, kClear, 1.0f, std::nullopt);
    EXPECT_EQ(pixel(px, 4, 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(px, 4, 3, 0), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel(px, 4, x, 0)[3], 255) << x;
    EXPECT_GT(pixel(px, 4, 1, 0)[0], pixel(px, 4, 2, 0)[0]);
    EXPECT_LT(pixel(px, 4, 1, 0)[1], pixel(px, 4, 2, 0)[1]);
}

TEST(FillGradient, ClicksAndMismatchedBuffersChangeNothing) {
    const Pixels before = solid(4, 2, {10, 20, 30, 40});
    Pixels px = before;
    fill_gradient(px, 4, 2, 1, 1, 1.005f, 1.005f, false, kBlack, kWhite, 1.0f, std::nullopt);
    EXPECT_EQ(px, before);
    fill_gradient(px, 4, 3, 0, 0, 4, 0, false, kBlack, kWhite, 1.0f, std::nullopt);
    EXPECT_EQ(px, before);
    fill_gradient(px, 4, 2, std::nanf(""), 0, 4, 0, false, kBlack, kWhite, 1.0f, std::nullopt);
    EXPECT_EQ(px, before);
    fill_gradient(px, 4, 2, 0, 0, 4, 0, false, kBlack, kWhite, std::nanf(""), std::nullopt);
    EXPECT_EQ(px, before);
}
