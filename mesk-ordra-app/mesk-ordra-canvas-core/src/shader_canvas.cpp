/*
 * Turns mouse and touch events on the canvas into messages, and packs the widget's settings into a
 * frame for the GPU primitive. update() never changes zoom or pan_offset itself: it reports the
 * wanted view in ViewChanged and keeps only the gesture in progress in State. During a pan,
 * State's local_pan stands in for pan_offset, so that frame() and the coordinate conversion follow
 * the pointer without waiting for the owner to apply the message. A captured result may carry a
 * message or none, while an ignored one never does.
 */
#include <mesk/ordra_canvas_core/shader_canvas.hpp>

#include <mesk/ordra_canvas_core/canvas_primitive.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_canvas_core {
namespace {

using ui::Status;
using Result = std::pair<Status, std::optional<ShaderCanvasMessage>>;
using Clock = std::chrono::steady_clock;

Result captured(std::optional<ShaderCanvasMessage> m = std::nullopt) { return {Status::Captured, std::move(m)}; }
Result ignored() { return {Status::Ignored, std::nullopt}; }

// A cursor without a position becomes the origin, so check its kind before relying on the point.
ui::Point cursor_point(ui::Cursor c) { return c.land_position().value_or(ui::Point{0, 0}); }
bool cursor_available(ui::Cursor c) { return c.kind() != ui::Cursor::Kind::Unavailable; }

// Negative values and NaN fail the comparison and give 0. The cap is the largest float below 2^32,
// as converting anything larger to a 32-bit integer is undefined. A position of 7.9 gives pixel 7.
std::uint32_t pixel_of(float v) { return v > 0 ? static_cast<std::uint32_t>(std::min(v, 4294967040.0f)) : 0u; }

}  // namespace

CanvasFrame ShaderCanvas::frame(const State& state, const ui::Rect& bounds) const {
    CanvasFrame f;
    f.canvas_w = canvas_w;
    f.canvas_h = canvas_h;
    f.zoom = zoom;
    f.pan_offset = state.has_local_pan ? state.local_pan : pan_offset;
    f.texture_update = texture_update;
    f.composite_pixels = composite_pixels;
    f.full_upload = full_upload;
    f.bounds = {bounds.x, bounds.y, bounds.width, bounds.height};
    f.selection_mask = selection_mask;
    f.selection_dirty = selection_dirty;
    f.anim_time = anim_time;
    f.anim_since = anim_since;
    f.quick_mask = quick_mask;
    f.backdrop = backdrop;
    f.upload_ticket = upload_ticket;
    return f;
}

std::shared_ptr<ui::Primitive> ShaderCanvas::draw(const State& state, ui::Cursor, const ui::Rect& bounds) const {
    return std::make_shared<CanvasShaderPrimitive>(frame(state, bounds));
}

Result ShaderCanvas::update(State& s, const ui::Event& event, const ui::Rect& bounds, ui::Cursor cursor) const {
    // Outside a pan the owner's pan_offset is the only truth, so a leftover local value must not
    // hide it.
    if (!s.panning) s.has_local_pan = false;
    const ui::Point p = cursor_point(cursor);
    const Vec2 local{p.x - bounds.x, p.y - bounds.y};
    const Vec2 shown_pan = s.has_local_pan ? s.local_pan : pan_offset;
    auto to_canvas = [&](Vec2 l, Vec2 pan) {
        return shader_canvas::screen_to_canvas(l, bounds.width, bounds.height, canvas_w, canvas_h, zoom, pan);
    };
    // Starts from the current pan_offset so that the canvas doesn't jump when the drag begins.
    auto start_pan = [&](bool left) {
        s.panning = true;
        s.pan_with_left_button = left;
        s.pan_drag_active = left ? cursor_available(cursor) : true;
        s.pan_drag_start = {p.x, p.y};
        s.local_pan = pan_offset;
        s.has_local_pan = true;
    };
    auto end_pan = [&] { s.panning = s.pan_with_left_button = s.pan_drag_active = s.has_local_pan = false; };

    if (auto* mouse = std::get_if<ui::mouse::Event>(&event)) {
        if (std::holds_alternative<ui::mouse::CursorLeft>(*mouse)) {
            s.cursor_over = false;
            return ignored();
        }
        if (auto* moved = std::get_if<ui::mouse::CursorMoved>(mouse)) {
            const ui::Point q = moved->position;
            const Vec2 l{q.x - bounds.x, q.y - bounds.y};
            s.cursor_over = bounds.contains(q);
            const Vec2 c = to_canvas(l, shown_pan);
            // Drawing is tested before panning and without a bounds check, so a stroke goes on
            // when the pointer leaves the canvas.
            if (s.drawing) return captured(canvas_message::Dragged{c.x, c.y, Clock::now()});
            if (s.panning && s.pan_drag_active) {
                const Vec2 delta{q.x - s.pan_drag_start.x, q.y - s.pan_drag_start.y};
                // The start point moves along with every event, so delta is the step since the
                // last move, not the whole drag.
                s.pan_drag_start = {q.x, q.y};
                const Vec2 centred = shader_canvas::centred_origin(bounds.width, bounds.height, canvas_w, canvas_h, zoom);
                const Vec2 origin = shader_canvas::clamped_origin(bounds.width, bounds.height, canvas_w, canvas_h, zoom,
                                                                  {shown_pan.x + delta.x, shown_pan.y + delta.y});
                // Stores the pan that clamping allowed, not the one asked for. With a 400-pixel
                // canvas at zoom 1 in an 800-pixel view, the centred origin is 200 and the largest
                // origin 700, so a pan of 650 is kept as 500. Dragging back then moves the canvas
                // at once instead of first using up the excess.
                s.local_pan = {origin.x - centred.x, origin.y - centred.y};
                s.has_local_pan = true;
                return captured(canvas_message::ViewChanged{zoom, s.local_pan.x, s.local_pan.y});
            }
            const std::pair<std::uint32_t, std::uint32_t> pixel{pixel_of(c.x), pixel_of(c.y)};
            // Moves within the last reported pixel are captured without a message.
            if (s.hover_sent && pixel == s.last_hover_pixel) return captured();
            const auto now = Clock::now();
            // Limits hover messages to one per kHoverInterval. The stored pixel changes only on
            // sending, so a pixel skipped here can still be reported by a later move.
            if (!s.hover_sent || !s.last_hover_at || now - *s.last_hover_at >= kHoverInterval) {
                s.hover_sent = true;
                s.last_hover_pixel = pixel;
                s.last_hover_at = now;
                return captured(canvas_message::Hovered{pixel.first, pixel.second});
            }
            return captured();
        }
        if (auto* pressed = std::get_if<ui::mouse::ButtonPressed>(mouse)) {
            switch (pressed->button) {
            case ui::MouseButton::Left: {
                // A layer above that holds the pointer (a popup, a dialog, a
                // button over the canvas) takes the press.
                if (cursor.kind() != ui::Cursor::Kind::Available || !bounds.contains(p)) return ignored();
                // Space turns the press into a pan before any stroke starts, so no Pressed message
                // is sent for it.
                if (space_held) {
                    start_pan(true);
                    return captured();
                }
                const Vec2 c = to_canvas(local, pan_offset);
                s.drawing = true;
                return captured(canvas_message::Pressed{c.x, c.y, modifiers, Clock::now()});
            }
            case ui::MouseButton::Right: {
                if (cursor.kind() != ui::Cursor::Kind::Available || !bounds.contains(p)) return ignored();
                const Vec2 c = to_canvas(local, pan_offset);
                // Carries the canvas position as well as the untranslated cursor position.
                return captured(canvas_message::ContextRequested{c.x, c.y, p.x, p.y});
            }
            case ui::MouseButton::Middle:
                if (!cursor_available(cursor)) return ignored();
                start_pan(false);
                return captured();
            default:
                return ignored();
            }
        }
        if (auto* released = std::get_if<ui::mouse::ButtonReleased>(mouse)) {
            if (released->button == ui::MouseButton::Left) {
                // This press began a pan and sent no Pressed, so its release must not send
                // Released.
                if (s.pan_with_left_button) {
                    end_pan();
                    return captured();
                }
                // There is no bounds check here, so a stroke also ends when the button is let go
                // outside the canvas.
                s.drawing = false;
                return captured(canvas_message::Released{});
            }
            if (released->button == ui::MouseButton::Middle) {
                s.panning = s.pan_drag_active = s.has_local_pan = false;
                return captured();
            }
            return ignored();
        }
        if (auto* wheel = std::get_if<ui::mouse::WheelScrolled>(mouse)) {
            // A layer above (the tool overlay) that is over the pointer zooms instead.
            if (cursor.kind() != ui::Cursor::Kind::Available || !bounds.contains(p)) return ignored();
            float dy = wheel->delta.y;
            if (wheel->unit == ui::mouse::WheelScrolled::Unit::Pixels) dy /= 50.0f;
            // A purely horizontal scroll has dy 0 and is left for others to handle.
            if (dy == 0.0f || std::isnan(dy)) return ignored();
            // Only the sign of dy counts, so each event is one zoom step whatever its size. The
            // two factors are inverses: a step in and a step out cancel, apart from rounding and
            // the zoom limits.
            const float factor = dy > 0 ? 1.1f : 1.0f / 1.1f;
            const float z2 = std::clamp(zoom * factor, kMinZoom, kMaxZoom);
            const Vec2 old_centred = shader_canvas::centred_origin(bounds.width, bounds.height, canvas_w, canvas_h, zoom);
            const Vec2 o{old_centred.x + pan_offset.x, old_centred.y + pan_offset.y};
            // The canvas point under the pointer, which should stay there after zooming. With
            // local.x 300, origin 100 and zoom 1 it is 200; at zoom 1.1 the wanted origin is 300 -
            // 200 * 1.1 = 80.
            const Vec2 a{(local.x - o.x) / zoom, (local.y - o.y) / zoom};
            const Vec2 new_centred = shader_canvas::centred_origin(bounds.width, bounds.height, canvas_w, canvas_h, z2);
            const Vec2 wanted{local.x - a.x * z2, local.y - a.y * z2};
            // Pan is measured from the centred origin, which itself moves with zoom, so the new
            // one is subtracted. Clamping may still shift the point away from the pointer near the
            // limits.
            const Vec2 origin = shader_canvas::clamped_origin(bounds.width, bounds.height, canvas_w, canvas_h, z2,
                                                              {wanted.x - new_centred.x, wanted.y - new_centred.y});
            return captured(canvas_message::ViewChanged{z2, origin.x - new_centred.x, origin.y - new_centred.y});
        }
        return ignored();
    }
    if (auto* touch = std::get_if<ui::touch::Event>(&event)) {
        if (auto* down = std::get_if<ui::touch::FingerPressed>(touch)) {
            // One finger draws at a time; further fingers are ignored until it is lifted or lost.
            if (!bounds.contains(down->position) || s.touch_active) return ignored();
            s.touch_active = true;
            s.touch_finger = down->id;
            s.touch_drawing = true;
            s.cursor_over = true;
            const Vec2 c = to_canvas({down->position.x - bounds.x, down->position.y - bounds.y}, pan_offset);
            return captured(canvas_message::Pressed{c.x, c.y, modifiers, Clock::now()});
        }
        if (auto* moved = std::get_if<ui::touch::FingerMoved>(touch)) {
            if (!s.touch_active || moved->id != s.touch_finger) return ignored();
            s.cursor_over = bounds.contains(moved->position);
            if (!s.touch_drawing) return ignored();
            const Vec2 c = to_canvas({moved->position.x - bounds.x, moved->position.y - bounds.y}, shown_pan);
            return captured(canvas_message::Dragged{c.x, c.y, Clock::now()});
        }
        std::uint64_t id = 0;
        // A lost finger ends the stroke just as a lifted one does, so the Pressed sent earlier
        // still gets its Released.
        if (auto* up = std::get_if<ui::touch::FingerLifted>(touch)) id = up->id;
        else if (auto* lost = std::get_if<ui::touch::FingerLost>(touch)) id = lost->id;
        if (!s.touch_active || id != s.touch_finger) return ignored();
        s.touch_active = s.touch_drawing = false;
        return captured(canvas_message::Released{});
    }
    return ignored();
}

ui::Interaction ShaderCanvas::mouse_interaction(const State& s, const ui::Rect& bounds, ui::Cursor cursor) const {
    // Both the flag tracked by update() and the cursor passed in must place the pointer over the
    // canvas.
    if (s.cursor_over && cursor.is_over(bounds)) return ui::Interaction::Crosshair;
    return ui::Interaction::None;
}

}  // namespace mesk::ordra_canvas_core
