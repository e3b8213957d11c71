// The vector-shape box: handle hit test, resizing by a handle and the angle wrap.
#include "transform/handles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace mesk::ordra_gui::transform;
using H = TransformHandle;

namespace {

// Checks the geometry behind a transform box with plain numbers, so no app or canvas is set up.
// The resize tests feed a box and a pointer delta through resize_rect_from_handle and compare the
// resulting edges, the angle test pins the range of wrap_angle, and the hit tests ask
// hit_test_handle which part of a possibly turned, zoomed box lies under a point. Non-finite input
// is covered in all three.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST(ResizeRectFromHandle, WorkedCases) {
    // The 2:1 ratio makes the aspect rows easy to follow: Top by -10 gives height 60, so width
    // 120, spread evenly about x = 50 as -10 to 110.
    const BoxRect box{0, 0, 100, 50};
    struct Case {
        const char* what;
        H handle;
        float dx, dy;
        bool keep_aspect, from_centre;
        BoxRect expected;
    } cases[] = {
        {"right edge", H::Right, 10, 99, false, false, {0, 0, 110, 50}},
        {"from the centre each edge moves twice the delta", H::Right, 10, 0, false, true, {-20, 0, 120, 50}},
        {"centred, the height follows the width at ratio 2", H::Right, 10, 0, true, true, {-20, -10, 120, 60}},
        {"aspect from a corner keeps the opposite corner", H::BottomRight, 20, 0, true, false, {0, 0, 120, 60}},
        {"aspect from the top edge centres the width", H::Top, 0, -10, true, false, {-10, -10, 110, 50}},
        {"aspect from the left edge centres the height", H::Left, -100, 0, true, false, {-100, -25, 100, 75}},
        {"top-left past the opposite corner stops at 1 x 1", H::TopLeft, 500, 500, false, false, {99, 49, 100, 50}},
        {"bottom edge cannot pass the top", H::Bottom, 0, -80, false, false, {0, 0, 100, 1}},
        {"inside moves no edge", H::Inside, 10, 10, false, false, box},
        {"rotate moves no edge", H::Rotate, 10, 10, true, true, box},
        {"a non-finite delta changes nothing", H::Right, kNaN, 0, false, false, box},
        {"an infinite delta changes nothing", H::Left, 0, kInf, false, false, box},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resize_rect_from_handle(box, c.handle, c.dx, c.dy, c.keep_aspect, c.from_centre), c.expected)
            << c.what;
}

TEST(ResizeRectFromHandle, ALineBoxResizesAlongTheAxisTheHandleMoves) {
    // A horizontal line's box is 0 px high: the size test only looks at the
    // axis the handle moves.
    const BoxRect line{0, 50, 100, 50};
    EXPECT_EQ(resize_rect_from_handle(line, H::Right, 20, 0, false, false), (BoxRect{0, 50, 120, 50}));
    // Centred, -5 on the left moves both edges outwards by twice that, 10 px.
    EXPECT_EQ(resize_rect_from_handle(line, H::Left, -5, 0, false, true), (BoxRect{-10, 50, 110, 50}));
    // A corner handle moves both axes, and the clamp gives the thin one 1 px.
    EXPECT_EQ(resize_rect_from_handle(line, H::BottomRight, 0, 0, false, false), (BoxRect{0, 50, 100, 51}));
    const BoxRect nan_box{0, kNaN, 100, 50};
    // A NaN compares unequal even to itself, so comparing whole boxes would fail here; isnan shows
    // the bad edge comes back unrepaired.
    EXPECT_TRUE(std::isnan(resize_rect_from_handle(nan_box, H::Right, 5, 0, false, false).top));
}

TEST(WrapAngle, HalfOpenRangeAroundZero) {
    EXPECT_FLOAT_EQ(wrap_angle(0.5f), 0.5f);
    // The upper end is excluded, so pi itself comes out as -pi.
    EXPECT_FLOAT_EQ(wrap_angle(kPi), -kPi);
    EXPECT_FLOAT_EQ(wrap_angle(-kPi), -kPi);
    EXPECT_NEAR(wrap_angle(1.5f * kPi), -0.5f * kPi, 1e-5f);
    // Three full turns are added: -7 pi + 0.25 becomes -pi + 0.25. The looser tolerance leaves
    // room for float rounding at larger magnitudes.
    EXPECT_NEAR(wrap_angle(-7.0f * kPi + 0.25f), -kPi + 0.25f, 1e-4f);
    EXPECT_EQ(wrap_angle(kNaN), 0.0f);
    EXPECT_EQ(wrap_angle(-kInf), 0.0f);
    // The sweep covers about 16 turns in uneven steps, to catch a result that rounds up to pi.
    for (float v = -50.0f; v < 50.0f; v += 0.37f) {
        const float w = wrap_angle(v);
        EXPECT_GE(w, -kPi);
        EXPECT_LT(w, kPi);
    }
}

// Handle reach is 7 px divided by zoom, measured per axis: (106, -6) is about 8.5 px from the
// corner yet hits it. The knob sits 24 px over zoom above the top edge, so 6 px at zoom 4. Where
// reaches overlap, as at zoom 0.0001, TopLeft wins.
TEST(ShapeHandleHitTest, HandlesKnobAndInside) {
    const BoxRect box{0, 0, 100, 50};
    struct Case {
        float x, y, angle, zoom;
        H expected;
    } cases[] = {
        {0, 0, 0, 1, H::TopLeft},      {50, 0, 0, 1, H::Top},          {106, -6, 0, 1, H::TopRight},
        {0, 25, 0, 1, H::Left},        {100, 25, 0, 1, H::Right},      {0, 50, 0, 1, H::BottomLeft},
        {50, 50, 0, 1, H::Bottom},     {100, 50, 0, 1, H::BottomRight}, {50, -24, 0, 1, H::Rotate},
        {30, 20, 0, 1, H::Inside},     {108, 25, 0, 1, H::None},        {50, -6, 0, 4, H::Rotate},
        // Turned by 90 degrees about (50, 25): the top edge faces right.
        {99, 25, kPi / 2, 1, H::Rotate}, {75, 25, kPi / 2, 1, H::Top}, {75, -25, kPi / 2, 1, H::TopLeft},
        // Zoom 0 counts as 0.0001: 70000 px handle radius.
        {5000, 25, 0, 0, H::TopLeft},  {5000, 25, 0, 0.0001f, H::TopLeft}, {5000, 25, 0, 0.01f, H::None},
        {kNaN, 0, 0, 1, H::None},      {0, 0, kInf, 1, H::None},        {0, 0, 0, kNaN, H::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hit_test_handle(box, c.angle, c.x, c.y, c.zoom), c.expected) << c.x << "," << c.y << " zoom " << c.zoom;
}

TEST(ShapeHandleHitTest, AHorizontalLineIsGrownToTheHandleRadius) {
    const BoxRect line{0, 50, 100, 50};
    // x = 30 is over 7 px from the handles at 0, 50 and 100, so only the grown body can answer.
    EXPECT_EQ(hit_test_handle(line, 0, 30, 53, 1), H::Inside);
    EXPECT_EQ(hit_test_handle(line, 0, 30, 58, 1), H::None);
    EXPECT_EQ(hit_test_handle(line, 0, 100, 50, 1), H::TopRight);
    // At y = 50 TopRight wins over Right; 4 px lower its reach has ended, so Right answers.
    EXPECT_EQ(hit_test_handle(line, 0, 100, 54, 1), H::Right);
    const BoxRect vertical{20, 0, 20, 100};
    // y = 60 is 10 px past the side handles at the middle, which leaves the body grown sideways.
    EXPECT_EQ(hit_test_handle(vertical, 0, 22, 60, 1), H::Inside);
    // A single point is grown on both axes, so it can still be grabbed.
    EXPECT_EQ(hit_test_handle(BoxRect{5, 5, 5, 5}, 0, 5, 5, 2), H::TopLeft);
}
