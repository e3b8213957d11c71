// The frame of a text layer: building it, its handles, the hit test and the
// font size of a handle drag.
#include "text/text_box.hpp"

#include <mesk/protocol/layer_data.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mesk::ordra_gui;
using mesk::protocol::TextAlignment;
using mesk::protocol::TextOrientation;
using mesk::protocol::layer_data::Text;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// `x` and `y` are the anchor, which is the box corner only for left-aligned or justified
// horizontal text, and `angle` is in degrees.
Text text_at(float x, float y, float w, float h, float size = 20, float angle = 0,
             TextAlignment alignment = TextAlignment::Left,
             TextOrientation orientation = TextOrientation::Horizontal) {
    Text t;
    t.x = x, t.y = y, t.unrotated_w = w, t.unrotated_h = h, t.size = size, t.angle = angle;
    t.alignment = alignment, t.orientation = orientation;
    return t;
}

}  // namespace

// A rendered width of 0 or NaN gives a box two font sizes wide and one high, so size 10, raised to
// 16, gives 32 by 16 and the stored height 30 is ignored. Alignment shifts the box along the run
// of the text: centred, 100 - 60 / 2 = 70. Vertical text swaps the sides, so the same shift acts
// on y: 20 - 60 / 2 = -10.
TEST(TextBoxBounds, SizesAlignmentAndOrientation) {
    struct Case {
        const char* what;
        Text text;
        float x, y, w, h;
    } cases[] = {
        {"rendered size", text_at(10, 20, 100, 30), 10, 20, 100, 30},
        {"no rendered width: font size raised to 16", text_at(10, 20, 0, 30, 10), 10, 20, 32, 16},
        {"font size 40", text_at(10, 20, 0, 0, 40), 10, 20, 80, 40},
        {"font size not a number", text_at(0, 0, kNaN, 5, kNaN), 0, 0, 32, 16},
        {"centred", text_at(100, 20, 60, 10, 20, 0, TextAlignment::Center), 70, 20, 60, 10},
        {"right-aligned", text_at(100, 20, 60, 10, 20, 0, TextAlignment::Right), 40, 20, 60, 10},
        {"justified like left", text_at(100, 20, 60, 10, 20, 0, TextAlignment::Justify), 100, 20, 60, 10},
        {"vertical runs down left of the anchor", text_at(100, 20, 60, 10, 20, 0, TextAlignment::Left,
                                                          TextOrientation::Vertical),
         90, 20, 10, 60},
        {"vertical centred moves up", text_at(100, 20, 60, 10, 20, 0, TextAlignment::Center, TextOrientation::Vertical),
         90, -10, 10, 60},
    };
    for (const Case& c : cases) {
        const TextBox box = canvas::text_box_bounds(7, c.text, TextOrigin::TopLeft);
        // NaN equals nothing, so a NaN that leaked from the text into the box would fail here.
        EXPECT_EQ(std::tuple(box.x, box.y, box.width, box.height), std::tuple(c.x, c.y, c.w, c.h)) << c.what;
        EXPECT_EQ(box.layer_id, 7u);
    }
}

TEST(TextBoxBounds, PivotFollowsTheOriginAndTheAngle) {
    // The centre pivot is 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45; the origin moves the pivot but
    // not the box corner.
    const TextBox centre = canvas::text_box_bounds(1, text_at(10, 20, 100, 50), TextOrigin::Center);
    EXPECT_EQ(std::pair(centre.pivot_x, centre.pivot_y), std::pair(60.0f, 45.0f));
    EXPECT_EQ(std::pair(centre.x, centre.y), std::pair(10.0f, 20.0f));

    // Turned by 90 degrees about the anchor: the TopLeft pivot is the anchor,
    // and the TopRight handle lies straight below it, `width` away.
    const TextBox turned = canvas::text_box_bounds(1, text_at(10, 20, 100, 50, 20, 90), TextOrigin::TopLeft);
    EXPECT_EQ(std::pair(turned.pivot_x, turned.pivot_y), std::pair(10.0f, 20.0f));
    // The text holds degrees, the box radians.
    EXPECT_NEAR(turned.angle, 1.5707963f, 1e-6f);
    const auto [hx, hy] = turned.handle_position(BoxHandle::TopRight);
    EXPECT_NEAR(hx, 10, 1e-4f);
    EXPECT_NEAR(hy, 120, 1e-4f);
    EXPECT_EQ(turned.handle_position(BoxHandle::Rotate), std::pair(10.0f, 20.0f));

    // A centre pivot of a turned text lies where the text's own centre turns to.
    const TextBox mid = canvas::text_box_bounds(1, text_at(0, 0, 100, 50, 20, 90), TextOrigin::Center);
    // With y pointing down, a quarter turn takes (x, y) to (-y, x), so the centre (50, 25) lands
    // on (-25, 50).
    EXPECT_NEAR(mid.pivot_x, -25, 1e-4f);
    EXPECT_NEAR(mid.pivot_y, 50, 1e-4f);
    const auto [cx, cy] = mid.handle_position(BoxHandle::Move);
    EXPECT_NEAR(cx, mid.pivot_x, 1e-4f);
    EXPECT_NEAR(cy, mid.pivot_y, 1e-4f);
}

TEST(TextBoxHitTest, RadiusMarginAndCoveredHandle) {
    const TextBox box = canvas::text_box_bounds(1, text_at(0, 0, 100, 50), TextOrigin::TopLeft);
    // A press on the anchor is the pivot, never the TopLeft handle.
    EXPECT_EQ(box.hit_test(0, 0, 1), BoxHandle::Rotate);
    EXPECT_EQ(box.hit_test(100, 0, 1), BoxHandle::TopRight);
    // At zoom 1 a handle reaches 4 px to each side of its point, edge included: 104 still hits the
    // corner at 100, 105 does not.
    EXPECT_EQ(box.hit_test(103, 53, 1), BoxHandle::BottomRight);
    EXPECT_EQ(box.hit_test(104, 53, 1), BoxHandle::BottomRight);
    EXPECT_EQ(box.hit_test(105, 53, 1), BoxHandle::None);
    EXPECT_EQ(box.hit_test(50, 0, 1), BoxHandle::Top);
    // Within the 4 px margin of an edge, away from the handles: Move.
    EXPECT_EQ(box.hit_test(25, 53, 1), BoxHandle::Move);
    // 5 px below the bottom edge at 50, just past the margin.
    EXPECT_EQ(box.hit_test(25, 55, 1), BoxHandle::None);
    EXPECT_EQ(box.hit_test(-3, 40, 1), BoxHandle::Move);
    // Zoom 4: squares 2 canvas px wide; zoom 0 or NaN: as at 0.01 (800 px).
    EXPECT_EQ(box.hit_test(101.5f, 1.5f, 4), BoxHandle::None);
    // The reach is 4 / zoom, here 1 px. The margin shrinks with it, or the point 1.5 px outside
    // the corner would have given Move.
    EXPECT_EQ(box.hit_test(101, 1, 4), BoxHandle::TopRight);
    // A reach of 400 px covers the pivot and the handles alike, so Rotate shows that the pivot is
    // tested first.
    EXPECT_EQ(box.hit_test(250, 250, 0), BoxHandle::Rotate);
    EXPECT_EQ(box.hit_test(250, 250, -2), BoxHandle::Rotate);
    EXPECT_EQ(box.hit_test(250, 250, kNaN), BoxHandle::Rotate);

    // With the Center origin all eight handles are offered.
    const TextBox centred = canvas::text_box_bounds(1, text_at(0, 0, 100, 50), TextOrigin::Center);
    EXPECT_EQ(centred.hit_test(0, 0, 1), BoxHandle::TopLeft);
    // The pivot also wins over Move inside the box.
    EXPECT_EQ(centred.hit_test(50, 25, 1), BoxHandle::Rotate);
    // MiddleRight covers the Right handle: its point is the pivot.
    const TextBox right = canvas::text_box_bounds(1, text_at(0, 0, 100, 50), TextOrigin::MiddleRight);
    EXPECT_EQ(centred.hit_test(103, 28, 1), BoxHandle::Right);
    // The point is 3 px off on both axes, about 4.24 px from the pivot. That is too far for
    // Rotate, though a handle's square would have caught it, so the margin answers.
    EXPECT_EQ(right.hit_test(103, 28, 1), BoxHandle::Move);
}

// The size is multiplied by 1 + (d · h) / (h · h), with h the handle's offset from the pivot and d
// the drag, then clamped to 4..200. For h = (100, 50) and d = (-300, -150) the factor is 1 - 3 =
// -2, and -40 becomes 4.
TEST(ScaledTextSize, ProjectionOntoTheHandleDirection) {
    struct Case {
        const char* what;
        // `zoom` only decides whether the handle is too near the pivot to scale: an offset of 0.5
        // is half a screen pixel at zoom 1, but 2 at zoom 4.
        float size, hdx, hdy, ddx, ddy, zoom;
        // Empty when an input or the result is not finite. The overflow is caught before the
        // clamp: 3e38 times 6 gives no size rather than 200.
        std::optional<float> expected;
    } cases[] = {
        {"BottomRight dragged by its own offset doubles", 20, 100, 50, 100, 50, 1, 40.0f},
        {"sideways movement does not count", 20, 100, 0, 0, 80, 1, 20.0f},
        {"past the pivot: negative ratio, size 4", 20, 100, 50, -300, -150, 1, 4.0f},
        {"more than 200 gives 200", 20, 10, 0, 1000, 0, 1, 200.0f},
        {"a handle within a screen pixel of the pivot: unscaled", 20, 0.5f, 0, 100, 0, 1, 20.0f},
        {"unscaled is still clamped", 300, 0.5f, 0, 100, 0, 1, 200.0f},
        {"zoomed in, the same offset scales", 20, 0.5f, 0, 0.5f, 0, 4, 40.0f},
        {"zero offset", 2, 0, 0, 5, 5, 1, 4.0f},
        {"NaN size", kNaN, 10, 0, 5, 0, 1, std::nullopt},
        {"infinite drag", 20, 10, 0, kInf, 0, 1, std::nullopt},
        {"infinite zoom", 20, 10, 0, 5, 0, kInf, std::nullopt},
        {"an overflowing result", 3e38f, 2, 0, 10, 0, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas::scaled_text_size(c.size, c.hdx, c.hdy, c.ddx, c.ddy, c.zoom), c.expected) << c.what;
}
