#include "mesk/vector/draw_meter.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "layer_fixture.hpp"
#include "mesk/vector/fill.hpp"
#include "mesk/vector/stroke.hpp"

namespace mesk::vector {
namespace {

using testing::blank_layer;
using testing::painted;

constexpr std::uint32_t kRed = 0xFF0000FFu;

TEST(DrawMeter, AnAbsurdStrokeWidthVisitsOnlyTheLayersRowsAndColumns) {
    // Twenty-one stamps, each as wide as 1e30: every stamp may visit the 20 x 10
    // layer and its margin, never the billions of rows of its own size.
    auto l = blank_layer(20, 10);
    DrawMeter meter;
    stroke_segment(l, 0, 5, 10, 5, kRed, 1e30f);
    EXPECT_LE(meter.visits(), 21u * (10 + 4) * (20 + 4));
    EXPECT_EQ(painted(l), 200);
    EXPECT_EQ(meter.excess(), "");
}

TEST(DrawMeter, ADryMeterWeighsShapesWithoutDrawingThem) {
    auto l = blank_layer(64, 64);
    {
        DrawMeter dry(true);
        stroke_segment(l, 0, 0, 63, 63, kRed, 4);
        const protocol::PointF tri[] = {{0, 0}, {60, 0}, {0, 60}};
        fill_polygon(l, tri, kRed);
        EXPECT_GT(dry.visits(), 0u);
        // Lines to and fro across a huge canvas with a huge stroke are
        // weighed, not run.
        auto huge = blank_layer(1, 1);
        huge.width = huge.height = 16000;
        std::vector<protocol::PointF> zigzag;
        for (int i = 0; i < 40; ++i) zigzag.push_back({i % 2 ? 16000.0f : 0.0f, float(i) * 400.0f});
        stroke_polyline(huge, zigzag, false, kRed, 1e6f);
        EXPECT_NE(dry.excess(), "");
    }
    EXPECT_EQ(painted(l), 0);
    // Once the dry meter is closed the primitives draw again.
    DrawMeter outer;
    stroke_segment(l, 0, 0, 10, 0, kRed, 2);
    EXPECT_GT(outer.visits(), 0u);
    EXPECT_GT(painted(l), 0);
}

}  // namespace
}  // namespace mesk::vector
