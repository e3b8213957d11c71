#include <gtest/gtest.h>

#include <cmath>

#include "mesk/brush_engine/tip_mask.hpp"

using namespace mesk::brush_engine;

namespace {
BrushTip tip_of(BrushStyle s, float size, float hardness = 0.8f) {
    BrushTip t;
    t.style = s;
    t.size = size;
    t.hardness = hardness;
    return t;
}
}  // namespace

TEST(TipMask, SizesAndEmptyTips) {
    EXPECT_EQ(build_tip_mask(tip_of(BrushStyle::Round, 5)).size(), 100u);
    EXPECT_EQ(build_tip_mask(tip_of(BrushStyle::Round, 0.3f)).size(), 1u);
    EXPECT_TRUE(build_tip_mask(tip_of(BrushStyle::Round, 0)).empty());
    EXPECT_TRUE(build_tip_mask(tip_of(BrushStyle::Round, NAN)).empty());
}

TEST(TipMask, RoundShapes) {
    const auto hard = build_tip_mask(tip_of(BrushStyle::HardRound, 5));
    EXPECT_EQ(hard[0 * 10 + 5], 0);    // d = 5
    EXPECT_EQ(hard[1 * 10 + 5], 255);  // d = 4
    const auto soft = build_tip_mask(tip_of(BrushStyle::SoftRound, 5));
    EXPECT_EQ(soft[5 * 10 + 5], 255);
    EXPECT_GT(soft[5 * 10 + 3], soft[5 * 10 + 1]);
    EXPECT_GT(soft[5 * 10 + 1], 0);
    EXPECT_EQ(soft[5 * 10 + 0], 0);
}

TEST(TipMask, HardSquareFillsTheCorners) {
    const auto sq = build_tip_mask(tip_of(BrushStyle::Square, 5, 1.0f));
    EXPECT_EQ(sq[1 * 10 + 1], 255);  // Chebyshev 4
    EXPECT_EQ(sq[0 * 10 + 0], 0);    // Chebyshev 5
}

TEST(TipMask, BitmapScalesByNearestAndFallsBack) {
    BrushTip t = tip_of(BrushStyle::Bitmap, 3);
    t.bitmap_w = t.bitmap_h = 3;
    t.bitmap_pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto m = build_tip_mask(t);
    ASSERT_EQ(m.size(), 36u);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(m[r * 6 + c], t.bitmap_pixels[(r / 2) * 3 + c / 2]);
    t.bitmap_w = 0;
    EXPECT_EQ(build_tip_mask(t), build_round_tip_mask(6, 3.0f, 3.0f, t.hardness));
}

// A bitmap that is not square keeps its proportions: its long side spans
// the mask and it stands centred across the other, so an imported brush of
// 2:1 paints as wide as it is, and a thin line stays a line.
TEST(TipMask, ABitmapKeepsItsProportions) {
    BrushTip t = tip_of(BrushStyle::Bitmap, 4);
    t.bitmap_w = 4;
    t.bitmap_h = 2;
    t.bitmap_pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    auto m = build_tip_mask(t);
    ASSERT_EQ(m.size(), 64u);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(m[r * 8 + c], r < 2 || r >= 6 ? 0 : t.bitmap_pixels[((r - 2) / 2) * 4 + c / 2]) << r << "," << c;
    // Upright too; a line one pixel wide keeps the two cells the mask gives
    // a pixel of the dab, so that it still paints.
    t.bitmap_w = 1;
    t.bitmap_h = 8;
    t.bitmap_pixels.assign(8, 255);
    m = build_tip_mask(t);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(m[r * 8 + c], c == 3 || c == 4 ? 255 : 0) << r << "," << c;
}

TEST(TipMask, StarHasSpikesOnTheAxes) {
    BrushTip t = tip_of(BrushStyle::Star, 20, 1.0f);
    t.density = 0;
    t.roundness = 0;
    const auto m = build_tip_mask(t);
    ASSERT_EQ(m.size(), 1600u);
    EXPECT_EQ(m[20 * 40 + 35], 255);  // on the x axis, 15 px out
    EXPECT_EQ(m[35 * 40 + 35], 0);    // on the diagonal, same reach
}
