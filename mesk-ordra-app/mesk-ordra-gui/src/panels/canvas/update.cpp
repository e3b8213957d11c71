// The canvas view: wheel zoom and pan, zoom commands, fit, the viewport size,
// the canvas context menu and the pointer position.
#include "app/handlers.hpp"
#include "dialogs/hosting.hpp"
#include "document/document_tab.hpp"
#include "messages/canvas_view.hpp"
#include "tools/tool_traits.hpp"

#include <mesk/ordra_canvas_core/perf.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace mesk::ordra_gui::handlers {

namespace {
constexpr float kMinZoom = 0.01f, kMaxZoom = 64.0f;
// The canvas performance report counts canvas hover messages as kind 0.
constexpr unsigned kPerfCanvasMessage = 0;

// A zoom command keeps the point of the picture at the middle of the view
// where it is: the pan (view pixels from the centred place) grows and shrinks
// with the zoom.
void zoom_about_view_middle(DocumentTab& tab, float zoom) {
    const float next = std::clamp(zoom, kMinZoom, kMaxZoom);
    const float ratio = next / tab.zoom;
    if (std::isfinite(ratio) && ratio > 0.0f)
        tab.pan_offset = {tab.pan_offset.first * ratio, tab.pan_offset.second * ratio};
    tab.zoom = next;
}
}  // namespace

ui::Task canvas(App& app, msg::OpenCanvasContextMenu& m) {
    // A right press on a dialog over the canvas opens no menu under it.
    if (dialogs::modal_dialog_open(app)) return app.finish_update();
    app.canvas_context_menu = std::pair{m.x, m.y};
    return app.finish_update();
}

ui::Task canvas(App& app, msg::CloseCanvasContextMenu&) {
    app.canvas_context_menu.reset();
    return app.finish_update();
}

ui::Task canvas(App& app, msg::PointerPixel& m) {
    ordra_canvas_core::perf::count_message(kPerfCanvasMessage);
    app.last_pointer_pixel = std::pair{m.x, m.y};
    // A painting tool resting over the picture is about to paint there: the
    // layer's pages about the pointer are made ahead, off this thread.
    if (!app.documents.empty() && is_family(app.tool_state.tool.kind, ToolFamily::Brush)) {
        auto& engine = app.active_tab().engine;
        if (m.x < engine.document.width && m.y < engine.document.height && !engine.stroke_running())
            engine.ready_strokes_at(static_cast<float>(m.x), static_cast<float>(m.y));
    }
    return app.finish_update();
}

ui::Task canvas(App& app, msg::SetZoom& m) {
    if (!app.documents.empty()) zoom_about_view_middle(app.active_tab(), m.zoom);
    return app.finish_update();
}

ui::Task canvas(App& app, msg::ZoomBy& m) {
    if (!app.documents.empty()) zoom_about_view_middle(app.active_tab(), app.active_tab().zoom * m.factor);
    return app.finish_update();
}

ui::Task canvas(App& app, msg::ZoomToFit&) {
    if (app.documents.empty()) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    const auto& doc = tab.engine.document;
    const float rx = (tab.viewport_size.first - 24.0f) / float(doc.width);
    const float ry = (tab.viewport_size.second - 24.0f) / float(doc.height);
    const float fit = std::isnan(rx) ? ry : std::min(rx, ry);
    tab.zoom = std::clamp(fit, kMinZoom, kMaxZoom);
    tab.pan_offset = {0.0f, 0.0f};
    return app.finish_update();
}

ui::Task canvas(App& app, msg::CanvasViewportResized& m) {
    if (!app.documents.empty()) {
        app.active_tab().viewport_size = {m.width, m.height};
        app.active_tab().canvas_bounds = CanvasBounds{m.x, m.y, m.width, m.height};
    }
    const auto at_least_one = [](float v) { return std::isnan(v) ? 1.0f : std::max(v, 1.0f); };
    std::lock_guard lock(app.tablet_input->mutex);
    app.tablet_input->state.view_size = std::pair{at_least_one(m.width), at_least_one(m.height)};
    return app.finish_update();
}

ui::Task canvas(App& app, msg::CanvasWheelZoom& m) {
    if (!app.documents.empty()) {
        DocumentTab& tab = app.active_tab();
        tab.pan_offset = {m.pan_x, m.pan_y};
        tab.zoom = m.zoom;
    }
    return app.finish_update();
}

ui::Task handle(App& app, group::CanvasView& m) {
    return std::visit([&](auto& message) { return canvas(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
