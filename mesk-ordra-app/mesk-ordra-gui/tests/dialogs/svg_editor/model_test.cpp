// How SVG text opens in the node editor, the coordinate texts and snapping.
#include "dialogs/svg_editor/model.hpp"
#include "dialogs/svg_editor/state.hpp"

#include <gtest/gtest.h>

#include <array>

using namespace mesk::ordra_gui::panels::svg_editor;
using mesk::vector::SvgNode;

namespace {

// The view box is passed as a whole attribute, name and quotes included, so that tests can vary
// its spelling or break it.
std::string svg(std::string_view body, std::string_view view_box = "viewBox=\"0 0 100 100\"") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + std::string(view_box) + ">" + std::string(body) + "</svg>";
}

TEST(SvgEditorOpen, StraightLinesKeepTheirNodesAndViewBox) {
    const auto doc = open_svg(svg("<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>", "viewBox=\"5 6 70 80\""));
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ(doc->paths.size(), 1u);
    EXPECT_EQ(doc->paths[0].size(), 4u);
    EXPECT_EQ(doc->view_box, (std::array<float, 4>{5, 6, 70, 80}));

    // Three lines back to the start and a close keep the repeated start point.
    const auto back = open_svg(svg("<path d=\"M 0 0 L 10 0 L 10 10 L 0 0 Z\"/>"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->paths.at(0).size(), 4u);
    const auto closed = open_svg(svg("<path d=\"M 0 0 L 10 0 L 10 10 Z\"/>"));
    ASSERT_TRUE(closed);
    // Here Z closes the path without adding a node, so three are left; the path above has a fourth
    // because its last line was drawn back to the start.
    EXPECT_EQ(closed->paths.at(0).size(), 3u);
}

TEST(SvgEditorOpen, CurvesAreFlattened) {
    // One cubic and one quadratic segment after a line: 2 + 16 + 12 nodes.
    const auto doc = open_svg(svg("<path d=\"M 0 0 L 10 0 C 20 0 20 10 10 10 Q 0 10 0 5\"/>"));
    ASSERT_TRUE(doc) << doc.error();
    ASSERT_EQ(doc->paths.size(), 1u);
    const auto& nodes = doc->paths[0];
    ASSERT_EQ(nodes.size(), 2u + 16u + 12u);
    // Nodes 0 and 1 come from the line, 2 to 17 from the 16 steps of the cubic and 18 to 29 from
    // the 12 steps of the quadratic. A curve's start point is not repeated.
    EXPECT_EQ(nodes[17], (SvgNode{10, 10}));  // the cubic ends on its end point
    EXPECT_EQ(nodes.back(), (SvgNode{0, 5}));
    // Node 2 is the cubic's first step, at t = 1/16, worked out from its points (10, 0), (20, 0),
    // (20, 10) and (10, 10): about (11.758, 0.112). The y sum has two terms only, as the first two
    // points have y = 0.
    const float t = 1.0f / 16.0f, u = 1.0f - t;
    EXPECT_NEAR(nodes[2].x, u * u * u * 10 + 3 * u * u * t * 20 + 3 * u * t * t * 20 + t * t * t * 10, 1e-4f);
    EXPECT_NEAR(nodes[2].y, 3 * u * t * t * 10 + t * t * t * 10, 1e-4f);
    EXPECT_EQ(doc->view_box, (std::array<float, 4>{0, 0, 100, 100}));

    // A circle closes on its start: the last node repeats the first.
    const auto circle = open_svg(svg("<circle cx=\"50\" cy=\"50\" r=\"20\"/>"));
    ASSERT_TRUE(circle);
    ASSERT_EQ(circle->paths.size(), 1u);
    EXPECT_NEAR(circle->paths[0].front().x, circle->paths[0].back().x, 1e-3f);
    EXPECT_NEAR(circle->paths[0].front().y, circle->paths[0].back().y, 1e-3f);
}

TEST(SvgEditorOpen, Errors) {
    // A lone line is valid SVG but gives no path to edit, so this message has to differ from the
    // one for text that does not parse, checked below.
    const auto line = open_svg(svg("<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\"/>"));
    ASSERT_FALSE(line);
    EXPECT_EQ(line.error(), "SVG does not contain an editable path");
    const auto garbage = open_svg("not svg at all");
    ASSERT_FALSE(garbage);
    EXPECT_FALSE(garbage.error().empty());
    EXPECT_NE(garbage.error(), "SVG does not contain an editable path");
}

TEST(SvgEditorOpen, ViewBoxReaders) {
    const std::string square = "<path d=\"M 0 0 L 10 0 L 10 10 Z\"/>";
    // The Q segment sends this text through the flattening reader, while the path above has
    // straight lines only.
    const std::string curve = "<path d=\"M 0 0 Q 10 0 10 10 L 0 10 Z\"/>";
    struct Case {
        const char* attribute;
        std::array<float, 4> view_box;
    };
    const std::array<float, 4> unit{0, 0, 1, 1};
    // Both readers (straight lines, flattened curves) read the same view box.
    for (const Case& c : {Case{"viewBox=\"0,0,50,60\"", {0, 0, 50, 60}}, Case{"viewBox='1 2 30 40'", {1, 2, 30, 40}},
                          // A view box that does not read leaves the document's size (100 x 100 by default).
                          Case{"viewBox=\"0 0 50\"", {0, 0, 100, 100}}, Case{"VIEWBOX = \"0 0 7 8\"", {0, 0, 7, 8}}}) {
        SCOPED_TRACE(c.attribute);
        const auto a = open_svg(svg(square, c.attribute));
        const auto b = open_svg(svg(curve, c.attribute));
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        EXPECT_EQ(a->view_box, c.view_box);
        EXPECT_EQ(b->view_box, c.view_box);
    }
    // Called directly, the reader falls back to 0 0 1 1 when it finds no usable attribute;
    // open_svg above gives the document's size instead.
    EXPECT_EQ(read_view_box("<svg viewBox=\"0 0 1 2\" >"), (std::array<float, 4>{0, 0, 1, 2}));
    EXPECT_EQ(read_view_box("<svg viewBox=\"0 0 1 2>"), unit);   // no closing quote
    EXPECT_EQ(read_view_box("<svg viewBox=0 0 1 2>"), unit);     // no quote
    // A word that is no number is skipped, and the four numbers after it still make the box.
    EXPECT_EQ(read_view_box("<svg viewBox=\"a 0 0 1 2\">"), (std::array<float, 4>{0, 0, 1, 2}));
}

TEST(SvgEditorFormat, Coordinates) {
    struct Case {
        float v;
        const char* text;
    };
    // Four decimals are kept, then trailing zeros and a bare point go: 1/3 gives "0.3333" and 12.5
    // gives "12.5". The zeros of 100 stand before the point and stay. -0.00001 rounds to zero but
    // keeps its sign, hence "-0".
    for (const Case c : {Case{94.0f, "94"}, {12.5f, "12.5"}, {1.0f / 3.0f, "0.3333"}, {-0.00001f, "-0"}, {0.0f, "0"},
                         {100.0f, "100"}, {-7.25f, "-7.25"}})
        EXPECT_EQ(format_coordinate(c.v), c.text) << c.v;
    EXPECT_EQ(parse_number("12.5"), 12.5f);
    // The whole text has to be the number; a space on either side is enough to refuse it.
    EXPECT_FALSE(parse_number("12.5 "));
    EXPECT_FALSE(parse_number(" 1"));
    EXPECT_FALSE(parse_number(""));
    EXPECT_FALSE(parse_number("abc"));
}

TEST(SvgEditorState, SnappingAndSelection) {
    SvgEditorState s;
    s.document.paths = {{{0, 0}, {8, 50}, {1.0f / 3.0f, 2}}};
    EXPECT_EQ(s.snap(0.126f), 0.126f);  // off
    s.snap_to_grid = true;
    // With a grid of 0.05, 0.126 is 2.52 steps, which rounds to 3 steps or 0.15.
    EXPECT_NEAR(s.snap(0.126f), 0.15f, 1e-6f);
    EXPECT_NEAR(s.snap(-0.125f), -0.15f, 1e-6f);  // halves away from zero
    // A grid of zero has no steps to round to, so the value comes back unchanged even with
    // snapping on.
    s.grid_size = 0.0f;
    EXPECT_EQ(s.snap(0.126f), 0.126f);

    s.select_node(0, 1);
    EXPECT_EQ(s.selected_node, std::optional<std::size_t>(1));
    EXPECT_EQ(s.x_text, "8");
    EXPECT_EQ(s.y_text, "50");
    s.select_node(0, 3);  // out of range: nothing changes
    // Path 0 has nodes 0 to 2 and there is no path 1, so both calls must leave the selection at
    // node 1.
    s.select_node(1, 0);
    EXPECT_EQ(s.selected_node, std::optional<std::size_t>(1));
    s.x_text = "typed";
    // Refreshing writes the selected node's coordinates over whatever was typed; with no node
    // selected it empties both fields.
    s.refresh_node_fields();
    EXPECT_EQ(s.x_text, "8");
    s.selected_node.reset();
    s.refresh_node_fields();
    EXPECT_EQ(s.x_text, "");
    EXPECT_EQ(s.y_text, "");
}

TEST(SvgEditorSample, IsTheArrowWithItsTipSelected) {
    const auto s = sample_editor();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->document.paths.size(), 1u);
    EXPECT_EQ(s->document.paths[0].size(), 7u);
    // Index 3 is the middle one of the seven nodes, and the fields already show its position, (94,
    // 50), without a separate select call.
    EXPECT_EQ(s->selected_node, std::optional<std::size_t>(3));
    EXPECT_EQ(s->x_text, "94");
    EXPECT_EQ(s->y_text, "50");
    EXPECT_EQ(s->grid_text, "5");
    EXPECT_TRUE(s->snap_to_grid);
}

}  // namespace
