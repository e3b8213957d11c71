/*
 * Checks the conversion between an editor document, which holds a view box and lists of
 * straight-line nodes, and SVG text. Documents are built by hand or parsed from literals, then
 * compared whole or node by node, so a change to number formatting or node order shows up here.
 * Midpoint insertion is tested directly on a document, without any text.
 */
#include "mesk/vector/svg_editor.hpp"

#include <gtest/gtest.h>

namespace mesk::vector {
namespace {

using svg_editor::parse_svg;
using svg_editor::to_svg;

const std::string kCurves = "SVG contains curves. Only straight-line paths are editable.";

TEST(SvgEditor, WritesOneLineAndReadsItBack) {
    SvgEditorDocument doc;
    doc.view_box = {0, 0, 100, 50};
    doc.paths = {{{10, 10}, {90, 10}, {50, 40}}};
    const std::string text = to_svg(doc);
    EXPECT_EQ(text,
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 50\">"
              "<path d=\"M 10,10 L 90,10 L 50,40 Z\"/></svg>");
    // The closing Z must not come back as a fourth node, or this equality fails.
    EXPECT_EQ(parse_svg(text), doc);

    // Numbers in their shortest form, never in exponent notation.
    SvgEditorDocument odd;
    odd.view_box = {-0.0f, 0.1f, 12.75f, 1e7f};
    // The second path has a single node and leaves no path element in the text.
    odd.paths = {{{0.1f, 1e-5f}, {3, 4}}, {{1, 1}}};
    EXPECT_EQ(to_svg(odd),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-0 0.1 12.75 10000000\">"
              "<path d=\"M 0.1,0.00001 L 3,4 Z\"/></svg>");
    // The two-node path is written but dropped again when read.
    EXPECT_TRUE(parse_svg(to_svg(odd))->paths.empty());
}

TEST(SvgEditor, ReadingRules) {
    auto doc = parse_svg("<svg viewBox=\"0 0 10 10\"><rect x=\"1\" y=\"1\" width=\"4\" height=\"4\"/></svg>");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->paths.size(), 1u);
    // Four corners, with the first not repeated at the end.
    EXPECT_EQ(doc->paths[0].size(), 4u);

    EXPECT_EQ(parse_svg("<svg><circle r=\"3\"/></svg>").error(), kCurves);
    // One curve command refuses the whole document, even after valid lines.
    EXPECT_EQ(parse_svg("<svg><path d=\"M0 0 L1 1 Q 2 2 3 3\"/></svg>").error(), kCurves);
    EXPECT_EQ(parse_svg("<svg viewBox='0 0 10 10'/>")->view_box, (std::array<float, 4>{0, 0, 10, 10}));
    EXPECT_EQ(parse_svg("<svg viewBox=\"0,0,10,10\"/>")->view_box, (std::array<float, 4>{0, 0, 10, 10}));
    // The nodes lie where the shape draws them: transforms apply, in view box units.
    doc = parse_svg("<svg width=\"20\" height=\"20\" viewBox=\"0 0 10 10\"><g transform=\"translate(1 2)\">"
                    "<path d=\"M0 0 L4 0 L4 4 Z\"/></g></svg>");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->paths.size(), 1u);
    // Only the translate counts: 4,4 becomes 5,6. Scaling to the 20 by 20 size as well would
    // double that to 10,12.
    EXPECT_EQ(doc->paths[0], (std::vector<SvgNode>{{1, 2}, {5, 2}, {5, 6}}));
    // rfind from position 0 matches only a prefix, leaving the rest of the message free.
    EXPECT_EQ(parse_svg("<svg").error().rfind("SVG data parsing failed cause ", 0), 0u);

    // After a close, further lines start from an empty list.
    doc = parse_svg("<svg><path d=\"M0 0 L4 0 L4 4 Z L1 1 L2 2 L3 1\"/><g><path d=\"M0 0 L1 0 M5 5 L6 5 L6 6\"/></g></svg>");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->paths.size(), 3u);
    // The list starts at 1,1, without the 0,0 that the close returns to.
    EXPECT_EQ(doc->paths[1], (std::vector<SvgNode>{{1, 1}, {2, 2}, {3, 1}}));
    EXPECT_EQ(doc->paths[2].size(), 3u);  // the two-node subpath is dropped
}

TEST(SvgEditor, InsertMidpoint) {
    SvgEditorDocument doc;
    doc.paths = {{{0, 0}, {4, 0}, {4, 4}}};
    doc.insert_midpoint(0, 2);
    // Node 2 is the last, so its edge wraps to node 0: 4,4 and 0,0 give 2,2, appended at the end.
    EXPECT_EQ(doc.paths[0], (std::vector<SvgNode>{{0, 0}, {4, 0}, {4, 4}, {2, 2}}));
    doc.insert_midpoint(0, 0);
    EXPECT_EQ(doc.paths[0][1], (SvgNode{2, 0}));
    const auto before = doc;
    // The path now has five nodes, so index 5 is just past the end and changes nothing.
    doc.insert_midpoint(0, 5);
    doc.insert_midpoint(3, 0);
    EXPECT_EQ(doc, before);
}

}  // namespace
}  // namespace mesk::vector
