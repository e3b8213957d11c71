// Moving, resizing and rotating a vector shape by its handles.
#include "transform/shape_drag.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace mesk::ordra_gui::transform;
using mesk::protocol::PointF;
using mesk::protocol::ShapeBox;
using mesk::protocol::VectorShape;
namespace shape = mesk::protocol::shape;
using H = mesk::protocol::TransformHandle;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

VectorShape rect(float x1, float y1, float x2, float y2, float angle = 0) {
    return shape::Rect{.x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .angle = angle};
}
VectorShape line(float x1, float y1, float x2, float y2) { return shape::Line{.x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2}; }
VectorShape arrow(float x1, float y1, float x2, float y2) {
    return shape::Arrow{.x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2};
}

VectorShape drag(const VectorShape& s, H handle, float from_x, float from_y, float to_x, float to_y,
                 bool keep_aspect = false, bool from_centre = false, bool snap = false) {
    return drag_vector_shape(ShapeDragState{s, from_x, from_y, handle}, to_x, to_y, keep_aspect, from_centre, snap);
}

}  // namespace

TEST(DragVectorShape, MoveTranslatesEveryKindEvenAThinOne) {
    EXPECT_EQ(drag(rect(10, 10, 110, 60), H::Inside, 0, 0, 5, 7).coords(), (ShapeBox{15, 17, 115, 67}));
    // A horizontal line has a 0 px high box; a move keeps its size, so it moves.
    EXPECT_EQ(drag(line(0, 50, 100, 50), H::Inside, 50, 50, 60, 70).coords(), (ShapeBox{10, 70, 110, 70}));
    const VectorShape path = shape::FreePath{.pts = {{1, 1}, {3, 4}}};
    EXPECT_EQ(std::get<shape::FreePath>(drag(path, H::Inside, 0, 0, 2, -1)).pts, (std::vector<PointF>{{3, 0}, {5, 3}}));
    // Nothing to move: an empty path has no finite box.
    const VectorShape empty = shape::FreePath{};
    EXPECT_EQ(drag(empty, H::Inside, 0, 0, 2, 2), empty);
}

TEST(DragVectorShape, FailuresGiveTheStartShape) {
    const VectorShape r = rect(0, 0, 100, 50);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(drag(r, H::BottomRight, 0, 0, nan, 5), r);
    EXPECT_EQ(drag(r, H::Inside, nan, 0, 5, 5), r);
    EXPECT_EQ(drag(r, H::None, 0, 0, 30, 30), r);
}

TEST(DragVectorShape, RotationWrapsAndSnapsTo15Degrees) {
    const VectorShape r = rect(0, 0, 100, 100);  // centre (50, 50)
    // A quarter turn clockwise: from the right of the centre to below it.
    EXPECT_NEAR(drag(r, H::Rotate, 100, 50, 50, 100).angle(), kPi / 2, 1e-5f);
    auto at_degrees = [](float deg) {
        return std::pair{50 + 50 * std::cos(deg * kPi / 180), 50 + 50 * std::sin(deg * kPi / 180)};
    };
    for (auto [deg, snapped] : {std::pair{8.0f, 15.0f}, {7.0f, 0.0f}, {22.0f, 15.0f}, {23.0f, 30.0f}, {-8.0f, -15.0f}}) {
        const auto [x, y] = at_degrees(deg);
        EXPECT_NEAR(drag(r, H::Rotate, 100, 50, x, y, false, false, true).angle(), snapped * kPi / 180, 1e-5f) << deg;
    }
    // 3 rad plus a quarter turn passes pi and wraps below it.
    const float a = drag(rect(0, 0, 100, 100, 3.0f), H::Rotate, 100, 50, 50, 100).angle();
    EXPECT_NEAR(a, 3.0f + kPi / 2 - 2 * kPi, 1e-5f);
    EXPECT_GE(a, -kPi);
    // A FreePath has no angle and ignores the knob.
    const VectorShape path = shape::FreePath{.pts = {{0, 0}, {10, 10}}};
    EXPECT_EQ(drag(path, H::Rotate, 10, 5, 5, 10), path);
}

TEST(DragVectorShape, ResizeWorksInTheShapesRotatedFrame) {
    EXPECT_EQ(drag(rect(0, 0, 100, 50), H::BottomRight, 100, 50, 110, 70).coords(), (ShapeBox{0, 0, 110, 70}));
    // Turned a quarter: moving the pointer 10 down moves the local right edge.
    const VectorShape turned = drag(rect(0, 0, 100, 50, kPi / 2), H::Right, 0, 0, 0, 10);
    const ShapeBox b = turned.normalized_bounds();
    EXPECT_NEAR(b.x2 - b.x1, 110, 1e-3f);
    EXPECT_NEAR(b.y2 - b.y1, 50, 1e-3f);
    EXPECT_FLOAT_EQ(turned.angle(), kPi / 2);
    // A FreePath is scaled from its old bounds.
    const VectorShape path = shape::FreePath{.pts = {{0, 0}, {10, 20}}};
    EXPECT_EQ(std::get<shape::FreePath>(drag(path, H::BottomRight, 10, 20, 20, 40)).pts,
              (std::vector<PointF>{{0, 0}, {20, 40}}));
}

TEST(DragVectorShape, LinesKeepTheirDirection) {
    struct Case {
        const char* what;
        VectorShape start;
        H handle;
        float dx, dy;
        ShapeBox expected;  // x1, y1, x2, y2 as stored
    } cases[] = {
        {"bottom-left to top-right stays so", line(0, 100, 100, 0), H::BottomRight, 10, 10, {0, 110, 110, 0}},
        {"an arrow keeps its head at the second point", arrow(100, 0, 0, 100), H::TopLeft, -10, -10, {100, -10, -10, 100}},
        {"a horizontal line lengthens", line(0, 50, 100, 50), H::Right, 20, 0, {0, 50, 120, 50}},
        {"its left end follows a corner handle", line(0, 50, 100, 50), H::TopLeft, -10, -20, {-10, 30, 100, 50}},
        {"also when stored right to left", line(100, 50, 0, 50), H::TopLeft, -10, -20, {100, 50, -10, 30}},
        {"a vertical line lengthens downward", line(50, 0, 50, 100), H::Bottom, 0, 30, {50, 0, 50, 130}},
        {"its lower end follows a corner handle", line(50, 0, 50, 100), H::BottomRight, 15, 0, {50, 0, 65, 100}},
        {"a line cannot be stretched across", line(0, 50, 100, 50), H::Top, 0, -20, {0, 50, 100, 50}},
    };
    for (const Case& c : cases) {
        const VectorShape s = drag(c.start, c.handle, 0, 0, c.dx, c.dy);
        EXPECT_EQ(s.coords(), c.expected) << c.what;
        EXPECT_EQ(s.kind(), c.start.kind());
    }
    // Other kinds still take the box as their corners.
    EXPECT_EQ(drag(rect(0, 100, 100, 0), H::BottomRight, 0, 0, 10, 10).coords(), (ShapeBox{0, 0, 110, 110}));
}
