/*
 * Checks the sizes and positions that rows, columns, containers, stacks, wraps and text get from
 * layout, without drawing anything. Each test builds an element, passes it to lay_out() with the
 * space on offer, and compares the resulting Node tree with figures worked out by hand. Text
 * widths depend on the font, so the tests with text use limits and ratios in place of exact
 * widths.
 */
#include <mesk/ui/container.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/stack.hpp>
#include <mesk/ui/text.hpp>
#include <mesk/ui/user_interface.hpp>
#include <mesk/ui/wrap.hpp>

#include <gtest/gtest.h>

using namespace mesk::ui;

namespace {

// Lays the element out at any size up to bounds. The tree is made anew from the element first, so
// that the two match; the measuring renderer is made once and shared.
Node lay_out(const Element& e, Size bounds, Tree& tree) {
    static auto renderer = make_measuring_renderer();
    tree = Tree(e);
    return e.widget().layout(tree, *renderer, Limits{{}, bounds});
}

Rect child_bounds(const Node& n, std::size_t i) { return n.children[i].bounds(); }

TEST(Layout, RowSharesRemainingSpaceByPortion) {
    // 410 inside the padding: 50 fixed + 2 x 10 spacing leaves 340 for portions 1 and 3.
    Element e = row(Space(Length::fixed(50), Length::fixed(20)), Space(Length::fill(), Length::fixed(10)),
                    Space(Length::portion(3), Length::fill()))
                    .spacing(10)
                    .padding(Padding(5))
                    .width(Length::fixed(420))
                    .height(Length::shrink());
    Tree tree;
    Node n = lay_out(e, {800, 600}, tree);
    EXPECT_EQ(n.size, (Size{420, 30}));
    // The 340 splits into 85 and 255. From the padding on, x runs 5, then 5 + 50 + 10 = 65, then
    // 65 + 85 + 10 = 160.
    EXPECT_EQ(child_bounds(n, 0), (Rect{5, 5, 50, 20}));
    EXPECT_EQ(child_bounds(n, 1), (Rect{65, 5, 85, 10}));
    EXPECT_EQ(child_bounds(n, 2), (Rect{160, 5, 255, 20}));  // fills the cross size of the tallest
}

TEST(Layout, ColumnShrinksToContentAndAlignsCrossAxis) {
    Element e = column(Space(Length::fixed(100), Length::fixed(10)), Space(Length::fixed(40), Length::fixed(30)))
                    .spacing(4)
                    .align_x(Alignment::Center);
    Tree tree;
    Node n = lay_out(e, {800, 600}, tree);
    // The wider child gives 100, and 10 + 4 + 30 makes 44. The second child is centred at (100 -
    // 40) / 2 = 30.
    EXPECT_EQ(n.size, (Size{100, 44}));
    EXPECT_EQ(child_bounds(n, 1), (Rect{30, 14, 40, 30}));
}

TEST(Layout, FillChildMakesColumnFillUnlessShrinkIsAsked) {
    Element fills = column(Space(Length::fixed(10), Length::fixed(10)), Space(Length::fixed(10), Length::fill()));
    Element shrinks = column(Space(Length::fixed(10), Length::fixed(10)), Space(Length::fixed(10), Length::fill()))
                          .height(Length::shrink());
    Tree t1, t2;
    Node a = lay_out(fills, {800, 600}, t1);
    Node b = lay_out(shrinks, {800, 600}, t2);
    // With no height set, the column takes on its child's fill and uses all 600, leaving 590 for
    // that child. An explicit shrink wins over the child, which then gets 0.
    EXPECT_EQ(a.size.height, 600);
    EXPECT_EQ(child_bounds(a, 1).height, 590);
    EXPECT_EQ(b.size.height, 10);
    EXPECT_EQ(child_bounds(b, 1).height, 0);
}

TEST(Layout, ColumnFillHeightGivesRestToFillChild) {
    Element e = column(Space(Length::fixed(10), Length::fixed(100)), Space(Length::fixed(10), Length::fill()))
                    .height(Length::fill());
    Tree tree;
    Node n = lay_out(e, {300, 600}, tree);
    EXPECT_EQ(n.size, (Size{10, 600}));
    EXPECT_EQ(child_bounds(n, 1), (Rect{0, 100, 10, 500}));
}

TEST(Layout, ContainerPaddingAlignmentAndMaxWidth) {
    struct Case {
        Length width, height;
        float max_width;
        Alignment ax, ay;
        Size expect_size;
        Point expect_child;
    };
    // Sizes include the padding: 40 + 20 = 60 in the first row. Centring works inside it, 10 +
    // (280 - 40) / 2 = 130, and End keeps it on the far side, 100 - 10 - 40 = 50. The fixed size
    // in the last row holds although child and padding need more.
    const Case cases[] = {
        {Length::shrink(), Length::shrink(), Infinity, Alignment::Start, Alignment::Start, {60, 40}, {10, 10}},
        {Length::fill(), Length::fill(), Infinity, Alignment::Center, Alignment::Center, {300, 200}, {130, 90}},
        {Length::fill(), Length::fill(), 100, Alignment::End, Alignment::End, {100, 200}, {50, 170}},
        {Length::fixed(50), Length::fixed(30), Infinity, Alignment::Start, Alignment::Start, {50, 30}, {10, 10}},
    };
    for (const auto& c : cases) {
        Element e = container(Space(Length::fixed(40), Length::fixed(20)))
                        .padding(Padding(10))
                        .width(c.width)
                        .height(c.height)
                        .max_width(c.max_width)
                        .align_x(c.ax)
                        .align_y(c.ay);
        Tree tree;
        Node n = lay_out(e, {300, 200}, tree);
        EXPECT_EQ(n.size, c.expect_size);
        EXPECT_EQ(n.children[0].position, c.expect_child);
    }
}

TEST(Layout, ContainerAlignsShrinkingContentWithinFixedLimits) {
    // A fixed-size parent passes its size down as a minimum; the container
    // still places its smaller content by its alignment.
    Element e = column(container(container(text("ab")).width(Length::fill()).height(Length::fixed(30)).center())
                           .width(Length::fixed(100)));
    Tree tree;
    Node n = lay_out(e, {300, 200}, tree);
    const Node& inner = n.children[0].children[0];
    const Node& label = inner.children[0];
    EXPECT_EQ(inner.size, (Size{100, 30}));
    // The label must be clearly narrower than the 100 around it, or the centring checks below
    // would also pass for a label stretched to full width at x = 0.
    EXPECT_LT(label.size.width, 50);
    EXPECT_FLOAT_EQ(label.position.x, (100 - label.size.width) / 2);
    EXPECT_FLOAT_EQ(label.position.y, (30 - label.size.height) / 2);
}

TEST(Layout, ContainerFollowsFillingChild) {
    Element e = container(Space(Length::fill(), Length::fixed(20)));
    Tree tree;
    Node n = lay_out(e, {300, 200}, tree);
    EXPECT_EQ(n.size, (Size{300, 20}));
}

TEST(Layout, StackBaseDecidesSizeAndLayersFillIt) {
    Element e = stack(Space(Length::fixed(120), Length::fixed(80)), Space(Length::fill(), Length::fill()));
    Tree tree;
    Node n = lay_out(e, {800, 600}, tree);
    EXPECT_EQ(n.size, (Size{120, 80}));
    EXPECT_EQ(child_bounds(n, 1), (Rect{0, 0, 120, 80}));
}

TEST(Layout, TextWrapsWithinAvailableWidth) {
    Element one_line = text("alpha beta gamma delta").size(12.0f);
    Element narrow = container(text("alpha beta gamma delta").size(12.0f)).width(Length::fixed(40));
    Tree t1, t2;
    Node a = lay_out(one_line, {800, 600}, t1);
    Node b = lay_out(narrow, {800, 600}, t2);
    // A line is 1.3 times the font size, 15.6 here. More than twice that height means the narrow
    // text takes at least three lines.
    EXPECT_FLOAT_EQ(a.size.height, 12 * 1.3f);
    EXPECT_GT(b.children[0].size.height, a.size.height * 2);
    EXPECT_LE(b.children[0].size.width, 40);
}

TEST(Layout, SpreadWrapPutsTheLastChildOfALineAtItsEnd) {
    struct Case {
        float width;
        Rect second;
    };
    // A 60 and a 40 wide child, 8 apart: side by side at the ends of a wide
    // line, each on a line of its own at its start when they do not fit.
    for (const Case& c : {Case{200, {160, 0, 40, 20}}, Case{108, {68, 0, 40, 20}}, Case{100, {0, 24, 40, 20}}}) {
        Element e = wrap(Space(Length::fixed(60), Length::fixed(20)), Space(Length::fixed(40), Length::fixed(20)))
                        .spacing(8)
                        .spread(true);
        Tree tree;
        Node n = lay_out(e, {c.width, 300}, tree);
        EXPECT_EQ(child_bounds(n, 0), (Rect{0, 0, 60, 20})) << c.width;
        // At 200 the second child starts at 200 - 40 = 160. 108 is the exact fit, 60 + 8 + 40, and
        // still one line. At 100 it drops to y = 24, only 4 below the first line, so spacing(8)
        // does not set the distance between lines.
        EXPECT_EQ(child_bounds(n, 1), c.second) << c.width;
    }
}

TEST(Layout, PaddingShrinksWhenSpaceIsShort) {
    Element e = container(Space(Length::fixed(90), Length::fixed(10))).padding(Padding(0, 10)).width(Length::fixed(100));
    Tree tree;
    Node n = lay_out(e, {800, 600}, tree);
    EXPECT_EQ(n.size.width, 100);
    // The padding keeps its 10 on both sides and the child gives way: it asks for 90 but gets 100
    // - 20 = 80.
    EXPECT_EQ(n.children[0].position.x, 10);
    EXPECT_EQ(n.children[0].size.width, 80);
}

}  // namespace
