#include "tools/stroke_path.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui;

namespace {

TEST(PointStabilizer, AveragesTheWindowAndHandsBackTheTail) {
    PointStabilizer s;
    EXPECT_EQ(s.reset(3, 0, 0), (std::pair{0.0f, 0.0f}));
    EXPECT_EQ(s.push(3, 0), (std::pair{1.5f, 0.0f}));
    EXPECT_EQ(s.push(6, 3), (std::pair{3.0f, 1.0f}));
    EXPECT_EQ(s.push(9, 3), (std::pair{6.0f, 2.0f}));  // the oldest point left the window
    // The smoothed path stopped short of the pointer: the release paints the raw point.
    EXPECT_EQ(s.finish(), (std::pair{9.0f, 3.0f}));
    EXPECT_FALSE(s.finish());

    // A window of one follows the pointer; nothing is left at the end.
    s.reset(1, 5, 5);
    EXPECT_EQ(s.push(7, 8), (std::pair{7.0f, 8.0f}));
    EXPECT_FALSE(s.finish());
    // Windows above 64 are capped.
    s.reset(200, 0, 0);
    EXPECT_EQ(s.window, 64u);
}

TEST(StrokePathSmoother, SpacesPointsEvenlyAndEndsAtThePointer) {
    auto path = StrokePathSmoother::begin(0, 0, 1.0f);
    auto points = path.interpolate_to(10, 0, 0.5f, 2.0f, false);
    ASSERT_GE(points.size(), 5u);
    EXPECT_NEAR(points[0].x, 2.0f, 1e-3);
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        EXPECT_NEAR(points[i].x - points[i - 1].x, 2.0f, 1e-3);
        EXPECT_NEAR(points[i].y, 0.0f, 1e-4);
        EXPECT_LE(points[i].pressure, points[i - 1].pressure);
    }
    EXPECT_FLOAT_EQ(points.back().x, 10.0f);
    EXPECT_FLOAT_EQ(points.back().pressure, 0.5f);

    // A move shorter than the spacing waits, unless the stroke is ending.
    EXPECT_TRUE(path.interpolate_to(11, 0, 0.5f, 2.0f, false).empty());
    auto tail = path.interpolate_to(11, 0, 0.5f, 2.0f, true);
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_FLOAT_EQ(tail[0].x, 11.0f);

    // A turn follows a curve from the previous direction.
    auto turn = path.interpolate_to(11, 10, 0.5f, 1.0f, false);
    ASSERT_GT(turn.size(), 3u);
    EXPECT_GT(turn[1].x, 11.0f);
    EXPECT_FLOAT_EQ(turn.back().y, 10.0f);
}

TEST(StrokePathSmoother, NonFinitePointsAreIgnored) {
    auto path = StrokePathSmoother::begin(NAN, 0, 1.0f);
    EXPECT_FALSE(path.point);
    EXPECT_TRUE(path.interpolate_to(5, 5, 1.0f, 1.0f, false).empty());  // stored as the start
    EXPECT_TRUE(path.interpolate_to(INFINITY, 5, 1.0f, 1.0f, false).empty());
    ASSERT_TRUE(path.point);
    EXPECT_EQ(path.point->x, 5.0f);
    EXPECT_EQ(path.point->pressure, 1.0f);
}

}  // namespace
