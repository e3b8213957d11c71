/*
 * Checks the drawing helpers behind the script commands: paths turned into strokes, wiggle, cubic
 * sampling, scattered points, gradient bands and hex colours. Most path and gradient tests fill a
 * ScriptState, pass it to a helper and narrow the returned commands with only<T>, which silently
 * drops other command types, so the size checks count just the type asked for. Path points and
 * gradient rectangles are fractions of the canvas, while gradient lines are given in pixels of an
 * 800 x 600 canvas. Sizes are asserted before elements are read, because front() or an index on an
 * empty vector is undefined.
 */
#include "mesk/script/shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "mesk/script/color.hpp"
#include "test_util.hpp"

using namespace mesk::script;
using namespace mesk::script::parser;
using mesk::script::testing::only;

TEST(Paths, PressureRampRunsFromTheStartValueToTheEndValue) {
    ScriptState st;
    st.opacity = 0.5f;
    st.pressure_start = 1.0f;
    st.pressure_end = 0.0f;
    // One straight line fades out: it is cut into pieces, the first at the
    // start pressure and the last at the end pressure.
    const auto line = only<Stroke>(strokes_from_points({{0, 0}, {1, 0.5f}}, st));
    // Only a lower bound, so the number of pieces may change without breaking the test.
    ASSERT_GE(line.size(), 8u);
    EXPECT_FLOAT_EQ(line.front().opacity, 0.5f);
    EXPECT_FLOAT_EQ(line.back().opacity, 0.0f);
    EXPECT_EQ(line.front().points.front(), (Point{0, 0}));
    EXPECT_EQ(line.back().points.back(), (Point{1, 0.5f}));
    for (std::size_t i = 0; i < line.size(); ++i) {
        ASSERT_EQ(line[i].points.size(), 2u);
        if (i == 0) continue;
        EXPECT_LT(line[i].opacity, line[i - 1].opacity);
        EXPECT_EQ(line[i].points.front(), line[i - 1].points.back());  // no gaps
    }

    // A long path keeps one stroke per segment, through its own points.
    std::vector<Point> pts;
    for (int i = 0; i <= 20; ++i) pts.push_back({i / 20.0f, 0.5f});
    st.pressure_start = 0.2f;
    st.pressure_end = 1.0f;
    const auto path = only<Stroke>(strokes_from_points(pts, st));
    ASSERT_EQ(path.size(), 20u);
    // Opacity is the brush opacity times the pressure: 0.5 x 0.2 = 0.1 at the start and 0.5 x 1.0
    // = 0.5 at the end.
    EXPECT_FLOAT_EQ(path.front().opacity, 0.1f);
    EXPECT_FLOAT_EQ(path.back().opacity, 0.5f);
    // 21 points make 20 segments, and segment i joins points i and i + 1.
    EXPECT_EQ(path[3].points, (std::vector<Point>{pts[3], pts[4]}));

    // Without a ramp the whole path is one stroke.
    st.pressure_start = st.pressure_end = 0.4f;
    const auto one = only<Stroke>(strokes_from_points(pts, st));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].points, pts);
    EXPECT_FLOAT_EQ(one[0].opacity, 0.2f);
}

TEST(Paths, StrokesCarryTheBrushState) {
    ScriptState st;
    st.color = "#123456";
    st.brush = "Oil";
    st.size = 33;
    st.spacing = 0.4f;
    st.hardness = 0.3f;
    // at() and std::get throw on an empty result or another command type, so either one fails the
    // test.
    const auto s = std::get<Stroke>(strokes_from_points({{0, 0}, {1, 1}}, st).at(0));
    EXPECT_EQ(s.color, "#123456");
    EXPECT_EQ(s.brush, "Oil");
    EXPECT_EQ(s.size, 33.0f);
    EXPECT_EQ(s.spacing, 0.4f);
    EXPECT_EQ(s.hardness, 0.3f);
}

TEST(Wiggle, MovesByIndexOnlyAndStaysInside) {
    std::vector<Point> pts{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.0f}};
    apply_wiggle(pts, 10.0f);
    // The first two points start at the same place, so their different offsets, 2.36 and -5.28
    // pixels, can come only from their index.
    EXPECT_NEAR(pts[0].x * 800 - 400, 2.36, 0.01);
    EXPECT_NEAR(pts[1].x * 800 - 400, -5.28, 0.01);
    // Points on the border are clamped, never moved out.
    std::vector<Point> corners(32, Point{0.0f, 1.0f});
    apply_wiggle(corners, 10.0f);
    for (const Point& p : corners) {
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.y, 1.0f);
    }

    std::vector<Point> again{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.0f}};
    apply_wiggle(again, 10.0f);
    // Equal input gives exactly equal output, so no state may carry over from one call to the
    // next.
    EXPECT_EQ(pts, again);

    std::vector<Point> still{{0.25f, 0.75f}};
    apply_wiggle(still, 0.0f);
    apply_wiggle(still, -3.0f);
    EXPECT_EQ(still, (std::vector<Point>{{0.25f, 0.75f}}));
}

TEST(Wiggle, JittersBothWaysOnBothAxesWithoutShiftingThePath) {
    const float amount = 10.0f;
    std::vector<Point> pts(64, Point{0.5f, 0.5f});
    apply_wiggle(pts, amount);
    float sum_x = 0, sum_y = 0;
    int up = 0, down = 0, left = 0, right = 0;
    for (const Point& p : pts) {
        // Turns fractions back into pixel offsets from the canvas centre, (400, 300).
        const float dx = p.x * 800 - 400, dy = p.y * 600 - 300;
        EXPECT_LE(std::fabs(dx), amount + 0.01f);
        EXPECT_LE(std::fabs(dy), amount + 0.01f);
        sum_x += dx;
        sum_y += dy;
        (dy < 0 ? up : down) += 1;
        (dx < 0 ? left : right) += 1;
    }
    // Jitter scatters the points around the path; it does not move it.
    EXPECT_GT(up, 16);
    EXPECT_GT(down, 16);
    EXPECT_GT(left, 16);
    EXPECT_GT(right, 16);
    // With 64 points the mean offset must stay under 2 pixels on each axis, a fifth of the amount.
    EXPECT_LT(std::fabs(sum_x / 64), amount * 0.2f);
    EXPECT_LT(std::fabs(sum_y / 64), amount * 0.2f);
}

TEST(Bezier, SamplesTheCubic) {
    const auto pts = sample_bezier({0, 0}, {0, 0}, {1, 1}, {1, 1}, 4);
    // With the control points doubled at the ends, both coordinates follow 3t^2 - 2t^3: t = 0.25
    // gives 0.1875 - 0.03125 = 0.15625. These values are exact in binary, so plain equality holds.
    // Four steps give five points.
    const std::vector<Point> expected{{0, 0}, {0.15625f, 0.15625f}, {0.5f, 0.5f}, {0.84375f, 0.84375f}, {1, 1}};
    EXPECT_EQ(pts, expected);
    const auto curve = sample_bezier({0.1f, 0.2f}, {0.9f, 0.0f}, {0.0f, 1.0f}, {0.7f, 0.6f}, 40);
    ASSERT_EQ(curve.size(), 41u);
    EXPECT_EQ(curve.front(), (Point{0.1f, 0.2f}));
    EXPECT_EQ(curve.back(), (Point{0.7f, 0.6f}));
}

TEST(Scatter, GoldenRatioPositions) {
    const auto one = scatter_points(1, 100, 100, 200, 100);
    EXPECT_EQ(one, (std::vector<Point>{{100, 100}}));
    const auto three = scatter_points(3, 0, 0, 200, 100);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0], (Point{0, 0}));
    // One step across is 200 x 0.618034 = 123.607; two steps are 247.214, which wraps past the
    // width of 200 to 47.214. The y values, 34.273 and 68.547, have not wrapped yet.
    EXPECT_NEAR(three[1].x, 123.607, 0.001);
    EXPECT_NEAR(three[1].y, 34.273, 0.001);
    EXPECT_NEAR(three[2].x, 47.214, 0.001);
    EXPECT_NEAR(three[2].y, 68.547, 0.001);
    for (const Point& p : scatter_points(500, 10, 20, 300, 50)) {
        EXPECT_GE(p.x, 10.0f);
        EXPECT_LE(p.x, 310.0f);
        EXPECT_GE(p.y, 20.0f);
        EXPECT_LE(p.y, 70.0f);
    }
}

TEST(Gradient, BandsAlongXFillTheHeightForAFlatLine) {
    ScriptState st;
    const auto r = gradient_bands({0, 0, 800, 0}, {"#000000", "#FFFFFF"}, 2, st);
    ASSERT_TRUE(r.has_value());
    const auto rects = only<FillRect>(*r);
    ASSERT_EQ(rects.size(), 2u);
    // Each band takes the colour at its middle, truncated: t = 0.25 gives 63.75, so 3F, and t =
    // 0.75 gives 191.25, so BF.
    EXPECT_EQ(rects[0], (FillRect{"#3F3F3FFF", 0, 0, 0.5f, 1}));
    EXPECT_EQ(rects[1], (FillRect{"#BFBFBFFF", 0.5f, 0, 1, 1}));
}

TEST(Gradient, BandsAlongYSpanTheWidthAndShareEdges) {
    ScriptState st;
    st.opacity = 0.5f;
    const auto rects = only<FillRect>(*gradient_bands({0, 0, 0, 600}, {"#000000", "#FFFFFF"}, 4, st));
    ASSERT_EQ(rects.size(), 4u);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].x1, 0.0f);
        EXPECT_EQ(rects[i].x2, 1.0f);
        // The state's opacity becomes the alpha byte: 0.5 x 255 = 127.5, cut to 7F.
        EXPECT_TRUE(rects[i].color.ends_with("7F")) << rects[i].color;
        if (i > 0) {
            // Exact equality, since even a rounding difference would leave a seam or an overlap
            // between bands.
            EXPECT_EQ(rects[i].y1, rects[i - 1].y2);
        }
    }
    EXPECT_EQ(rects.front().y1, 0.0f);
    EXPECT_EQ(rects.back().y2, 1.0f);
}

TEST(Gradient, RightToLeftKeepsCornerOrderAndStopsAreCheckedLazily) {
    ScriptState st;
    const auto rects = only<FillRect>(*gradient_bands({800, 0, 0, 300}, {"#FF0000", "#0000FF"}, 1, st));
    ASSERT_EQ(rects.size(), 1u);
    // The corners follow the direction of the line, so x1 may exceed x2 and code reading these
    // rectangles must allow for it.
    EXPECT_GT(rects[0].x1, rects[0].x2);
    EXPECT_EQ(rects[0].color, "#7F007FFF");

    const std::vector<std::string> stops{"xyz", "#000000", "#FFFFFF", "xyz"};
    const auto one = gradient_bands({0, 0, 800, 600}, stops, 1, st);
    ASSERT_TRUE(one.has_value());
    // One band samples t = 0.5, halfway between the two middle stops, so the bad outer ones are
    // never parsed. Two bands sample t = 0.25, which falls between the first and second stops and
    // meets 'xyz'.
    EXPECT_EQ(std::get<FillRect>(one->at(0)).color, "#7F7F7FFF");
    const auto two = gradient_bands({0, 0, 800, 600}, stops, 2, st);
    ASSERT_FALSE(two.has_value());
    EXPECT_EQ(two.error(), "invalid hex color 'xyz'");
    EXPECT_TRUE(gradient_bands({0, 0, 800, 600}, stops, 0, st)->empty());
}

TEST(Colour, CheckAndMix) {
    EXPECT_EQ(parse_rgb_hex("#FF8000")->g, 128.0f);
    EXPECT_EQ(parse_rgb_hex("ff0000")->r, 255.0f);
    EXPECT_EQ(parse_rgb_hex("##ff0000")->r, 255.0f);
    // Whatever follows the first six digits is ignored.
    EXPECT_TRUE(parse_rgb_hex("#FF0000ZZ").has_value());
    // Each pair is read as a number that may carry a plus sign, so "+F" is 15; a minus sign is
    // refused, as the blue case below shows.
    EXPECT_EQ(parse_rgb_hex("#+F+0+1")->r, 15.0f);
    EXPECT_EQ(parse_rgb_hex("#FF00").error(), "invalid hex color 'FF00'");
    EXPECT_EQ(parse_rgb_hex("#GG0000").error(), "invalid red");
    EXPECT_EQ(parse_rgb_hex("#00GG00").error(), "invalid green");
    EXPECT_EQ(parse_rgb_hex("#0000-1").error(), "invalid blue");
    // A pair that would cut a two-byte character is no number.
    EXPECT_EQ(parse_rgb_hex("0\xC3\xA9" "000").error(), "invalid red");
    // Here the two-byte character fills the green pair exactly, so red parses and green fails. The
    // literal is split because a hex escape would otherwise swallow the zeros after it.
    EXPECT_EQ(parse_rgb_hex("00\xC3\xA9" "00").error(), "invalid green");

    EXPECT_EQ(*lerp_hex_color("#000000", "#FFFFFF", 0.25f), "#3F3F3F");
    // The result has six digits: the alpha of an input is dropped.
    EXPECT_EQ(*lerp_hex_color("#FF000080", "#00FF00", 1.0f), "#00FF00");
    EXPECT_EQ(lerp_hex_color("#000000", "#12", 0.5f).error(), "invalid hex color '12'");
}
