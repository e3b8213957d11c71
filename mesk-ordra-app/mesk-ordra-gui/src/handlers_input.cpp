// Keyboard state the canvas needs.
#include "handlers.hpp"

#include <algorithm>
#include <mutex>

namespace mesk::ordra_gui::handlers {

ui::Task input(App& app, msg::TabletEvent& m) {
    {
        // The lock covers the whole switch, because press_painting reads this pen state under the
        // same mutex.
        std::lock_guard lock(app.tablet_input->mutex);
        TabletInput& pen = app.tablet_input->state;
        switch (m.kind) {
        case 0:
            pen.position = std::pair{m.x, m.y};
            pen.contact = true;
            break;
        case 1:
            // For this kind m.x carries the pressure instead of a position, so 1.3 is stored as
            // 1.0.
            pen.pressure = std::clamp(m.x, 0.0f, 1.0f);
            pen.pressure_state = 2;
            break;
        case 2: pen.contact = true; break;
        case 3:
            // The end of contact restores full pressure, so the last light reading does not carry
            // over.
            pen.pressure = 1.0f;
            pen.contact = false;
            pen.pressure_state = 0;
            break;
        default: break;
        }
    }
    return app.finish_update();
}

ui::Task input(App& app, msg::ModifiersChanged& m) {
    app.modifiers = m.bits;
    return ui::Task::none();
}

ui::Task input(App& app, msg::SpaceHeld& m) {
    app.tool_state.space_held = m.held;
    return ui::Task::none();
}

}  // namespace mesk::ordra_gui::handlers
