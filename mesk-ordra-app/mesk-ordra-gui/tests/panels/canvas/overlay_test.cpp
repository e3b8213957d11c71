// The overlay program: where the canvas lies, the wheel zoom about the
// pointer, the hover hit tests and the cursor kinds.
#include "panels/canvas/overlay.hpp"
#include "messages/canvas_view.hpp"
#include "messages/painting.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::canvas;
namespace ui = mesk::ui;

namespace {

// Builds an overlay program with only the canvas size, zoom and pan set. With the default pan of
// (0, 0) the canvas lies centred in the widget, so a test can work out its origin from the two
// sizes.
CanvasProgram program(std::uint32_t w, std::uint32_t h, float zoom = 1, Point2 pan = {0, 0}) {
    CanvasProgram p;
    p.canvas_width = w;
    p.canvas_height = h;
    p.zoom = zoom;
    p.pan = pan;
    return p;
}

// A positive dy zooms in and a negative one zooms out. The unit matters only to the tests that
// imitate a touchpad.
ui::Event wheel(float dy, ui::mouse::WheelScrolled::Unit unit = ui::mouse::WheelScrolled::Unit::Lines) {
    return ui::mouse::Event(ui::mouse::WheelScrolled{unit, {0, dy}});
}

// The event carries its own position, separate from the ui::Cursor handed to update, so the tests
// pass the same point in both.
ui::Event moved(float x, float y) { return ui::mouse::Event(ui::mouse::CursorMoved{{x, y}}); }

// Its centre is (500, 350). A 200 x 100 canvas at zoom 1 starts at ((1000 - 200) / 2, (700 - 100)
// / 2) = (400, 300), the offset behind the widget coordinates used below.
const ui::Rect kView{0, 0, 1000, 700};

}  // namespace

// An 800 wide canvas must keep 800 / 4 = 200 px in view. Its left edge therefore stays between 200
// - 800 = -600 and 1000 - 200 = 800, however far the pan asks to go. For the 5000 wide canvas the
// same upper bound would be 1000 - 1250 = -250, which is raised to 0.
TEST(OverlayCanvasRect, CentresAndKeepsAQuarterInView) {
    struct Case {
        std::uint32_t w, h;
        Point2 pan;
        float vw, vh;
        std::array<float, 4> expected;
    } cases[] = {
        {800, 600, {0, 0}, 1000, 700, {100, 50, 800, 600}},
        {800, 600, {-5000, 0}, 1000, 700, {-600, 50, 800, 600}},
        {800, 600, {5000, 0}, 1000, 700, {800, 50, 800, 600}},
        // Wider than four views: the upper bound becomes 0.
        {5000, 100, {5000, 0}, 1000, 700, {0, 300, 5000, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(program(c.w, c.h, 1, c.pan).canvas_rect(c.vw, c.vh), c.expected);
}

// One step multiplies or divides the zoom by 1.1: 40 becomes 44, and 1 becomes 1 / 1.1 = 0.909.
// The result is held between 0.01 and 64, so 60 gives 64 instead of 66, and 0.01 cannot shrink
// further.
TEST(OverlayWheelZoom, StepsClampAndTouchpadPixels) {
    struct Case {
        float zoom, dy;
        ui::mouse::WheelScrolled::Unit unit;
        float expected;
    } cases[] = {
        {40, 1, ui::mouse::WheelScrolled::Unit::Lines, 44},
        {60, 1, ui::mouse::WheelScrolled::Unit::Lines, 64},
        {0.01f, -1, ui::mouse::WheelScrolled::Unit::Lines, 0.01f},
        {1, -1, ui::mouse::WheelScrolled::Unit::Lines, 0.9090909f},
        {1, 25, ui::mouse::WheelScrolled::Unit::Pixels, 1.1f},  // only the sign counts
    };
    for (const auto& c : cases) {
        CanvasInteractionState s;
        auto [status, m] = program(100, 100, c.zoom).update(s, wheel(c.dy, c.unit), kView, ui::Cursor::at({500, 350}));
        EXPECT_EQ(status, ui::Status::Captured);
        // At a limit the message is still sent and the event still captured, even where the zoom
        // does not change, as in the 0.01 case.
        ASSERT_TRUE(m && m->as<msg::CanvasWheelZoom>());
        EXPECT_FLOAT_EQ(m->as<msg::CanvasWheelZoom>()->zoom, c.expected);
    }
    // A wheel event with no vertical movement has no sign to give a direction, so it is left for
    // others and sends nothing.
    CanvasInteractionState s;
    auto none = program(100, 100).update(s, wheel(0, ui::mouse::WheelScrolled::Unit::Pixels), kView,
                                         ui::Cursor::at({500, 350}));
    EXPECT_EQ(none.first, ui::Status::Ignored);
    EXPECT_FALSE(none.second);
    // A wheel outside the widget does nothing.
    auto outside = program(100, 100).update(s, wheel(1), kView, ui::Cursor::at({1200, 350}));
    EXPECT_EQ(outside.first, ui::Status::Ignored);
    EXPECT_FALSE(outside.second);
}

TEST(OverlayWheelZoom, ThePointUnderThePointerStays) {
    // The widget is placed away from the window's corner so that forgetting to subtract its
    // position would show. The pointer at (400, 260) is (380, 230) inside the widget.
    const ui::Rect bounds{20, 30, 1000, 700};
    const ui::Point pointer{400, 260};
    CanvasProgram p = program(800, 600, 0.5f, {35, -12});
    const auto before = p.canvas_rect(bounds.width, bounds.height);
    // The canvas pixel under the pointer: take off the widget's position and the canvas origin,
    // then divide by the zoom. The end of the test runs this backwards with the new zoom and
    // origin.
    const float cx = (pointer.x - bounds.x - before[0]) / p.zoom, cy = (pointer.y - bounds.y - before[1]) / p.zoom;
    CanvasInteractionState s;
    const auto out = p.update(s, wheel(1), bounds, ui::Cursor::at(pointer)).second;
    ASSERT_TRUE(out && out->as<msg::CanvasWheelZoom>());
    const auto* m = out->as<msg::CanvasWheelZoom>();
    // The new view arrives only as a message, so the test stores zoom and pan itself. Both are
    // needed: the zoom alone would grow the canvas about another point.
    p.zoom = m->zoom;
    p.pan = {m->pan_x, m->pan_y};
    const auto after = p.canvas_rect(bounds.width, bounds.height);
    EXPECT_NEAR(cx * p.zoom + after[0], pointer.x - bounds.x, 1e-3);
    EXPECT_NEAR(cy * p.zoom + after[1], pointer.y - bounds.y, 1e-3);
}

TEST(OverlayHover, MovesReportAndHitTestTheBoxes) {
    CanvasProgram p = program(200, 100);  // canvas origin (400, 300) in the 1000 x 700 view
    TransformBox t;
    // Four bytes for each pixel of the 2 x 2 source set below.
    t.pixels.assign(4 * 4, 255);
    t.source_width = t.source_height = 2;
    t.x = 10, t.y = 10, t.width = 50, t.height = 40;
    p.transform_box = t;
    CanvasInteractionState s;
    // The pointer is at canvas (30, 30), inside the box from (10, 10) to (60, 50) and away from
    // its edges, so the hit is Move. The move is reported in a message yet stays Ignored, unlike a
    // wheel step.
    auto [status, m] = p.update(s, moved(400 + 30, 300 + 30), kView, ui::Cursor::at({430, 330}));
    EXPECT_EQ(status, ui::Status::Ignored);
    ASSERT_TRUE(m && m->as<msg::CanvasEventCaptured>());
    EXPECT_EQ(s.move_count, 1u);
    EXPECT_TRUE(s.cursor_inside);
    EXPECT_EQ(s.hovered_box_handle, BoxHandle::Move);
    EXPECT_EQ(p.mouse_interaction(s, kView, ui::Cursor::at({430, 330})), ui::Interaction::Grab);

    // A source of 0 x 0 never reports a handle.
    p.transform_box->source_width = 0;
    p.update(s, moved(430, 330), kView, ui::Cursor::at({430, 330}));
    EXPECT_EQ(s.hovered_box_handle, BoxHandle::None);

    // With a text box as well, only the text box is hit-tested.
    p.transform_box->source_width = 2;
    // The text box covers the same rectangle as the transform box, so the point would hit either
    // one.
    p.text_box = TextBox{7, 10, 10, 50, 40, 10, 10, 0, TextOrigin::TopLeft};
    p.update(s, moved(430, 330), kView, ui::Cursor::at({430, 330}));
    EXPECT_EQ(s.hovered_box_handle, BoxHandle::None);
    EXPECT_EQ(s.hovered_text_handle, BoxHandle::Move);
}

TEST(OverlayCursor, KindsByHandleAndTurn) {
    CanvasProgram p = program(200, 100);
    const ui::Cursor in = ui::Cursor::at({500, 350});
    CanvasInteractionState s;
    // With no handle hovered the pointer over the widget is a crosshair.
    EXPECT_EQ(p.mouse_interaction(s, kView, in), ui::Interaction::Crosshair);
    EXPECT_EQ(p.mouse_interaction(s, kView, ui::Cursor::at({1500, 350})), ui::Interaction::None);

    // The text box's TopLeft turned by 90 degrees: 45 + 90 = 135, the NE-SW cursor.
    p.text_box = TextBox{1, 0, 0, 100, 50, 0, 0, 1.5707964f, TextOrigin::Center};
    struct Case {
        BoxHandle h;
        float angle;
        ui::Interaction expected;
    } cases[] = {
        {BoxHandle::TopLeft, 0, ui::Interaction::ResizingDiagonallyDown},
        {BoxHandle::TopLeft, 1.5707964f, ui::Interaction::ResizingDiagonallyUp},
        {BoxHandle::Top, 1.5707964f, ui::Interaction::ResizingHorizontally},
        {BoxHandle::Left, -0.7853982f, ui::Interaction::ResizingDiagonallyUp},
        {BoxHandle::Move, 0.3f, ui::Interaction::Grab},
        {BoxHandle::Rotate, 0.3f, ui::Interaction::Pointer},
    };
    // The handle's own direction plus the box's angle picks the cursor. Top is 90 degrees, and 90
    // + 90 = 180 is horizontal; Left turned by -45 degrees lies on the same diagonal as 135. Move
    // and Rotate keep their cursors at an angle of 0.3.
    for (const auto& c : cases) {
        p.text_box->angle = c.angle;
        // The hovered handle is written straight into the state, so these cases check the choice
        // of cursor without a hit test.
        s.hovered_text_handle = c.h;
        EXPECT_EQ(p.mouse_interaction(s, kView, in), c.expected) << int(c.h) << " at " << c.angle;
    }
    // The text box and its handle are cleared first, so that only the shape handle can decide the
    // cursor.
    p.text_box.reset();
    s.hovered_text_handle = BoxHandle::None;
    s.hovered_shape_handle = TransformHandle::TopRight;
    EXPECT_EQ(p.mouse_interaction(s, kView, in), ui::Interaction::ResizingDiagonallyUp);
    s.hovered_shape_handle = TransformHandle::Inside;
    EXPECT_EQ(p.mouse_interaction(s, kView, in), ui::Interaction::Grab);
}

// The highlight must survive events that say nothing about the pointer leaving, and must not stay
// lit once it has left. The steps share one state, so their order matters.
TEST(OverlayHover, ANonMoveEventOutsideResetsTheHandles) {
    CanvasProgram p = program(200, 100);
    p.shape_box = Quad{10, 10, 60, 40};
    CanvasInteractionState s;
    // Over the shape box's top-left handle (canvas (10, 10) = widget (410, 310)).
    p.update(s, moved(410, 310), kView, ui::Cursor::at({410, 310}));
    EXPECT_EQ(s.hovered_shape_handle, TransformHandle::TopLeft);
    // A release inside keeps the highlight.
    p.update(s, ui::mouse::Event(ui::mouse::ButtonReleased{}), kView, ui::Cursor::at({410, 310}));
    EXPECT_EQ(s.hovered_shape_handle, TransformHandle::TopLeft);
    // A move reported outside the widget still hit-tests the handles ...
    p.handle_pointer_event(s, 410, 310, -5, -5, kView);
    EXPECT_FALSE(s.cursor_inside);
    EXPECT_EQ(s.hovered_shape_handle, TransformHandle::TopLeft);
    // ... and the first other event with the pointer outside resets them.
    p.update(s, ui::keyboard::Event(ui::keyboard::KeyReleased{}), kView, ui::Cursor::at({-5, -5}));
    EXPECT_EQ(s.hovered_shape_handle, TransformHandle::None);
}

TEST(OverlayViewport, ANewWidgetSizeIsReported) {
    CanvasProgram p = program(200, 100);
    p.reported_viewport = Point2{800, 600};
    CanvasInteractionState s;
    const ui::Rect bounds{0, 0, 1400, 900};
    // The report does not depend on the pointer: it is sent with no cursor available.
    auto m = p.update(s, ui::window::Event(ui::window::Resized{{1400, 900}}), bounds, ui::Cursor::unavailable()).second;
    ASSERT_TRUE(m && m->as<msg::CanvasViewportResized>());
    EXPECT_EQ(m->as<msg::CanvasViewportResized>()->width, 1400);
    EXPECT_EQ(m->as<msg::CanvasViewportResized>()->height, 900);
    // Storing the size stands for the app having taken the message. Once the stored values match
    // the bounds, the same event sends nothing.
    p.reported_viewport = Point2{1400, 900};
    EXPECT_FALSE(p.update(s, ui::window::Event(ui::window::Resized{{1400, 900}}), bounds, ui::Cursor::unavailable()).second);
    // The same size in another place of the window is reported with its place.
    const ui::Rect moved{318, 88, 1400, 900};
    m = p.update(s, ui::window::Event(ui::window::Resized{{1400, 900}}), moved, ui::Cursor::unavailable()).second;
    ASSERT_TRUE(m && m->as<msg::CanvasViewportResized>());
    EXPECT_EQ(m->as<msg::CanvasViewportResized>()->x, 318);
    EXPECT_EQ(m->as<msg::CanvasViewportResized>()->y, 88);
    // Size and place must both match before the report stops.
    p.reported_origin = Point2{318, 88};
    EXPECT_FALSE(p.update(s, ui::window::Event(ui::window::Resized{{1400, 900}}), moved, ui::Cursor::unavailable()).second);
}
