/*
 * Drives the canvas widget with synthetic mouse, wheel and touch events and checks the message,
 * the capture status and the state that come back. The widget holds what the application last
 * stored, such as zoom and pan, while ShaderCanvasState carries a gesture from one update to the
 * next. Each gesture therefore has to pass the same state object through press, move and release.
 * Positions are window coordinates, which the widget turns into canvas pixels using the bounds,
 * zoom and pan.
 */
#include <mesk/ordra_canvas_core/shader_canvas.hpp>

#include <gtest/gtest.h>

#include <thread>

using namespace mesk::ordra_canvas_core;
namespace ui = mesk::ui;
using namespace std::chrono_literals;

namespace {

const ui::Rect kBounds{0, 0, 400, 300};

// At zoom 1 the 100 x 50 canvas is centred in the 400 x 300 bounds, so its corner lies at ((400 -
// 100) / 2, (300 - 50) / 2) = (150, 125). The positions in the tests below are worked out from
// that corner.
ShaderCanvas canvas(float zoom = 1) {
    ShaderCanvas c;
    c.canvas_w = 100;
    c.canvas_h = 50;
    c.zoom = zoom;
    c.composite_pixels = std::make_shared<SharedCompositePixels>();
    return c;
}

ui::Event move(float x, float y) { return ui::mouse::Event(ui::mouse::CursorMoved{{x, y}}); }
ui::Event press(ui::MouseButton b) { return ui::mouse::Event(ui::mouse::ButtonPressed{b}); }
ui::Event release(ui::MouseButton b) { return ui::mouse::Event(ui::mouse::ButtonReleased{b}); }
ui::Event wheel(float dy, ui::mouse::WheelScrolled::Unit unit = ui::mouse::WheelScrolled::Unit::Lines) {
    return ui::mouse::Event(ui::mouse::WheelScrolled{unit, {0, dy}});
}

// A copy: the message an update returns is a temporary, gone after the call's
// full expression.
template <class T>
std::optional<T> as(const std::optional<ShaderCanvasMessage>& m) {
    // Gives nothing both when there is no message and when the message is of another kind, so a
    // failed check on the result covers either case.
    if (const T* p = m ? std::get_if<T>(&*m) : nullptr) return *p;
    return std::nullopt;
}

TEST(ShaderCanvasProgram, WheelZoomStepsAndClamps) {
    struct Case {
        float zoom, dy;
        float expected;
    };
    // Only the sign of the scroll counts: 3 lines and 0.2 lines both zoom by 1.1. The last two
    // cases hit the limits, as 63 * 1.1 = 69.3 is cut to 64 and 0.0105 / 1.1 = 0.0095 is raised to
    // 0.01.
    for (Case c : {Case{1, 3, 1.1f}, Case{1, 0.2f, 1.1f}, Case{1, -1, 1 / 1.1f}, Case{63, 1, 64}, Case{0.0105f, -1, 0.01f}}) {
        ShaderCanvasState s;
        auto [status, msg] = canvas(c.zoom).update(s, wheel(c.dy), kBounds, ui::Cursor::at({200, 150}));
        EXPECT_EQ(status, ui::Status::Captured);
        auto v = as<canvas_message::ViewChanged>(msg);
        ASSERT_TRUE(v);
        EXPECT_FLOAT_EQ(v->zoom, c.expected);
    }
    ShaderCanvasState s;
    // A scroll of zero has no direction, so it must give no message rather than a zoom step.
    EXPECT_FALSE(canvas().update(s, wheel(0, ui::mouse::WheelScrolled::Unit::Pixels), kBounds, ui::Cursor::at({200, 150})).second);
    EXPECT_TRUE(canvas().update(s, wheel(1, ui::mouse::WheelScrolled::Unit::Pixels), kBounds, ui::Cursor::at({200, 150})).second);
    // Under the tool overlay the pointer levitates: the overlay zooms, not this layer.
    EXPECT_FALSE(canvas().update(s, wheel(1), kBounds, ui::Cursor::at({200, 150}).levitate()).second);
}

TEST(ShaderCanvasProgram, WheelZoomKeepsThePointUnderTheCursor) {
    ShaderCanvasState s;
    ShaderCanvas c = canvas(2);
    const ui::Point cursor{180, 140};
    // At zoom 2 the canvas is drawn 200 x 100 from (100, 100), so the cursor is over canvas point
    // (40, 20). At 2.2 the centred corner would move to (90, 95); a pan of (2, 1) puts it at (92,
    // 96), and 92 + 40 * 2.2 = 180 is under the cursor again.
    Vec2 before = shader_canvas::screen_to_canvas({180, 140}, 400, 300, 100, 50, 2, {0, 0});
    auto v = as<canvas_message::ViewChanged>(c.update(s, wheel(1), kBounds, ui::Cursor::at(cursor)).second);
    ASSERT_TRUE(v);
    Vec2 after = shader_canvas::screen_to_canvas({180, 140}, 400, 300, 100, 50, v->zoom, {v->pan_x, v->pan_y});
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
}

TEST(ShaderCanvasProgram, PressDragReleaseInCanvasPixels) {
    ShaderCanvasState s;
    ShaderCanvas c = canvas();
    c.modifiers = 0x4;
    // Canvas drawn at (150, 125); a press beside it gives negative x.
    auto p = as<canvas_message::Pressed>(c.update(s, press(ui::MouseButton::Left), kBounds, ui::Cursor::at({140, 130})).second);
    ASSERT_TRUE(p);
    // Press positions are not clamped to the canvas: 140 - 150 = -10, so a stroke can start beside
    // it.
    EXPECT_FLOAT_EQ(p->x, -10);
    EXPECT_FLOAT_EQ(p->y, 5);
    EXPECT_EQ(p->modifiers, 0x4u);
    auto d = as<canvas_message::Dragged>(c.update(s, move(160, 135), kBounds, ui::Cursor::at({160, 135})).second);
    ASSERT_TRUE(d);
    EXPECT_FLOAT_EQ(d->x, 10);
    EXPECT_TRUE(as<canvas_message::Released>(c.update(s, release(ui::MouseButton::Left), kBounds, ui::Cursor::at({160, 135})).second));
    // A release with no press on the canvas still reports Released.
    ShaderCanvasState fresh;
    // The position is outside the bounds as well, so neither the cursor nor an earlier press may
    // be a condition for Released.
    EXPECT_TRUE(as<canvas_message::Released>(c.update(fresh, release(ui::MouseButton::Left), kBounds, ui::Cursor::at({900, 900})).second));
}

// A popup, a dialog or a button over the canvas holds the pointer: its press
// and right press do not reach the canvas below.
TEST(ShaderCanvasProgram, PressesUnderALayerThatHoldsThePointerAreIgnored) {
    ShaderCanvas c = canvas();
    for (ui::MouseButton b : {ui::MouseButton::Left, ui::MouseButton::Right}) {
        ShaderCanvasState s;
        EXPECT_FALSE(c.update(s, press(b), kBounds, ui::Cursor::at({200, 150}).levitate()).second);
        EXPECT_FALSE(s.drawing);
        // The same state takes the press once the pointer is free, which shows that the refused
        // press left nothing behind to block it.
        EXPECT_TRUE(c.update(s, press(b), kBounds, ui::Cursor::at({200, 150})).second);
    }
}

TEST(ShaderCanvasProgram, MiddleDragPansLocallyAndReportsTheView) {
    ShaderCanvasState s;
    ShaderCanvas c = canvas();
    // A middle press outside the widget still starts the pan.
    auto [status, msg] = c.update(s, press(ui::MouseButton::Middle), kBounds, ui::Cursor::at({500, 400}));
    EXPECT_EQ(status, ui::Status::Captured);
    EXPECT_FALSE(msg);
    auto v = as<canvas_message::ViewChanged>(c.update(s, move(510, 395), kBounds, ui::Cursor::at({510, 395})).second);
    ASSERT_TRUE(v);
    // The pan follows the pointer in screen pixels, from (500, 400) to (510, 395), on top of the
    // stored pan of (0, 0).
    EXPECT_FLOAT_EQ(v->pan_x, 10);
    EXPECT_FLOAT_EQ(v->pan_y, -5);
    EXPECT_EQ(c.frame(s, kBounds).pan_offset, (Vec2{10, -5}));  // shown before the app stores it
    c.update(s, release(ui::MouseButton::Middle), kBounds, ui::Cursor::at({510, 395}));
    EXPECT_FALSE(s.panning);
    // With the pan over, the frame goes back to the widget's own pan. That is still (0, 0) here
    // because the test does not store the reported view, as an application has to do to keep it.
    EXPECT_EQ(c.frame(s, kBounds).pan_offset, (Vec2{0, 0}));
}

TEST(ShaderCanvasProgram, SpaceTurnsALeftDragIntoAPan) {
    ShaderCanvasState s;
    ShaderCanvas c = canvas();
    c.space_held = true;
    // Without space this press would give a message; here it starts a pan and stays silent, so no
    // stroke begins.
    EXPECT_FALSE(c.update(s, press(ui::MouseButton::Left), kBounds, ui::Cursor::at({200, 150})).second);
    EXPECT_TRUE(as<canvas_message::ViewChanged>(c.update(s, move(220, 150), kBounds, ui::Cursor::at({220, 150})).second));
    auto [status, msg] = c.update(s, release(ui::MouseButton::Left), kBounds, ui::Cursor::at({220, 150}));
    EXPECT_EQ(status, ui::Status::Captured);
    // A Released here would have no matching Pressed, since the press went to the pan.
    EXPECT_FALSE(msg);  // ends the pan, no Released
}

TEST(ShaderCanvasProgram, HoverReportsAreThrottled) {
    ShaderCanvasState s;
    ShaderCanvas c = canvas();
    auto h = as<canvas_message::Hovered>(c.update(s, move(155.5f, 126), kBounds, ui::Cursor::at({155.5f, 126})).second);
    ASSERT_TRUE(h);
    // Hover pixels are rounded down: 155.5 - 150 = 5.5 gives 5, and 126 - 125 gives 1. The first
    // hover of a fresh state is reported at once.
    EXPECT_EQ(h->x, 5u);
    EXPECT_EQ(h->y, 1u);
    // Same pixel: nothing; another pixel within 500 ms: nothing either.
    EXPECT_FALSE(c.update(s, move(155.9f, 126), kBounds, ui::Cursor::at({155.9f, 126})).second);
    s.last_hover_at = std::chrono::steady_clock::now();  // however long the machine took to get here
    EXPECT_FALSE(c.update(s, move(160, 126), kBounds, ui::Cursor::at({160, 126})).second);
    // Moving the stored time back 600 ms gets past the limit without sleeping. The next position
    // is also a new pixel, 161 - 150 = 11, and both conditions are needed for a report.
    s.last_hover_at = std::chrono::steady_clock::now() - 600ms;
    h = as<canvas_message::Hovered>(c.update(s, move(161, 127), kBounds, ui::Cursor::at({161, 127})).second);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->x, 11u);
    EXPECT_EQ(c.mouse_interaction(s, kBounds, ui::Cursor::at({161, 127})), ui::Interaction::Crosshair);
    // Left of the canvas a hover clamps to pixel 0.
    s.last_hover_at = std::chrono::steady_clock::now() - 600ms;
    h = as<canvas_message::Hovered>(c.update(s, move(10, 10), kBounds, ui::Cursor::at({10, 10})).second);
    ASSERT_TRUE(h);
    // Hover coordinates are unsigned, so 10 - 150 = -140 has to be clamped, unlike a press, which
    // keeps its negative value.
    EXPECT_EQ(h->x, 0u);
}

TEST(ShaderCanvasProgram, OnlyTheFirstFingerDraws) {
    ShaderCanvasState s;
    ShaderCanvas c = canvas();
    auto touch = [](auto e) { return ui::Event(ui::touch::Event(e)); };
    // The cursor is left empty for touches, so the position has to come from the finger event
    // itself.
    EXPECT_TRUE(as<canvas_message::Pressed>(c.update(s, touch(ui::touch::FingerPressed{1, {200, 150}}), kBounds, ui::Cursor()).second));
    EXPECT_FALSE(c.update(s, touch(ui::touch::FingerPressed{2, {210, 150}}), kBounds, ui::Cursor()).second);
    // Lifting the second finger must not end the first one's stroke, so the next move of finger 1
    // still gives Dragged.
    EXPECT_FALSE(c.update(s, touch(ui::touch::FingerLifted{2, {210, 150}}), kBounds, ui::Cursor()).second);
    EXPECT_TRUE(as<canvas_message::Dragged>(c.update(s, touch(ui::touch::FingerMoved{1, {205, 150}}), kBounds, ui::Cursor()).second));
    EXPECT_TRUE(as<canvas_message::Released>(c.update(s, touch(ui::touch::FingerLifted{1, {205, 150}}), kBounds, ui::Cursor()).second));
    EXPECT_FALSE(s.touch_active);
}

}  // namespace
