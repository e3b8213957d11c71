// The overlay's placement of the canvas, its pointer bookkeeping, the wheel
// zoom and the cursor it asks for.
#include "panels/canvas/overlay.hpp"

#include "messages/canvas_view.hpp"
#include "messages/painting.hpp"
#include "transform/handles.hpp"

#include <mesk/support/angles.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::canvas {

namespace {

// The left and top edges count as inside, the right and bottom ones do not, so adjoining widgets
// never both claim a point.
bool inside(const ui::Rect& b, float x, float y) {
    return b.x <= x && x < b.x + b.width && b.y <= y && y < b.y + b.height;
}

// The origin on one axis: centred plus pan, kept so that a quarter of the
// scaled canvas stays in view.
float clamp_origin(float wanted, float scaled, float view) {
    // With a scaled canvas of 800 in a view of 1000, the origin may run from -600 to 800, and at
    // either end 200 pixels of canvas remain visible.
    const float lo = -std::max(0.75f * scaled, 0.0f);
    // The floor at zero keeps lo <= hi, which std::clamp requires. A canvas of 8000 in a view of
    // 1000 would otherwise give -1000; here its origin stops at 0.
    const float hi = std::max(view - 0.25f * scaled, 0.0f);
    return std::clamp(wanted, lo, hi);
}

// Chooses by the handle's name alone. The text box goes through text_handle_base instead, so that
// its cursor turns with it.
ui::Interaction box_cursor(BoxHandle h) {
    switch (h) {
        case BoxHandle::Move: return ui::Interaction::Grab;
        case BoxHandle::TopLeft:
        case BoxHandle::BottomRight: return ui::Interaction::ResizingDiagonallyDown;
        case BoxHandle::TopRight:
        case BoxHandle::BottomLeft: return ui::Interaction::ResizingDiagonallyUp;
        case BoxHandle::Top:
        case BoxHandle::Bottom: return ui::Interaction::ResizingVertically;
        case BoxHandle::Left:
        case BoxHandle::Right: return ui::Interaction::ResizingHorizontally;
        case BoxHandle::Rotate: return ui::Interaction::Pointer;
        case BoxHandle::None: break;
    }
    return ui::Interaction::None;
}

// The handle's direction on screen in degrees before the box's turn.
std::optional<float> text_handle_base(BoxHandle h) {
    // The y axis points down, so 45 degrees runs from the top left to the bottom right. Opposite
    // handles share a direction. Move, Rotate and None have none.
    switch (h) {
        case BoxHandle::TopLeft:
        case BoxHandle::BottomRight: return 45.0f;
        case BoxHandle::TopRight:
        case BoxHandle::BottomLeft: return 135.0f;
        case BoxHandle::Top:
        case BoxHandle::Bottom: return 90.0f;
        case BoxHandle::Left:
        case BoxHandle::Right: return 0.0f;
        default: return std::nullopt;
    }
}

}  // namespace

// Pan is measured from the centred position. At zoom 2 a canvas 300 wide covers 600; in a view of
// 1000 it is centred at 200, and a pan of 50 puts it at 250. Drawing and hit testing both start
// from this rectangle, so they agree.
std::array<float, 4> CanvasProgram::canvas_rect(float vw, float vh) const {
    const float sw = zoom * static_cast<float>(canvas_width);
    const float sh = zoom * static_cast<float>(canvas_height);
    const float x = clamp_origin(pan.first + (vw - sw) * 0.5f, sw, vw);
    const float y = clamp_origin(pan.second + (vh - sh) * 0.5f, sh, vh);
    return {x, y, sw, sh};
}

std::optional<std::pair<Point2, float>> CanvasProgram::wheel_zoom(const ui::mouse::WheelScrolled& wheel,
                                                                  ui::Point pointer, const ui::Rect& bounds) const {
    float d = wheel.delta.y;
    if (wheel.unit == ui::mouse::WheelScrolled::Unit::Pixels) d /= 50.0f;
    // A delta of zero or NaN gives no zoom. Past this point only the sign of d counts, so one
    // wheel event is one zoom step however far it scrolled.
    if (d == 0.0f || std::isnan(d)) return std::nullopt;
    if (wheel_inverted) d = -d;
    const float z0 = std::max(zoom, 0.0001f);
    // The factor for zooming out is 1 / 1.1, so a step in and a step out cancel, except where the
    // limits 0.01 and 64 cut in.
    const float z1 = std::clamp(z0 * (d > 0 ? 1.1f : 0.9090909f), 0.01f, 64.0f);
    const float cw = static_cast<float>(canvas_width);
    const float ch = static_cast<float>(canvas_height);
    const float px = pointer.x - bounds.x;
    const float py = pointer.y - bounds.y;
    // The canvas point under the pointer, against the unclamped origin.
    const float ox = pan.first + (bounds.width - z0 * cw) * 0.5f;
    const float oy = pan.second + (bounds.height - z0 * ch) * 0.5f;
    // From here on cx and cy are in image pixels and do not depend on the zoom.
    const float cx = (px - ox) / z0;
    const float cy = (py - oy) / z0;
    const float s1w = z1 * cw;
    const float s1h = z1 * ch;
    // The origin that puts the same image point back under the pointer, within the usual limits.
    // With a canvas of 100 in a view of 300 and no pan, a pointer at 200 lies on image x 100; at
    // zoom 1.1 the origin becomes 200 - 110 = 90.
    const float wx = clamp_origin(px - z1 * cx, s1w, bounds.width);
    const float wy = clamp_origin(py - z1 * cy, s1h, bounds.height);
    // Takes the centring off again, because canvas_rect adds it. In the example above the centred
    // origin is 95, so the new pan is -5.
    return std::pair{Point2{wx - (bounds.width - s1w) * 0.5f, wy - (bounds.height - s1h) * 0.5f}, z1};
}

std::pair<ui::Status, std::optional<ui::Msg>> CanvasProgram::update(State& state, const ui::Event& event,
                                                                    const ui::Rect& bounds, ui::Cursor cursor) const {
    // The first event after a layout at a new size or place reports it, so
    // that the placements computed from the tab's viewport follow the real
    // widget.
    std::optional<ui::Msg> resized;
    // Nothing is reported while the tab holds no viewport or the widget is under a pixel in size.
    // The comparison is exact, so the report repeats with later events until the tab holds these
    // very values.
    if (reported_viewport && bounds.width >= 1 && bounds.height >= 1 &&
        (reported_viewport->first != bounds.width || reported_viewport->second != bounds.height ||
         reported_origin.first != bounds.x || reported_origin.second != bounds.y))
        resized = ui::Msg(msg::CanvasViewportResized{bounds.width, bounds.height, bounds.x, bounds.y});

    std::optional<ui::Point> moved_to;
    if (auto* m = ui::event_as<ui::mouse::CursorMoved>(event)) moved_to = m->position;
    else if (auto* f = ui::event_as<ui::touch::FingerMoved>(event)) moved_to = f->position;
    if (moved_to) {
        // The hit tests use the coordinates relative to the widget, the inside test those of the
        // window, so both pairs are passed.
        handle_pointer_event(state, moved_to->x - bounds.x, moved_to->y - bounds.y, moved_to->x, moved_to->y, bounds);
        // An event can return one message. The resize goes first; the hover state has already been
        // updated by then, so nothing of the move is lost.
        if (resized) return {ui::Status::Ignored, std::move(resized)};
        return {ui::Status::Ignored, ui::Msg(msg::CanvasEventCaptured{})};
    }
    if (auto* wheel = ui::event_as<ui::mouse::WheelScrolled>(event)) {
        if (auto p = cursor.position(); p && inside(bounds, p->x, p->y)) {
            // A zoom takes the place of a pending resize report. That report is worked out afresh
            // for each event, so the next one can carry it.
            if (auto z = wheel_zoom(*wheel, *p, bounds))
                return {ui::Status::Captured, ui::Msg(msg::CanvasWheelZoom{z->first.first, z->first.second, z->second})};
            return {ui::Status::Ignored, std::move(resized)};
        }
    }
    // A move outside already cleared cursor_inside but still hit-tested, so
    // a handle may stay lit; the first other event outside puts it out.
    if (state.cursor_inside || state.hovered_box_handle != BoxHandle::None ||
        state.hovered_text_handle != BoxHandle::None || state.hovered_shape_handle != TransformHandle::None) {
        auto p = cursor.position();
        if (!p || !inside(bounds, p->x, p->y)) {
            state.cursor_inside = false;
            state.hovered_box_handle = BoxHandle::None;
            state.hovered_text_handle = BoxHandle::None;
            state.hovered_shape_handle = TransformHandle::None;
        }
    }
    return {ui::Status::Ignored, std::move(resized)};
}

void CanvasProgram::handle_pointer_event(State& state, float wx, float wy, float ax, float ay,
                                         const ui::Rect& bounds) const {
    // The time and the count of moves are read by draw, which hands them to the performance
    // record.
    state.last_move_at = std::chrono::steady_clock::now();
    state.move_count += 1;
    state.cursor_inside = inside(bounds, ax, ay);
    const auto r = canvas_rect(bounds.width, bounds.height);
    const float zs = std::max(zoom, 0.0001f);
    // A text box takes the pointer from the transform box. Each branch clears the other's handle,
    // so at most one of the two is lit.
    if (!text_box) {
        state.hovered_text_handle = BoxHandle::None;
        // A transform without pixels or with an empty source has no handles. draw_main_layer tests
        // the same conditions before it draws the box; the two must stay alike, or invisible
        // handles would react.
        const auto& t = transform_box;
        state.hovered_box_handle = (t && !t->pixels.empty() && t->source_width != 0 && t->source_height != 0)
                                       ? t->hit_test_handle((wx - r[0]) / zoom, (wy - r[1]) / zoom, zoom)
                                       : BoxHandle::None;
    } else {
        state.hovered_box_handle = BoxHandle::None;
        state.hovered_text_handle = text_box->hit_test((wx - r[0]) / zs, (wy - r[1]) / zs, zoom);
    }
    // Tested apart from the two above, so a shape handle may be lit together with one of them;
    // mouse_interaction decides which wins.
    if (shape_box) {
        const auto& b = *shape_box;
        state.hovered_shape_handle = transform::hit_test_handle({b[0], b[1], b[2], b[3]}, shape_angle,
                                                                (wx - r[0]) / zs, (wy - r[1]) / zs, zoom);
    } else {
        state.hovered_shape_handle = TransformHandle::None;
    }
}

ui::Interaction CanvasProgram::mouse_interaction(const State& state, const ui::Rect& bounds, ui::Cursor cursor) const {
    auto p = cursor.position();
    if (!p || !inside(bounds, p->x, p->y)) return ui::Interaction::None;
    // The state outlives the program, so a hovered handle may belong to a box that is gone. That
    // is why the box is checked along with the handle, here and for the text.
    if (transform_box && state.hovered_box_handle != BoxHandle::None) return box_cursor(state.hovered_box_handle);
    const BoxHandle h = text_box ? state.hovered_text_handle : BoxHandle::None;
    if (h == BoxHandle::Move) return ui::Interaction::Grab;
    if (h == BoxHandle::Rotate) return ui::Interaction::Pointer;
    if (text_box && std::isfinite(text_box->angle)) {
        if (auto base = text_handle_base(h)) {
            const float a = text_box->angle * kDegreesPerRadian + *base;
            // Opposite directions share a cursor, so the angle is folded into 0 to 180. fmod keeps
            // the sign of its first argument, hence the correction for negative angles.
            float m = std::fmod(a, 180.0f);
            if (m < 0) m += 180.0f;
            // Rounds to the nearest of four directions. A right handle on a box turned by 80
            // degrees gives 80 / 45, rounded to 2, the vertical cursor; 170 degrees rounds to 4,
            // which wraps to 0, the horizontal one.
            const int k = static_cast<int>(std::lround(m / 45.0f)) % 4;
            switch (k) {
                case 0: return ui::Interaction::ResizingHorizontally;
                case 1: return ui::Interaction::ResizingDiagonallyDown;
                case 2: return ui::Interaction::ResizingVertically;
                default: return ui::Interaction::ResizingDiagonallyUp;
            }
        }
    }
    switch (state.hovered_shape_handle) {
        case TransformHandle::None: return ui::Interaction::Crosshair;
        case TransformHandle::Inside: return ui::Interaction::Grab;
        case TransformHandle::TopLeft:
        case TransformHandle::BottomRight: return ui::Interaction::ResizingDiagonallyDown;
        case TransformHandle::TopRight:
        case TransformHandle::BottomLeft: return ui::Interaction::ResizingDiagonallyUp;
        case TransformHandle::Top:
        case TransformHandle::Bottom: return ui::Interaction::ResizingVertically;
        case TransformHandle::Left:
        case TransformHandle::Right: return ui::Interaction::ResizingHorizontally;
        case TransformHandle::Rotate: return ui::Interaction::Pointer;
    }
    return ui::Interaction::Crosshair;
}

ui::Canvas<CanvasProgram> overlay_canvas(CanvasProgram program) {
    return ui::canvas(std::move(program)).width(ui::Length::fill()).height(ui::Length::fill());
}

}  // namespace mesk::ordra_gui::canvas
