#include "mesk/vector/svg_render.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mesk/vector/preset_shapes.hpp"

namespace mesk::vector {
namespace {

using protocol::PointF;
using ::testing::ElementsAre;

TEST(RenderSvg, PresetRhombusFillsItsBox) {
    const auto polys = render_svg(preset_shape_svg("rhombus", {}), 10, 20, 110, 70);
    ASSERT_TRUE(polys);
    ASSERT_EQ(polys->size(), 1u);
    EXPECT_THAT(polys->front(), ElementsAre(PointF{60, 20}, PointF{110, 45}, PointF{60, 70}, PointF{10, 45},
                                            PointF{60, 20}));
    // Corners in reverse order give the same polygons.
    EXPECT_EQ(*render_svg(preset_shape_svg("rhombus", {}), 110, 70, 10, 20), *polys);
}

TEST(RenderSvg, ViewBoxIsReadFromTheTextItself) {
    const struct {
        std::string attr;
        float vx, vy, vw, vh;
    } cases[] = {
        {"viewBox=\"0 0 10 20\"", 0, 0, 10, 20},
        {"VIEWBOX=\"  1 2 3 4 \"", 1, 2, 3, 4},
        {"viewBox='0 0 10 20'", 0, 0, 10, 20},
        {"viewBox=\"0,0,100,100\"", 0, 0, 100, 100},
        {"viewBox = \"0, 0 30,40\"", 0, 0, 30, 40},
        {"viewBox=\"0 0 10\"", 0, 0, 1, 1},
        {"viewBox=\"0 0 -5 0\"", 0, 0, 0.001f, 0.001f},
        {"viewBox=\"0 0 1 x 1\"", 0, 0, 1, 1},
        {"", 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        const ViewBox vb = read_view_box("<svg " + c.attr + "/>");
        EXPECT_EQ(vb.x, c.vx) << c.attr;
        EXPECT_EQ(vb.y, c.vy) << c.attr;
        EXPECT_EQ(vb.w, c.vw) << c.attr;
        EXPECT_EQ(vb.h, c.vh) << c.attr;
    }
}

TEST(RenderSvg, DrawsThePathsWhereTheirTransformsPutThem) {
    // Group and path transforms apply; the view box (or, without one, the
    // document size) is what is fitted to the box, whatever width and height
    // the root gives it.
    const std::string plain = "<svg viewBox=\"0 0 10 10\"><path d=\"M 5,5 L 35,5 L 35,35 Z\"/></svg>";
    const std::string cases[] = {
        "<svg viewBox=\"0 0 10 10\"><g transform=\"translate(5 5)\"><path transform=\"scale(3)\" "
        "d=\"M 0,0 L 10,0 L 10,10 Z\"/></g></svg>",
        "<svg width=\"40\" height=\"40\" viewBox=\"0 0 10 10\"><path d=\"M 5,5 L 35,5 L 35,35 Z\"/></svg>",
        "<svg width=\"10\" height=\"10\"><path d=\"M 5,5 L 35,5 L 35,35 Z\"/></svg>",
    };
    const auto want = render_svg(plain, 0, 0, 100, 100);
    ASSERT_TRUE(want);
    EXPECT_THAT(want->front(), ElementsAre(PointF{50, 50}, PointF{350, 50}, PointF{350, 350}, PointF{50, 50}));
    for (const auto& svg : cases) EXPECT_EQ(*render_svg(svg, 0, 0, 100, 100), *want) << svg;
}

TEST(RenderSvg, SubpathRules) {
    // Two open subpaths of three points give two polygons, each closed at the end
    // only for the last; a move after one or two points continues the list.
    auto polys = render_svg("<svg viewBox=\"0 0 1 1\"><path d=\"M 0,0 L 1,0 L 1,1 M 0,1 L 0,0.5 M 1,0.5 L 0.5,0.5\"/></svg>",
                            0, 0, 10, 10);
    ASSERT_TRUE(polys);
    ASSERT_EQ(polys->size(), 2u);
    EXPECT_EQ(polys->at(0).size(), 3u);  // appended as it is, not closed
    EXPECT_EQ(polys->at(1).size(), 5u);  // 4 points, then its first point again
    // Curves add eight points each; a two-point path is dropped.
    polys = render_svg("<svg viewBox=\"0 0 1 1\"><path d=\"M 0,0 Q 1,0 1,1 Z\"/><path d=\"M 0,0 L 1,1\"/></svg>", 0,
                       0, 10, 10);
    ASSERT_EQ(polys->size(), 1u);
    EXPECT_EQ(polys->at(0).size(), 10u);
    EXPECT_EQ(polys->at(0)[8], (PointF{10, 10}));
    // Text and images only: nothing.
    polys = render_svg("<svg><text>hi</text><image href=\"x.png\"/></svg>", 0, 0, 10, 10);
    ASSERT_TRUE(polys);
    EXPECT_TRUE(polys->empty());
    EXPECT_FALSE(render_svg("not svg", 0, 0, 1, 1));
}

TEST(RenderSvg, ZeroSizedBoxIsOnePixel) {
    const auto polys = render_svg(preset_shape_svg("cross", {}), 5, 5, 5, 5);
    ASSERT_TRUE(polys);
    for (const auto& p : polys->front()) {
        EXPECT_GE(p.x, 5.0f);
        EXPECT_LE(p.x, 6.0f);
    }
}

}  // namespace
}  // namespace mesk::vector
