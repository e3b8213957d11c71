// Render ticks, render requests, pen input, keyboard state and the poll of
// finished strokes.
#include "app/handlers.hpp"
#include "document/document_tab.hpp"
#include "messages/painting.hpp"
#include "messages/ticks.hpp"

#include <mesk/ordra_canvas_core/canvas_transform.hpp>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace mesk::ordra_gui::handlers {

namespace {

// Folds one pen event into the shared state; callers hold the tablet mutex around it. For a
// Pressure event x carries the pressure and y is unused.
void apply_pen_event(TabletInput& pen, PenEventKind kind, float x, float y) {
    switch (kind) {
        case PenEventKind::Position:
            pen.position = std::pair{x, y};
            // A position alone counts as touching, so a Position that follows a Lift sets contact
            // again.
            pen.contact = true;
            break;
        case PenEventKind::Pressure:
            pen.pressure = std::clamp(x, 0.0f, 1.0f);
            pen.pressure_state = 2;
            pen.sample_flags = 0;
            break;
        case PenEventKind::Contact: pen.contact = true; break;
        case PenEventKind::Lift:
            // Full pressure is put back on a lift, so a reduced value does not carry over into
            // later input. The last position stays.
            pen.pressure = 1.0f;
            pen.contact = false;
            pen.pressure_state = 0;
            break;
        default: break;  // a driver's unknown kind changes nothing
    }
}

}  // namespace

ui::Task input(App& app, msg::TabletEvent& m) {
    {
        std::lock_guard lock(app.tablet_input->mutex);
        apply_pen_event(app.tablet_input->state, m.kind, m.x, m.y);
    }
    return app.finish_update();
}

ui::Task input(App& app, msg::TabletPoll&) {
    if (!app.pen_samples) return ui::Task::none();
    std::vector<PenSample> samples = app.pen_samples->drain();
    if (samples.empty()) return ui::Task::none();
    TabletInput pen;
    {
        // The whole batch is folded in under one lock and copied out, so the rest runs without the
        // mutex. A poll sends at most one canvas message, made from the state after the last
        // sample.
        std::lock_guard lock(app.tablet_input->mutex);
        for (const PenSample& s : samples) apply_pen_event(app.tablet_input->state, s.kind, s.x, s.y);
        pen = app.tablet_input->state;
    }
    if (app.documents.empty()) return ui::Task::none();
    const DocumentTab& tab = app.active_tab();
    const CanvasBounds& bounds = tab.canvas_bounds;
    // Written as a negated test so that a NaN size is refused along with zero and negative ones.
    if (!(bounds.width > 0.0f) || !(bounds.height > 0.0f)) return ui::Task::none();

    bool inside = false;
    std::pair<float, float> point{0.0f, 0.0f};
    if (pen.position) {
        const auto& doc = tab.engine.document;
        const float w = float(doc.width), h = float(doc.height);
        namespace sc = ordra_canvas_core::shader_canvas;
        // The canvas origin is taken off first: a pen at x 350 over a canvas starting at 300 goes
        // in as 50, before zoom and pan are undone.
        const auto p = sc::screen_to_canvas({pen.position->first - bounds.x, pen.position->second - bounds.y},
                                            bounds.width, bounds.height, doc.width, doc.height, tab.zoom,
                                            {tab.pan_offset.first, tab.pan_offset.second});
        point = {p.x, p.y};
        inside = point.first >= 0.0f && point.first < w && point.second >= 0.0f && point.second < h;
    }
    const auto now = std::chrono::steady_clock::now();
    if (inside && pen.contact) {
        // Turns lasting contact into one press followed by drags. A pen that touches down beside
        // the picture presses where it first enters it.
        if (!app.tablet_pen_down) {
            app.tablet_pen_down = true;
            return ui::Task::done(msg::CanvasPressed{now, point.first, point.second, app.modifiers});
        }
        return ui::Task::done(msg::CanvasDragged{now, point.first, point.second});
    }
    // Tested without regard to the position, so a stroke whose pen lifts beside the picture still
    // gets its release.
    if (!pen.contact && app.tablet_pen_down) {
        app.tablet_pen_down = false;
        return ui::Task::done(msg::CanvasReleased{});
    }
    return app.finish_update();
}

ui::Task input(App& app, msg::ModifiersChanged& m) { return assign(app, &App::modifiers, m.bits); }

ui::Task input(App& app, msg::SpaceHeld& m) {
    app.tool_state.space_held = m.held;
    return app.finish_update();
}

// Render requests from finished tasks and the stroke and selection ticks.
ui::Task input(App& app, msg::RequestRender&) { return render(app); }
ui::Task input(App& app, msg::RenderTick&) { return render(app); }

// The poll asks for itself again after 16 ms while finished strokes are still pending.
ui::Task input(App& app, msg::PollFinishedStrokes&) { return poll_finished_strokes(app); }

ui::Task handle(App& app, group::Ticks& m) {
    return std::visit([&](auto& message) { return input(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
