#include "mesk/vector/stroke.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "layer_fixture.hpp"

namespace mesk::vector {
namespace {

using testing::alpha_at;
using testing::blank_layer;
using testing::painted;

constexpr std::uint32_t kRed = 0xFF0000FFu;

struct HardnessGuard {
    float saved = stroke_hardness();
    explicit HardnessGuard(float h) { set_stroke_hardness(h); }
    ~HardnessGuard() { set_stroke_hardness(saved); }
};

TEST(StrokeSegment, DegenerateInputPaintsNothing) {
    auto l = blank_layer(20, 20);
    stroke_segment(l, 5, 5, 5, 5, kRed, 10);   // zero length
    stroke_segment(l, 2, 2, 15, 15, kRed, -2);  // a negative width
    stroke_segment(l, 2, 2, 15, 15, kRed, -7);
    // Width 0, the outline turned off: not even the pixels on the path.
    stroke_segment(l, 1, 2, 5, 2, kRed, 0);
    stroke_segment(l, 1, 1, 9, 9, kRed, 0);
    EXPECT_EQ(painted(l), 0);
    EXPECT_FALSE(l.dirty);
}

TEST(StrokeSegment, HardStrokeIsOpaqueInsideAndHardnessIsClamped) {
    HardnessGuard g(1.0f);
    auto hard = blank_layer(30, 30, 0xFF00FF00u);
    stroke_segment(hard, 5, 15, 25, 15, kRed, 10);
    // Pixels wholly inside the band take the colour in place of what was
    // there: rows 10 to 19 along the segment.
    for (int x = 5; x <= 24; ++x)
        for (int y = 10; y <= 19; ++y) EXPECT_EQ(hard.get_pixel(x, y), kRed) << x << "," << y;

    set_stroke_hardness(0.99f);
    auto same = blank_layer(30, 30, 0xFF00FF00u);
    stroke_segment(same, 5, 15, 25, 15, kRed, 10);
    EXPECT_EQ(hard.pixels, same.pixels);

    set_stroke_hardness(-3.0f);
    auto soft_neg = blank_layer(30, 30);
    stroke_segment(soft_neg, 5, 15, 25, 15, kRed, 10);
    set_stroke_hardness(0.0f);
    auto soft = blank_layer(30, 30);
    stroke_segment(soft, 5, 15, 25, 15, kRed, 10);
    EXPECT_EQ(soft.pixels, soft_neg.pixels);
    EXPECT_NE(soft.pixels, same.pixels);
}

TEST(StrokeSegment, ATranslucentColourKeepsItsAlphaAlongTheLineAndAtItsJoins) {
    HardnessGuard g(1.0f);
    auto l = blank_layer(40, 20);
    stroke_segment(l, 5, 10, 35, 10, 0x800000FFu, 10);
    EXPECT_EQ(alpha_at(l, 20, 10), 128);
    EXPECT_EQ(l.get_pixel(20, 10) & 0xFFFFFFu, 0xFFu);
    // A closed outline: the edges, the corners where two meet and the edge
    // back to the first point all keep the colour's alpha.
    auto square = blank_layer(40, 40);
    const protocol::PointF corners[] = {{5, 5}, {35, 5}, {35, 35}, {5, 35}};
    stroke_polyline(square, corners, true, 0x800000FFu, 4);
    for (auto [x, y] : {std::pair{20, 5}, {5, 5}, {35, 35}, {5, 20}, {6, 6}}) EXPECT_EQ(alpha_at(square, x, y), 128) << x << "," << y;
    EXPECT_EQ(alpha_at(square, 20, 20), 0);
    auto open = blank_layer(40, 40);
    stroke_polyline(open, corners, false, 0x800000FFu, 4);
    EXPECT_EQ(alpha_at(open, 5, 20), 0);
}

// A hard outline covers as much of each pixel row as its width says, centred
// on its line: a 2-pixel outline on a pixel edge is the two pixels beside it,
// a 1-pixel one on an edge half of each, and on a pixel's middle that pixel.
TEST(StrokeSegment, AnOutlineCoversItsWidthCentredOnItsLine) {
    HardnessGuard g(1.0f);
    struct Case {
        float x;  // the vertical line's position
        float width;
        std::vector<int> alphas;  // columns 6..13
    };
    const Case cases[] = {
        {10.0f, 1.0f, {0, 0, 0, 128, 128, 0, 0, 0}},     {10.5f, 1.0f, {0, 0, 0, 0, 255, 0, 0, 0}},
        {10.0f, 2.0f, {0, 0, 0, 255, 255, 0, 0, 0}},     {10.5f, 2.0f, {0, 0, 0, 128, 255, 128, 0, 0}},
        {10.0f, 3.0f, {0, 0, 128, 255, 255, 128, 0, 0}}, {10.5f, 3.0f, {0, 0, 0, 255, 255, 255, 0, 0}},
        {10.0f, 4.0f, {0, 0, 255, 255, 255, 255, 0, 0}},
    };
    for (const Case& c : cases) {
        auto l = blank_layer(20, 20);
        stroke_segment(l, c.x, 2, c.x, 18, kRed, c.width);
        std::vector<int> row;
        for (int x = 6; x <= 13; ++x) row.push_back(alpha_at(l, x, 10));
        EXPECT_EQ(row, c.alphas) << "width " << c.width << " at x = " << c.x;
        // The same across: a horizontal line covers the rows as this one the columns.
        auto across = blank_layer(20, 20);
        stroke_segment(across, 2, c.x, 18, c.x, kRed, c.width);
        std::vector<int> column;
        for (int y = 6; y <= 13; ++y) column.push_back(alpha_at(across, 10, y));
        EXPECT_EQ(column, c.alphas) << "width " << c.width << " at y = " << c.x;
    }
}

TEST(StrokeSegment, ClipsToTheLayerAndMatchesALargerLayer) {
    HardnessGuard g(0.5f);
    auto small = blank_layer(16, 16);
    auto large = blank_layer(64, 64);
    stroke_segment(small, -20, 8, 40, 12, kRed, 6);
    stroke_segment(large, -20, 8, 40, 12, kRed, 6);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(small.get_pixel(x, y), large.get_pixel(x, y)) << x << "," << y;
    // A segment with end points absurdly far away is only stamped where it can
    // reach the layer, and paints only around its own row.
    auto far = blank_layer(16, 16);
    stroke_segment(far, -1e9f, 8, 1e9f, 8, kRed, 4);
    EXPECT_GT(painted(far), 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (y < 6 || y > 10) EXPECT_EQ(alpha_at(far, x, y), 0);
}

TEST(StrokeSegment, HardnessIsPerThread) {
    HardnessGuard g(0.25f);
    float seen = 0.0f;
    std::thread([&] { seen = stroke_hardness(); }).join();
    EXPECT_EQ(seen, 1.0f);
    EXPECT_EQ(stroke_hardness(), 0.25f);
}

}  // namespace
}  // namespace mesk::vector
