// Dragging a handle of the edited text's box: the inside moves the text, a
// corner or edge scales its font size, the rotate knob turns it. The layer
// changes at every move; the size and angle settings are saved at the release.
#include "app/app.hpp"
#include "canvas/inline_text_editor.hpp"
#include "document/document_tab.hpp"
#include "messages/text_box.hpp"
#include "messages/ticks.hpp"
#include "text/inline_edit.hpp"
#include "text/text_box.hpp"

#include <mesk/support/angles.hpp>
#include <mesk/engine_api/engine.hpp>

#include <cmath>
#include <utility>

namespace mesk::ordra_gui::handlers {

namespace {

// Screen pixels around the pivot in which the rotate knob does not turn yet.
constexpr float kRotateDeadZone = 3.0f;

// Brings an angle in degrees into -180..180.
float wrap_degrees(float angle) {
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270
    // becomes -90, -200 becomes 160, and 540 becomes 180, which stays.
    angle = std::fmod(angle, 360.0f);
    if (angle < -180.0f) angle += 360.0f;
    else if (angle > 180.0f) angle -= 360.0f;
    return angle;
}

// Re-renders the layer about the press pivot and moves the running edit to
// the position that keeps it there.
void keep_pivot(App& app, std::uint64_t layer, float pivot_x, float pivot_y) {
    DocumentTab& tab = app.active_tab();
    // Without a new position from the render, the running edit keeps the one it had.
    const auto moved =
        App::rerender_text_layer(tab.engine, layer, app.settings.tool_settings.text_origin, pivot_x, pivot_y);
    if (moved && tab.text_edit) {
        tab.text_edit->x = moved->first;
        tab.text_edit->y = moved->second;
    }
}

void refresh(App& app) {
    app.invalidate_composite();
    app.invalidate_panels();
    app.active_tab().clear_overlay_caches();
}

// Records the text's position, size, angle and box as they are at the press. Each later move is
// computed from these values and not from the previous move, so rounding does not add up. If the
// edit, its layer or the text data is missing, no drag is begun.
ui::Task text_box(App& app, msg::TextBoxHandlePressed& m) {
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    if (!tab.text_edit) return ui::Task::none();
    const auto layer = tab.text_edit->layer();
    if (!layer) return ui::Task::none();
    auto data = tab.engine.text_layer_data(*layer);
    if (!data) return ui::Task::none();
    TextBoxDrag drag;
    // These values have to be read before the data is moved into the bounds call below.
    drag.text_x = data->x;
    drag.text_y = data->y;
    drag.text_size = data->size;
    drag.text_angle = data->angle;
    drag.box = canvas::text_box_bounds(*layer, std::move(*data), app.settings.tool_settings.text_origin);
    drag.handle = to_box_handle(m.handle);
    const auto [hx, hy] = drag.box.handle_position(drag.handle);
    drag.layer_id = *layer;
    // The handle's offset from the pivot is the base that scaling measures the pointer's travel
    // against.
    drag.handle_offset_x = hx - drag.box.pivot_x;
    drag.handle_offset_y = hy - drag.box.pivot_y;
    drag.press_x = m.x;
    drag.press_y = m.y;
    drag.zoom = tab.zoom;
    tab.text_box_drag = drag;
    return ui::Task::none();
}

ui::Task text_box(App& app, msg::TextBoxDragged& m) {
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    if (!tab.text_box_drag) return ui::Task::none();
    TextBoxDrag& drag = *tab.text_box_drag;
    const TextBox& box = drag.box;
    auto& engine = tab.engine;
    ToolSettings& settings = app.settings.tool_settings;

    // Turning starts only once the pointer is more than 3 screen pixels from the pivot: at zoom
    // 0.5, 5 units away gives 2.5 and waits, 8 units gives 4 and starts. The start angle is taken
    // there and not at the press, so the text does not jump; the move that starts the turn changes
    // nothing yet.
    if (drag.handle == BoxHandle::Rotate && !drag.rotating) {
        const float dx = m.x - box.pivot_x, dy = m.y - box.pivot_y;
        // fmax turns a negative or NaN zoom into 0, and then the turn never starts.
        if (std::fmax(drag.zoom, 0.0f) * std::hypot(dx, dy) > kRotateDeadZone) {
            drag.rotating = true;
            drag.start_pointer_angle = std::atan2(dy, dx);
        }
        return ui::Task::none();
    }

    // Measured from the press: with the text at x 100, a press at 40 and the pointer now at 55, a
    // move puts the text at 115.
    const float dx = m.x - drag.press_x, dy = m.y - drag.press_y;
    const std::uint64_t layer = drag.layer_id;
    if (drag.handle == BoxHandle::Move) {
        const float x = drag.text_x + dx, y = drag.text_y + dy;
        engine.set_text_layer_position(layer, x, y);
        DocumentTab::normalize_text_layer(engine, layer);
        if (tab.text_edit) {
            tab.text_edit->x = x;
            tab.text_edit->y = y;
        }
    } else if (drag.handle == BoxHandle::Rotate) {
        const float a = std::atan2(m.y - box.pivot_y, m.x - box.pivot_x);
        // Wrapping also covers the jump of atan2 at half a turn: from a start of 170 degrees to a
        // pointer at -170, the difference is -340, which becomes a turn of 20 for a text that
        // stood at 0.
        const float angle = wrap_degrees((a - drag.start_pointer_angle) * kDegreesPerRadian + drag.text_angle);
        engine.set_text_layer_angle(layer, angle);
        const float px = box.pivot_x, py = box.pivot_y;
        keep_pivot(app, layer, px, py);
        if (tab.text_edit) tab.text_edit->angle = angle;
        settings.text_angle = angle;
        app.text_angle_input = format_trimmed_number(angle);
    } else {
        const auto size =
            canvas::scaled_text_size(drag.text_size, drag.handle_offset_x, drag.handle_offset_y, dx, dy, drag.zoom);
        // With no usable size the move is skipped whole, so layer, edit and settings keep the last
        // size that was accepted.
        if (!size) return ui::Task::none();
        engine.set_text_layer_size(layer, *size);
        const float px = box.pivot_x, py = box.pivot_y;
        keep_pivot(app, layer, px, py);
        if (tab.text_edit) tab.text_edit->size = *size;
        settings.text_size = *size;
        // The input field's text is kept apart from the setting, so both are written to stay in
        // step.
        app.text_size_input = format_trimmed_number(*size);
    }
    tab.unsaved = true;
    refresh(app);
    return ui::Task::done(msg::RequestRender{});
}

ui::Task text_box(App& app, msg::TextBoxReleased&) {
    if (app.documents.empty()) return ui::Task::none();
    DocumentTab& tab = app.active_tab();
    // Takes the drag out of the tab first, so a move that arrives after the release finds none and
    // does nothing.
    const auto drag = std::exchange(tab.text_box_drag, std::nullopt);
    if (!drag) return canvas::focus_inline_text_editor();
    // A scaling drag is rendered once more about the pivot of the press, even when no move came in
    // between; moving and turning keep what their last step rendered.
    if (drag->handle != BoxHandle::Move && drag->handle != BoxHandle::Rotate) {
        keep_pivot(app, drag->layer_id, drag->box.pivot_x, drag->box.pivot_y);
        refresh(app);
    }
    app.save_settings();
    return canvas::focus_inline_text_editor();
}

}  // namespace

// The overload is picked by the message's type, so a new message in the group needs its own
// text_box function before this compiles.
ui::Task handle(App& app, group::TextBox& m) {
    return std::visit([&](auto& message) { return text_box(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
