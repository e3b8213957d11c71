/*
 * Pins down the geometry rules of VectorShape through its public interface: bounds, resizing,
 * handle drags, naming, equality, and the angle and fill accessors. Shapes are built by small
 * helpers that store corners exactly as passed, so a test can start from a reversed box. The
 * rotated drags are checked against a separate rotation formula, applied once before the drag and
 * once after it. Expected values are mostly exact floats, because the inputs were chosen to give
 * whole numbers; the rotated cases use a tolerance instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "mesk/protocol/transform_handle.hpp"
#include "mesk/protocol/vector_shape.hpp"

using namespace mesk::protocol;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The corners are not sorted here, so x1 may exceed x2; the orientation tests depend on that.
VectorShape rect(float x1, float y1, float x2, float y2, float angle = 0.0f) {
    shape::Rect r;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    r.angle = angle;
    return r;
}

VectorShape path(std::vector<PointF> pts) {
    shape::FreePath p;
    p.pts = std::move(pts);
    return p;
}

// drag_handle takes a raw byte, which lets the tests also pass values by number in a loop; this
// converts the named handles.
std::uint8_t h(TransformHandle t) { return static_cast<std::uint8_t>(t); }

// Canvas position of a box-local point under the shape's rotation about its centre.
PointF on_canvas(const VectorShape& s, float x, float y, float angle) {
    // The centre comes from the shape's current bounds, so a position from before a drag has to be
    // computed before the drag is made. For the box 0,0,10,20 at a quarter turn the centre is (5,
    // 10), and the local point (0, 10) lands on (5, 5).
    const ShapeBox b = s.normalized_bounds();
    const float cx = (b.x1 + b.x2) * 0.5f, cy = (b.y1 + b.y2) * 0.5f;
    return {std::cos(angle) * (x - cx) - std::sin(angle) * (y - cy) + cx,
            std::sin(angle) * (x - cx) + std::cos(angle) * (y - cy) + cy};
}

}  // namespace

TEST(VectorShapeGeometry, BoxAccessors) {
    const VectorShape r = rect(30, 40, 10, 20);
    EXPECT_EQ(r.coords(), (ShapeBox{30, 40, 10, 20}));
    EXPECT_EQ(r.normalized_bounds(), (ShapeBox{10, 20, 30, 40}));

    // With no points the running minimum and maximum keep their starting infinities, which gives
    // an inverted box. Normalizing swaps them into a box that spans the whole plane, so callers
    // must expect infinite bounds from an empty path.
    const VectorShape empty = path({});
    EXPECT_EQ(empty.coords(), (ShapeBox{kInf, kInf, -kInf, -kInf}));
    EXPECT_EQ(empty.normalized_bounds(), (ShapeBox{-kInf, -kInf, kInf, kInf}));
    EXPECT_EQ(path({{3, -1}, {-2, 5}}).coords(), (ShapeBox{-2, -1, 3, 5}));
    // A NaN coordinate is skipped.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only the NaN x is left out: the same point's y of 1 still counts, hence y from 1 to 3 but x
    // from 2 to 2.
    EXPECT_EQ(path({{nan, 1}, {2, 3}}).normalized_bounds(), (ShapeBox{2, 1, 2, 3}));

    // coords_mut hands out pointers to stored corners. A path derives its box from its points, so
    // there is nothing to point at and the result tests false.
    VectorShape fp = path({{1, 1}});
    EXPECT_FALSE(fp.coords_mut());
    VectorShape line = shape::Line{};
    auto c = line.coords_mut();
    ASSERT_TRUE(c);
    *c->x2 = 9.0f;
    EXPECT_EQ(std::get<shape::Line>(line).x2, 9.0f);
}

TEST(VectorShapeGeometry, ResizeStoresBoxAsGivenAndMapsPaths) {
    VectorShape r = rect(0, 0, 1, 1, 0.5f);
    r.resize(30, 40, 10, 20);
    EXPECT_EQ(r.coords(), (ShapeBox{30, 40, 10, 20}));
    EXPECT_EQ(std::get<shape::Rect>(r).angle, 0.5f);

    VectorShape p = path({{0, 0}, {10, 5}, {5, 10}});
    // Each point keeps its relative place in the old bounds: (10, 5) is at 100% and 50% of a 10 by
    // 10 box, so it becomes 100 + 20 and 200 + 10.
    p.resize(100, 200, 120, 220);
    EXPECT_EQ(std::get<shape::FreePath>(p).pts,
              (std::vector<PointF>{{100, 200}, {120, 210}, {110, 220}}));
    // A reversed box mirrors the path.
    p.resize(120, 200, 100, 220);
    EXPECT_EQ(std::get<shape::FreePath>(p).pts,
              (std::vector<PointF>{{120, 200}, {100, 210}, {110, 220}}));

    // All points on one vertical line land on the new x1.
    VectorShape flat = path({{4, 0}, {4, 8}});
    // The old width is zero, so no relative x exists; the expected x is 50, not the middle 60. The
    // height still scales, taking y from 8 to 16.
    flat.resize(50, 0, 70, 16);
    EXPECT_EQ(std::get<shape::FreePath>(flat).pts, (std::vector<PointF>{{50, 0}, {50, 16}}));

    VectorShape none = path({});
    none.resize(1, 2, 3, 4);
    EXPECT_TRUE(std::get<shape::FreePath>(none).pts.empty());
}

TEST(VectorShapeGeometry, DragHandleUnrotated) {
    struct Case {
        TransformHandle handle;
        float dx, dy;
        bool keep;
        // Width divided by height. It counts only when keep is true: the TopLeft case without keep
        // ends up 7 by 9 despite an aspect of 1.
        float aspect;
        ShapeBox want;
    };
    const Case cases[] = {
        {TransformHandle::BottomRight, 5, 5, false, 1, {0, 0, 15, 15}},
        {TransformHandle::BottomRight, 10, 2, true, 1, {0, 0, 12, 12}},  // too wide: width follows height
        {TransformHandle::BottomRight, 2, 10, true, 1, {0, 0, 12, 12}},  // too tall: height follows width
        {TransformHandle::TopLeft, -2, -4, true, 2, {-2, 4, 10, 10}},    // dragged 12 x 14 -> 12 x 6
        {TransformHandle::TopLeft, 3, 1, false, 1, {3, 1, 10, 10}},
        {TransformHandle::Top, 7, -5, false, 1, {0, -5, 10, 10}},
        {TransformHandle::Left, 4, 9, false, 1, {4, 0, 10, 10}},
        {TransformHandle::Right, 10, 0, true, 1, {0, -5, 20, 15}},       // height grows about the centre
        {TransformHandle::Top, 0, -10, true, 2, {-15, -10, 25, 10}},     // width grows about the centre
        {TransformHandle::Inside, 3, -2, true, 5, {3, -2, 13, 8}},       // no aspect rule for a move
        {TransformHandle::Rotate, 3, 3, false, 1, {0, 0, 10, 10}},
        {TransformHandle::None, 3, 3, false, 1, {0, 0, 10, 10}},
    };
    for (const auto& c : cases) {
        VectorShape s = rect(0, 0, 10, 10);
        s.drag_handle(h(c.handle), c.dx, c.dy, c.keep, c.aspect);
        EXPECT_EQ(s.coords(), c.want) << "handle " << int(h(c.handle));
    }
    VectorShape s = rect(0, 0, 10, 10);
    // A byte passed directly rather than through a named handle; the box must come back unchanged.
    s.drag_handle(11, 3, 3, false, 1);
    EXPECT_EQ(s.coords(), (ShapeBox{0, 0, 10, 10}));
}

TEST(VectorShapeGeometry, DragKeepsStoredOrientation) {
    // The box is stored reversed, and each drag must write it back reversed. The drag is about 3.6
    // long against sides of 10, so no edge can cross its opposite and swap the order by itself.
    for (std::uint8_t handle = 1; handle <= 9; ++handle) {
        VectorShape s = rect(10, 10, 0, 0, 0.3f);
        s.drag_handle(handle, 2, 3, false, 1);
        const ShapeBox b = s.coords();
        EXPECT_GT(b.x1, b.x2) << int(handle);
        EXPECT_GT(b.y1, b.y2) << int(handle);
    }
}

TEST(VectorShapeGeometry, DragRotatedKeepsTheAnchorOnTheCanvas) {
    // Resizing moves the centre that the shape turns about, so the box must also be shifted to
    // hold the opposite side still. In the first case an unshifted 0,0,16,20 would put the anchor
    // at (8, 2) instead of (5, 5).
    const float quarter = std::numbers::pi_v<float> / 2;
    // Right: the middle of the left edge; BottomRight: the top-left corner; Top: middle of the bottom edge.
    {
        VectorShape s = rect(0, 0, 10, 20, quarter);
        const PointF before = on_canvas(s, 0, 10, quarter);
        // The drag distance is measured along the box's own axes, not the canvas: 6 in x widens
        // the box from 10 to 16 even at a quarter turn.
        s.drag_handle(h(TransformHandle::Right), 6, 0, false, 1);
        const ShapeBox b = s.normalized_bounds();
        EXPECT_NEAR(b.x2 - b.x1, 16.0f, 1e-4f);
        // The anchor is read again from the new bounds, because keeping it fixed on the canvas
        // changes its box-local coordinates.
        const PointF after = on_canvas(s, b.x1, (b.y1 + b.y2) * 0.5f, quarter);
        EXPECT_NEAR(after.x, before.x, 1e-4f);
        EXPECT_NEAR(after.y, before.y, 1e-4f);
    }
    {
        VectorShape s = rect(0, 0, 10, 20, 0.7f);
        const PointF before = on_canvas(s, 0, 0, 0.7f);
        s.drag_handle(h(TransformHandle::BottomRight), 4, -6, false, 1);
        const ShapeBox b = s.normalized_bounds();
        EXPECT_NEAR(b.x2 - b.x1, 14.0f, 1e-4f);
        EXPECT_NEAR(b.y2 - b.y1, 14.0f, 1e-4f);
        const PointF after = on_canvas(s, b.x1, b.y1, 0.7f);
        EXPECT_NEAR(after.x, before.x, 1e-4f);
        EXPECT_NEAR(after.y, before.y, 1e-4f);
    }
    {
        VectorShape s = rect(0, 0, 10, 20, -1.2f);
        const PointF before = on_canvas(s, 5, 20, -1.2f);
        s.drag_handle(h(TransformHandle::Top), 0, -8, false, 1);
        const ShapeBox b = s.normalized_bounds();
        const PointF after = on_canvas(s, (b.x1 + b.x2) * 0.5f, b.y2, -1.2f);
        EXPECT_NEAR(after.x, before.x, 1e-4f);
        EXPECT_NEAR(after.y, before.y, 1e-4f);
    }
}

TEST(VectorShapeGeometry, FreePathOnlyMovesWithInside) {
    const std::vector<PointF> pts{{1, 1}, {4, 5}};
    // The loop runs through raw bytes 0 to 11, so handles that would resize or rotate a box are
    // shown to leave the points alone.
    for (std::uint8_t handle = 0; handle <= 11; ++handle) {
        VectorShape p = path(pts);
        p.drag_handle(handle, 2, -1, false, 1);
        const auto& got = std::get<shape::FreePath>(p).pts;
        if (handle == h(TransformHandle::Inside))
            EXPECT_EQ(got, (std::vector<PointF>{{3, 0}, {6, 4}}));
        else
            EXPECT_EQ(got, pts) << int(handle);
    }
}

TEST(VectorShapeGeometry, NamesAndEquality) {
    VectorShape s = shape::SvgShape{.kind = "star", .svg = "<svg/>"};
    EXPECT_EQ(s.name(), "");
    s.set_name("Big star");
    EXPECT_EQ(s.name(), "Big star");
    EXPECT_EQ(s.kind(), ShapeKind::SvgShape);

    // The copy owns its text: appending to the copy's svg must make the two differ, so equality
    // also covers the string fields.
    VectorShape copy = s;
    EXPECT_EQ(copy, s);
    std::get<shape::SvgShape>(copy).svg += " ";
    EXPECT_NE(copy, s);
    // Same fields, different kinds: not equal.
    EXPECT_NE(VectorShape(shape::Heart{}), VectorShape(shape::Gear{}));
    EXPECT_NE(VectorShape(shape::Heart{}).index(), VectorShape(shape::Gear{}).index());
    // Equality compares the floats themselves, so a shape holding a NaN is unequal even to itself.
    VectorShape nan_shape = rect(std::numeric_limits<float>::quiet_NaN(), 0, 1, 1);
    EXPECT_NE(nan_shape, nan_shape);
}

TEST(VectorShapeGeometry, AngleAndFillAccessorsByKind) {
    // Every kind but FreePath stores an angle; Line and FreePath have no fill switch to report.
    for (std::size_t k = 0; k < kShapeKindCount; ++k) {
        // Every kind that has a fill field is built with it set, so a false from fill_flag below
        // can only come from the accessor's rule for that kind.
        VectorShape s = [&]() -> VectorShape {
            switch (static_cast<ShapeKind>(k)) {
                case ShapeKind::Line: return shape::Line{};
                case ShapeKind::Rect: return shape::Rect{.fill = true};
                case ShapeKind::Circle: return shape::Circle{.fill = true};
                case ShapeKind::Arrow: return shape::Arrow{.fill = true};
                case ShapeKind::Star: return shape::Star{.fill = true};
                case ShapeKind::Polygon: return shape::Polygon{.fill = true};
                case ShapeKind::Rhombus: return shape::Rhombus{.fill = true};
                case ShapeKind::Cylinder: return shape::Cylinder{.fill = true};
                case ShapeKind::Heart: return shape::Heart{.fill = true};
                case ShapeKind::Bubble: return shape::Bubble{.fill = true};
                case ShapeKind::Gear: return shape::Gear{.fill = true};
                case ShapeKind::Cross: return shape::Cross{.fill = true};
                case ShapeKind::Crescent: return shape::Crescent{.fill = true};
                case ShapeKind::Bolt: return shape::Bolt{.fill = true};
                case ShapeKind::Arrow4: return shape::Arrow4{.fill = true};
                case ShapeKind::SvgShape: return shape::SvgShape{.fill = true};
                default: return shape::FreePath{.pts = {{1, 2}}, .fill = true};
            }
        }();
        // Ties the enum values to the order of the variant's alternatives. A kind added without
        // its own case would fall to the FreePath default and stop here.
        ASSERT_EQ(s.index(), k);
        const bool box_kind = s.kind() != ShapeKind::FreePath;
        s.set_angle(0.5f);
        // Setting an angle on a FreePath has no effect, and reading it back gives 0.
        EXPECT_EQ(s.angle(), box_kind ? 0.5f : 0.0f) << k;
        const bool fills = box_kind && s.kind() != ShapeKind::Line;
        EXPECT_EQ(s.fill_flag(), fills) << k;
    }
    VectorShape path_shape = path({{1, 2}});
    const VectorShape before = path_shape;
    path_shape.set_angle(1.0f);
    EXPECT_EQ(path_shape, before);  // a FreePath is left as it is
}
