// Dock messages. The window size is kept here; the panes, floating panels and
// side rails come with the dock, and until then their messages are logged and
// end.
#include "app/handlers.hpp"
#include "messages/dock.hpp"

namespace mesk::ordra_gui::handlers {

namespace {

ui::Task dock(App& app, msg::WindowResized& m) {
    app.window_size = {m.width, m.height};
    return app.finish_update();
}

template <class M>
ui::Task dock(App& app, M& m) {
    return not_built(app, m);
}

}  // namespace

ui::Task handle(App& app, group::Dock& m) {
    return std::visit([&](auto& message) { return dock(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
