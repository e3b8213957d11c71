/*
 * Tests the pane grid on two levels. The PaneLayout tests call the state and its geometry
 * functions directly, while the PaneGrid tests build the widget in a Harness, play pointer input
 * against it and read messages, layout nodes or rendered pixels. Clicks, drags and resizes arrive
 * as messages; no test feeds these back into the state, so the panes stay where they were built
 * however far a divider or pane is dragged.
 */
#include "harness.hpp"

#include <mesk/ui/button.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/pane_grid.hpp>
#include <mesk/ui/space.hpp>
#include <mesk/ui/text.hpp>

#include <gtest/gtest.h>

using namespace mesk::ui;
using mesk::ui::test::Harness;

namespace {

using State = PaneGridState<std::string>;
using Config = State::Configuration;

// left | (top / bottom), the left pane 0.3 of the width.
State three_panes() {
    return State(Config::split(SplitAxis::Vertical, 0.3f, Config::pane("left"),
                               Config::split(SplitAxis::Horizontal, 0.5f, Config::pane("top"), Config::pane("bottom"))));
}

// Looks a pane up by its value, since the tests know names, not ids. Values must be distinct: the
// first match wins, and 0 comes back when there is none.
PaneId id_of(const State& s, const std::string& v) {
    for (const auto& [id, value] : s.panes())
        if (value == v) return id;
    return 0;
}

TEST(PaneLayout, SplitRuleRoundsAndLeavesTheGap) {
    // first = round(max(r S - 2, 0)), second = S - first - 4.
    EXPECT_EQ(split_extents(1001, 0.3f, 4), (std::pair<float, float>{298, 699}));
    // 10 x 0.1 - 2 is -1, held at 0, so the second pane gets 10 - 0 - 4 = 6.
    EXPECT_EQ(split_extents(10, 0.1f, 4), (std::pair<float, float>{0, 6}));
    EXPECT_EQ(split_extents(100, std::nanf(""), 4).first, 48);  // a non-finite ratio counts as 0.5
    EXPECT_EQ(split_extents(100, 5.0f, 4).first, 97);           // clamped to 0.99

    State s = three_panes();
    auto r = s.layout().regions({1001, 600}, 4);
    // The outer split gives left 298, and the rest starts at 298 + 4 = 302. The inner split works
    // on the height: 600 x 0.5 - 2 = 298, then the gap, so bottom starts at 302 too.
    EXPECT_EQ(r.at(id_of(s, "left")), (Rect{0, 0, 298, 600}));
    EXPECT_EQ(r.at(id_of(s, "top")), (Rect{302, 0, 699, 298}));
    EXPECT_EQ(r.at(id_of(s, "bottom")), (Rect{302, 302, 699, 298}));
}

TEST(PaneLayout, OperationsKeepIdsAndShape) {
    State s(std::string("a"));
    PaneId a = s.panes().begin()->first;
    auto b = s.split(a, SplitAxis::Vertical, "b");
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, a + 1);  // the new pane takes the next id, the split the one after
    // The counter holds the last id given out. Panes and splits draw from the same sequence, so
    // their ids do not collide.
    EXPECT_EQ(s.layout().counter(), a + 2);
    auto c = s.split(*b, SplitAxis::Horizontal, "c");
    EXPECT_EQ(s.layout().panes(), (std::vector<PaneId>{a, *b, *c}));

    // Moving a to the bottom region of c: a gets a new id below c.
    auto moved = s.drop(a, PaneTarget{PaneTarget::OnPane{*c, Region::Bottom}});
    ASSERT_TRUE(moved);
    // The pane comes back under a new id, so callers must go on with the returned one; its value
    // moves along.
    EXPECT_GT(*moved, *c);
    EXPECT_EQ(*s.get(*moved), "a");
    EXPECT_EQ(s.layout().panes(), (std::vector<PaneId>{*b, *c, *moved}));

    // The centre region swaps places, ids stay.
    EXPECT_EQ(s.drop(*b, PaneTarget{PaneTarget::OnPane{*moved, Region::Center}}), *b);
    EXPECT_EQ(s.layout().panes(), (std::vector<PaneId>{*moved, *c, *b}));

    // A grid edge wraps the whole tree: Left puts the pane first of a vertical root split.
    auto left = s.drop(*c, PaneTarget{PaneTarget::OnEdge{Edge::Left}});
    ASSERT_TRUE(left);
    EXPECT_TRUE(s.layout().root().is_split);
    EXPECT_EQ(s.layout().root().axis, SplitAxis::Vertical);
    EXPECT_EQ(s.layout().panes().front(), *left);

    s.maximize(*b);
    EXPECT_TRUE(s.close(*b));
    EXPECT_FALSE(s.maximized());  // closing the maximised pane clears it
    EXPECT_FALSE(s.drop(9999, PaneTarget{PaneTarget::OnEdge{Edge::Top}}));
    while (s.panes().size() > 1) s.close(s.panes().begin()->first);
    EXPECT_FALSE(s.close(s.panes().begin()->first));  // never the last pane
}

TEST(PaneLayout, FindSplitAndRestoreACopiedState) {
    State s = three_panes();
    const PaneNode& root = s.layout().root();
    const PaneNode* found = s.layout().find_split(root.split);
    ASSERT_EQ(found, &root);
    EXPECT_EQ(found->axis, SplitAxis::Vertical);
    const PaneNode* inner = s.layout().find_split(root.second->split);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->axis, SplitAxis::Horizontal);
    EXPECT_EQ(inner->first->pane, id_of(s, "top"));
    EXPECT_EQ(s.layout().find_split(id_of(s, "top")), nullptr);  // a pane id is no split
    EXPECT_EQ(s.layout().find_split(999), nullptr);

    // A copy is a snapshot: changes to the state leave it untouched, and
    // assigning it back restores tree, values, counter and regions.
    const State snapshot = s;
    // Only the id is kept for later: the drop below changes the tree, and the pointer inner cannot
    // be relied on after that.
    const SplitId inner_split = inner->split;
    const auto regions = s.layout().regions({800, 600}, 4);
    ASSERT_TRUE(s.drop(id_of(s, "left"), PaneTarget{PaneTarget::OnEdge{Edge::Bottom}}));
    // The split of top and bottom keeps its id while left moves away from beside it, so the old id
    // still resizes it.
    EXPECT_TRUE(s.resize(inner_split, 0.8f));
    EXPECT_NE(s.layout().regions({800, 600}, 4), regions);
    s = snapshot;
    EXPECT_EQ(s.layout().regions({800, 600}, 4), regions);
    EXPECT_EQ(s.panes(), snapshot.panes());
    EXPECT_EQ(s.layout().counter(), snapshot.layout().counter());
}

TEST(PaneLayout, DropTargetsByEdgeBandAndThirds) {
    std::map<PaneId, Rect> regions{{1, {0, 0, 300, 500}}, {2, {304, 0, 196, 500}}};
    Rect grid{0, 0, 500, 500};  // edge band 20
    struct Case {
        Point p;
        bool edge;
        int which;  // Edge or Region
        PaneId pane;
    };
    // Points in the band along the grid's border pick an edge, whatever pane lies there. Elsewhere
    // the pane's thirds decide: in pane 1, x below 100 is Left and above 200 is Right, while in
    // the middle column y below 167 is Top and above 333 is Bottom. The pane of 0 in the edge rows
    // is a filler that is not compared.
    const Case cases[] = {
        {{10, 250}, true, static_cast<int>(Edge::Left), 0},
        {{490, 250}, true, static_cast<int>(Edge::Right), 0},
        {{150, 10}, true, static_cast<int>(Edge::Top), 0},
        {{150, 495}, true, static_cast<int>(Edge::Bottom), 0},
        {{50, 250}, false, static_cast<int>(Region::Left), 1},
        {{250, 250}, false, static_cast<int>(Region::Right), 1},
        {{150, 100}, false, static_cast<int>(Region::Top), 1},
        {{150, 400}, false, static_cast<int>(Region::Bottom), 1},
        {{150, 250}, false, static_cast<int>(Region::Center), 1},
        {{400, 250}, false, static_cast<int>(Region::Center), 2},
    };
    for (const auto& c : cases) {
        auto t = pane_drop_target(regions, grid, c.p);
        ASSERT_TRUE(t) << c.p.x << "," << c.p.y;
        if (c.edge) {
            ASSERT_TRUE(std::holds_alternative<PaneTarget::OnEdge>(t->where));
            EXPECT_EQ(static_cast<int>(std::get<PaneTarget::OnEdge>(t->where).edge), c.which);
        } else {
            ASSERT_TRUE(std::holds_alternative<PaneTarget::OnPane>(t->where));
            auto on = std::get<PaneTarget::OnPane>(t->where);
            EXPECT_EQ(on.pane, c.pane);
            EXPECT_EQ(static_cast<int>(on.region), c.which);
        }
    }
    // The target rectangle is half of the pane or grid, though the hit test works in thirds: pane
    // 1's right half starts at 150, the grid's bottom half at 250.
    EXPECT_EQ(pane_target_rect(regions, grid, PaneTarget{PaneTarget::OnPane{1, Region::Right}}), (Rect{150, 0, 150, 500}));
    EXPECT_EQ(pane_target_rect(regions, grid, PaneTarget{PaneTarget::OnEdge{Edge::Bottom}}), (Rect{0, 250, 500, 250}));
}

// Each callback has a message type of its own, so that take() can tell them apart.
struct Clicked { PaneId pane; };
struct Dragged { PaneDragEvent event; };
struct Resized { PaneResizeEvent event; };
struct Close { PaneId pane; };

Element grid_view(const State& s, float title_width = 60) {
    return pane_grid(s, [title_width](PaneId id, const std::string& v, bool) {
               PaneContent c;
               c.body = text(v);
               PaneTitleBar tb;
               tb.content = Space(Length::fixed(title_width), Length::fixed(20));
               tb.controls = row(button(text("min")).on_press(Close{id}).width(Length::fixed(28)),
                                 button(text("x")).on_press(Close{id}).width(Length::fixed(28)));
               // Stands in for the full controls, 28 + 28 = 56 wide, where these do not fit beside
               // the title.
               tb.compact_controls = button(text("x")).on_press(Close{id}).width(Length::fixed(24));
               c.title_bar = std::move(tb);
               return c;
           })
        .spacing(4)
        .on_click([](PaneId p) { return Clicked{p}; })
        .on_drag([](PaneDragEvent e) { return Dragged{e}; })
        .on_resize(4, [](PaneResizeEvent e) { return Resized{e}; });
}

TEST(PaneGrid, DividerGrabBandAndResizeRatio) {
    State s = three_panes();
    Harness h({1001, 600});
    h.build(grid_view(s));
    // The vertical divider's middle line is at x = 298 + 2 = 300.
    h.move(303, 400);
    h.press();
    EXPECT_TRUE(h.take<Clicked>().empty());  // 3 px away: grabs the divider
    // The ratio is the pointer's place over the full width, 500.5 / 1001 = 0.5. The 3 px between
    // the press and the divider's middle are not carried along, or it would be 497.5 / 1001.
    h.move(500.5f, 400);
    auto r = h.take<Resized>();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FLOAT_EQ(r[0].event.ratio, 0.5f);
    h.release();

    // The Resized message was not applied to s, so the divider is still at 300. This point lies in
    // the bottom pane, which starts at x = 302 and y = 302.
    h.move(305, 400);
    h.press();
    h.release();
    auto c = h.take<Clicked>();
    ASSERT_EQ(c.size(), 1u);  // 5 px away: a press on the pane
    EXPECT_EQ(c[0].pane, id_of(s, "bottom"));
}

TEST(PaneGrid, TitleBarDragPicksAndDropsOnARegion) {
    State s = three_panes();
    Harness h({1001, 600});
    h.build(grid_view(s));
    PaneId left = id_of(s, "left");
    h.move(20, 10);  // on the title, away from the controls
    h.press();
    h.move(25, 12);  // inside the dead band: no drag yet
    EXPECT_TRUE(h.take<Dragged>().empty());
    h.move(700, 50);
    // Picked is sent once a move leaves the dead band, not on the press. Taking it here empties
    // the list, so the next take sees only what comes after.
    auto picked = h.take<Dragged>();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].event.kind, PaneDragEvent::Kind::Picked);
    EXPECT_EQ(picked[0].event.pane, left);
    h.release();
    auto dropped = h.take<Dragged>();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].event.kind, PaneDragEvent::Kind::Dropped);
    // The release at (700, 50) is in the top pane, which starts at x = 302 and is 699 x 298. There
    // x is in the middle third, 535 to 768, and y in the upper third, below 99.
    auto on = std::get<PaneTarget::OnPane>(dropped[0].event.target->where);
    EXPECT_EQ(on.pane, id_of(s, "top"));
    EXPECT_EQ(on.region, Region::Top);

    // A press on a title control does not pick the pane up.
    float x_button = 298 - 14;
    // The controls sit at the right end of the 298 wide pane, so 298 - 14 is the middle of the
    // last 28 wide button.
    h.move(x_button, 10);
    h.press();
    h.move(700, 300);
    h.release();
    EXPECT_TRUE(h.take<Dragged>().empty());
}

TEST(PaneGrid, MaximisedPaneFillsTheGridAndCannotBeDragged) {
    State s = three_panes();
    PaneId top = id_of(s, "top");
    s.maximize(top);
    Harness h({800, 600});
    h.build(grid_view(s));
    auto* grid = h.ui.root().as<PaneGrid>();
    ASSERT_EQ(grid->shown_panes(), (std::vector<PaneId>{top}));
    EXPECT_EQ(h.ui.layout().children[0].bounds(), (Rect{0, 0, 800, 600}));
    // On a title bar that is not maximised, this press and move would pick the pane up.
    h.move(20, 10);
    h.press();
    h.move(400, 300);
    h.release();
    EXPECT_TRUE(h.take<Dragged>().empty());
}

TEST(PaneGrid, NarrowPaneShowsCompactControls) {
    State s = three_panes();
    Harness h({400, 300});
    // 400 x 0.3 - 2 = 118. The default title of 60 would come to 116 with the full controls, less
    // than that, so the test asks for 70.
    h.build(grid_view(s, 70));
    // Left pane 118 wide: title 70 + full controls 56 > 118, so the 24 px close button.
    const Node& left_title = h.ui.layout().children[0].children[0];
    EXPECT_EQ(left_title.children[1].size.width, 24);
    // The wide right panes keep the full controls.
    const Node& top_title = h.ui.layout().children[1].children[0];
    EXPECT_EQ(top_title.children[1].size.width, 56);
}

TEST(PaneGrid, DividerAndDropRegionAreDrawnWithTheGridStyle) {
    State s(Config::split(SplitAxis::Vertical, 0.5f, Config::pane("a"), Config::pane("b")));
    PaneGridStyle style;
    style.hovered_split = Color::rgb(1, 0, 0);
    style.picked_split = Color::rgb(0, 1, 0);
    style.hovered_region_background = Color::rgb(0, 0, 1);
    auto view = [&] {
        return pane_grid(s, [](PaneId, const std::string& v, bool) {
                   PaneContent c;
                   c.body = Space(Length::fill(), Length::fill());
                   PaneTitleBar tb;
                   tb.content = text(v);
                   c.title_bar = std::move(tb);
                   return c;
               })
            .spacing(4)
            .on_drag([](PaneDragEvent e) { return Dragged{e}; })
            .on_resize(4, [](PaneResizeEvent e) { return Resized{e}; })
            .style([style] { return style; });
    };
    Harness h({404, 200});
    h.build(view());
    // Each call renders the interface afresh at scale 1 on black, so layout units are pixels and
    // black means that nothing was drawn there.
    auto px = [&](int x, int y) { return render_to_image(h.ui, 1, h.cursor, Color::Black).at(x, y); };
    using Px = std::array<std::uint8_t, 4>;
    // Divider middle line at x = 200 + 2; hovered: 1 px wide.
    h.move(203, 100);
    EXPECT_EQ(px(202, 150), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(200, 150), (Px{0, 0, 0, 255}));
    EXPECT_EQ(px(204, 150), (Px{0, 0, 0, 255}));
    h.press();
    EXPECT_EQ(px(201, 150), (Px{0, 255, 0, 255}));  // dragged: 2 px wide
    EXPECT_EQ(px(202, 150), (Px{0, 255, 0, 255}));
    h.release();
    // The grid's own pane drag highlights the target region: right half of pane b.
    h.move(20, 5);
    h.press();
    h.move(380, 100);
    // Pane b spans 204 to 404. The pointer at x = 380 is in its right third, beyond 337, and the
    // highlight covers its right half from 304, so 350 is blue and 250 is not.
    EXPECT_EQ(px(350, 100), (Px{0, 0, 255, 255}));
    EXPECT_EQ(px(250, 100), (Px{0, 0, 0, 255}));
    h.release();
    EXPECT_EQ(px(350, 100), (Px{0, 0, 0, 255}));
}

}  // namespace
