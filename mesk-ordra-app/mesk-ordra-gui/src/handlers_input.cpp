// Keyboard state the canvas needs.
#include "handlers.hpp"

namespace mesk::ordra_gui::handlers {

ui::Task input(App& app, msg::ModifiersChanged& m) {
    app.modifiers = m.bits;
    return ui::Task::none();
}

ui::Task input(App& app, msg::SpaceHeld& m) {
    app.tool_state.space_held = m.held;
    return ui::Task::none();
}

}  // namespace mesk::ordra_gui::handlers
