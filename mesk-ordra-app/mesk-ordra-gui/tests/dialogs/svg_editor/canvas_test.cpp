// The node editor canvas on synthetic events: the fit, the hit tests and the
// messages of presses, drags, releases, panning and the wheel.
#include "messages/svg_editor.hpp"
#include "dialogs/svg_editor/canvas.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::panels::svg_editor;
namespace ui = mesk::ui;

namespace {

// A 100 x 100 view box in a 248 x 148 canvas at (10, 20): scale 1, offset (74, 24).
SvgEditorCanvas square_canvas() {
    // The margins are 24 px a side, so the height leaves 148 - 48 = 100 px for 100 units and the
    // width 200 px; the smaller ratio gives scale 1. The width left over is shared: (248 - 100) /
    // 2 = 74.
    SvgEditorCanvas c;
    c.paths = {{{10, 10}, {90, 10}, {90, 90}, {10, 90}}};
    c.view_box = {0, 0, 100, 100};
    return c;
}
const ui::Rect kBounds{10, 20, 248, 148};
const ui::Size kSize{248, 148};

// Tests give positions relative to the canvas; cursors and move events carry window positions, so
// the origin (10, 20) is added here and in moved.
ui::Cursor at(float x, float y) { return ui::Cursor::at({kBounds.x + x, kBounds.y + y}); }

ui::Event press(ui::MouseButton b = ui::MouseButton::Left) { return ui::mouse::Event(ui::mouse::ButtonPressed{b}); }
ui::Event release(ui::MouseButton b = ui::MouseButton::Left) { return ui::mouse::Event(ui::mouse::ButtonReleased{b}); }
ui::Event moved(float x, float y) {
    return ui::mouse::Event(ui::mouse::CursorMoved{{kBounds.x + x, kBounds.y + y}});
}
ui::Event wheel(float dy, ui::mouse::WheelScrolled::Unit unit = ui::mouse::WheelScrolled::Unit::Lines) {
    return ui::mouse::Event(ui::mouse::WheelScrolled{unit, {0, dy}});
}

TEST(SvgEditorCanvas, FitLeavesMarginsAndFollowsZoomAndPan) {
    SvgEditorCanvas c = square_canvas();
    Fit f = c.fit(kSize);
    EXPECT_FLOAT_EQ(f.scale, 1.0f);
    EXPECT_FLOAT_EQ(f.offset.x, 74.0f);
    EXPECT_FLOAT_EQ(f.offset.y, 24.0f);
    const ui::Point corner = f.to_screen(100, 100);
    EXPECT_FLOAT_EQ(corner.y, 148.0f - 24.0f);  // 24 px below at zoom 1
    // The way back must undo the scale and the offset, since drags turn screen positions into SVG
    // ones.
    const ui::Point back = f.to_svg(f.to_screen(12.5f, 80));
    EXPECT_FLOAT_EQ(back.x, 12.5f);
    EXPECT_FLOAT_EQ(back.y, 80.0f);

    c.zoom = 2.0f;
    c.pan = {5, -3};
    f = c.fit(kSize);
    EXPECT_FLOAT_EQ(f.scale, 2.0f);
    // At zoom 2 the drawing is 200 px wide and high. It stays centred, then the pan is added in
    // screen pixels, not scaled: 24 + 5 = 29 across and -26 - 3 = -29 down.
    EXPECT_FLOAT_EQ(f.offset.x, (248.0f - 200.0f) / 2 + 5);
    EXPECT_FLOAT_EQ(f.offset.y, (148.0f - 200.0f) / 2 - 3);

    // A side under one unit counts as one for the fit.
    SvgEditorCanvas small;
    small.view_box = {0, 0, 0.5f, 1};
    EXPECT_FLOAT_EQ(small.fit({148, 148}).scale, 100.0f);
}

TEST(SvgEditorCanvas, HitTests) {
    SvgEditorCanvas c = square_canvas();
    // Node (10, 10) sits at (84, 34); the top edge's handle at (124, 34).
    EXPECT_EQ(c.node_at(kSize, {84 + 6, 34 + 8}), (std::pair<std::size_t, std::size_t>{0, 0}));  // 10 px
    // An offset of (6, 8) is exactly 10 px away and still hits; (6, 8.1) is about 10.08 px away
    // and misses.
    EXPECT_FALSE(c.node_at(kSize, {84 + 6, 34 + 8.1f}));
    // The handle sits at the middle of edge 0, from (10, 10) to (90, 10): (50, 10) in the SVG,
    // (124, 34) on screen. Its reach is a little shorter than a node's: 9 px hits, 9.5 px does
    // not.
    EXPECT_EQ(c.edge_handle_at(kSize, {124, 34 + 9}), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_FALSE(c.edge_handle_at(kSize, {124, 34 + 9.5f}));
    // Two nodes on one spot: the lower path wins, then the lower node.
    c.paths.push_back({{10, 10}, {50, 50}, {10, 10}});
    EXPECT_EQ(c.node_at(kSize, {84, 34}), (std::pair<std::size_t, std::size_t>{0, 0}));
    // Moves the first path's node to (74, 24) on screen, about 14 px off and out of reach. Nodes 0
    // and 2 of the second path remain on the spot, and the lower one is given.
    c.paths[0][0] = {0, 0};
    EXPECT_EQ(c.node_at(kSize, {84, 34}), (std::pair<std::size_t, std::size_t>{1, 0}));
}

TEST(SvgEditorCanvas, PressesSelectInsertOrClear) {
    SvgEditorCanvas c = square_canvas();
    SvgEditorCanvasState s;
    // A node beats an edge handle that is as near.
    SvgEditorCanvas tight;
    tight.view_box = {0, 0, 100, 100};
    tight.paths = {{{10, 10}, {12, 10}, {12, 12}}};
    // The first edge is only 2 units long, so its handle at (85, 34) lies 1 px from the node at
    // (84, 34) and both are within reach of the press.
    auto [st0, m0] = tight.update(s, press(), kBounds, at(84, 34));
    ASSERT_TRUE(m0);
    EXPECT_TRUE(m0->as<msg::SvgEditorSelectNode>());
    // Selecting a node also starts a drag; the state is reset so that the check for no drag below
    // speaks of the insertion alone.
    s = {};

    auto [st1, m1] = c.update(s, press(), kBounds, at(124, 34));
    EXPECT_EQ(st1, ui::Status::Captured);
    ASSERT_TRUE(m1 && m1->as<msg::SvgEditorInsertMidpoint>());
    // The message names the node the edge starts from, so the new node belongs after it.
    EXPECT_EQ(m1->as<msg::SvgEditorInsertMidpoint>()->node, 0u);
    EXPECT_FALSE(s.drag);  // an insertion starts no drag

    // 9.5 px from a midpoint and far from nodes: clears the selection.
    auto [st2, m2] = c.update(s, press(), kBounds, at(124, 34 + 9.5f));
    ASSERT_TRUE(m2 && m2->as<msg::SvgEditorDeselectNode>());

    // Outside the canvas: nothing.
    auto [st3, m3] = c.update(s, press(), kBounds, ui::Cursor::at({0, 0}));
    EXPECT_EQ(st3, ui::Status::Ignored);
    EXPECT_FALSE(m3);
}

TEST(SvgEditorCanvas, DragSendsSvgPositionsAndEndsOnAnyRelease) {
    SvgEditorCanvas c = square_canvas();
    SvgEditorCanvasState s;
    auto [st, m] = c.update(s, press(), kBounds, at(174, 114));  // node (90, 90)
    ASSERT_TRUE(m);
    const auto* sel = m->as<msg::SvgEditorSelectNode>();
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->node, 2u);
    // The message carries SVG units: (100 - 74) / 1 = 26 and (50 - 24) / 1 = 26.
    auto [st1, m1] = c.update(s, moved(100, 50), kBounds, at(100, 50));
    ASSERT_TRUE(m1);
    const auto* move = m1->as<msg::SvgEditorMoveNode>();
    ASSERT_TRUE(move);
    EXPECT_EQ(move->node, 2u);
    EXPECT_FLOAT_EQ(move->x, 26.0f);
    EXPECT_FLOAT_EQ(move->y, 26.0f);
    // Outside the canvas the drag sends nothing; a release there still ends it.
    auto [st2, m2] = c.update(s, moved(-5, 50), kBounds, ui::Cursor::at({kBounds.x - 5, kBounds.y + 50}));
    EXPECT_FALSE(m2);
    // If a release outside were ignored, the node would stick to the pointer when it came back;
    // the move after this one checks that nothing is sent.
    auto [st3, m3] = c.update(s, release(), kBounds, ui::Cursor::at({0, 0}));
    ASSERT_TRUE(m3 && m3->as<msg::SvgEditorDragEnd>());
    EXPECT_FALSE(s.drag);
    auto [st4, m4] = c.update(s, moved(100, 50), kBounds, at(100, 50));
    EXPECT_FALSE(m4);
}

TEST(SvgEditorCanvas, MiddleButtonPansAndWheelZooms) {
    SvgEditorCanvas c = square_canvas();
    SvgEditorCanvasState s;
    // Pressed outside: the first move inside pans by nothing.
    auto [st0, m0] = c.update(s, press(ui::MouseButton::Middle), kBounds, ui::Cursor::at({0, 0}));
    EXPECT_EQ(st0, ui::Status::Captured);
    EXPECT_TRUE(s.panning);
    // There is no earlier position inside the canvas to measure from, so this move only sets the
    // starting point; otherwise the view would jump.
    auto [st1, m1] = c.update(s, moved(40, 40), kBounds, at(40, 40));
    ASSERT_TRUE(m1 && m1->as<msg::SvgEditorPan>());
    EXPECT_EQ(m1->as<msg::SvgEditorPan>()->dx, 0.0f);
    // Each pan holds the step since the last move, not since the press: 43 - 40 = 3 and 36 - 40 =
    // -4.
    auto [st2, m2] = c.update(s, moved(43, 36), kBounds, at(43, 36));
    ASSERT_TRUE(m2 && m2->as<msg::SvgEditorPan>());
    EXPECT_EQ(m2->as<msg::SvgEditorPan>()->dx, 3.0f);
    EXPECT_EQ(m2->as<msg::SvgEditorPan>()->dy, -4.0f);
    EXPECT_EQ(c.mouse_interaction(s, kBounds, at(43, 36)), ui::Interaction::Grabbing);
    c.update(s, release(ui::MouseButton::Middle), kBounds, at(43, 36));
    EXPECT_FALSE(s.panning);

    struct Case {
        float dy;
        ui::mouse::WheelScrolled::Unit unit;
        std::optional<float> factor;
    };
    using U = ui::mouse::WheelScrolled::Unit;
    // One line up zooms by 1.1 and one line down by 1 / 1.1, so the two cancel out. Thirty pixels
    // down count the same as one line down. A wheel event without vertical movement sends nothing
    // and is left uncaptured.
    for (const Case w : {Case{1, U::Lines, 1.1f}, {-1, U::Lines, 0.9090909f}, {-30, U::Pixels, 0.9090909f},
                         {0, U::Lines, std::nullopt}}) {
        auto [status, m] = c.update(s, wheel(w.dy, w.unit), kBounds, at(40, 40));
        EXPECT_EQ(m.has_value(), w.factor.has_value()) << w.dy;
        EXPECT_EQ(status, w.factor ? ui::Status::Captured : ui::Status::Ignored);
        if (m && w.factor) EXPECT_EQ(m->as<msg::SvgEditorZoom>()->factor, *w.factor);
    }
    // Unlike a middle press, the wheel acts only with the pointer over the canvas.
    auto [st5, m5] = c.update(s, wheel(1), kBounds, ui::Cursor::at({0, 0}));
    EXPECT_FALSE(m5);
}

TEST(SvgEditorCanvas, Cursors) {
    const SvgEditorCanvas c = square_canvas();
    SvgEditorCanvasState s;
    EXPECT_EQ(c.mouse_interaction(s, kBounds, at(84, 34)), ui::Interaction::Grab);
    EXPECT_EQ(c.mouse_interaction(s, kBounds, at(124, 34)), ui::Interaction::Crosshair);
    // This point is (50, 56) in the SVG, more than 30 units from every node and edge midpoint.
    EXPECT_EQ(c.mouse_interaction(s, kBounds, at(124, 80)), ui::Interaction::Idle);
    s.drag = std::pair<std::size_t, std::size_t>{0, 0};
    // Same point as before: a running drag decides the cursor before any hit test does.
    EXPECT_EQ(c.mouse_interaction(s, kBounds, at(124, 80)), ui::Interaction::Grabbing);
}

}  // namespace
