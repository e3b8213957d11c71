// Canvas view and refresh messages.
#include "handlers.hpp"

namespace mesk::ordra_gui::handlers {

// View changes are stored on the active tab, so each tab keeps its own zoom and pan, and nothing
// is composited here.
ui::Task canvas(App& app, msg::CanvasViewChanged& m) {
    DocumentTab& tab = app.active_tab();
    tab.zoom = m.zoom;
    tab.pan_offset = {m.pan_x, m.pan_y};
    return ui::Task::none();
}

ui::Task canvas(App& app, msg::CanvasHovered& m) {
    // The paint handlers overwrite this same field on every press and drag.
    app.last_pointer_pixel = std::pair{m.x, m.y};
    return ui::Task::none();
}

ui::Task canvas(App& app, msg::RequestRender&) {
    app.render_composite_region();
    return ui::Task::none();
}

ui::Task canvas(App& app, msg::RenderTick&) {
    app.render_composite_region();
    return ui::Task::none();
}

}  // namespace mesk::ordra_gui::handlers
