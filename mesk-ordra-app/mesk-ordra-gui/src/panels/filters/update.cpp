// Messages of the live filters and dialog opening. Dialogs that need no
// preparation open here; the live filters' handlers and the dialogs that
// prepare state on opening come with that part of the program; until then
// each of those messages is logged and ends.
#include "app/handlers.hpp"
#include "dialogs/hosting.hpp"
#include "messages/live_filters.hpp"

namespace mesk::ordra_gui::handlers {

namespace {

ui::Task live_filters(App& app, msg::OpenDialog& m) {
    if (!dialogs::opens_without_preparation(m.dialog.kind)) return not_built(app, m);
    dialogs::open_centred(app, m.dialog);
    return app.finish_update();
}

template <class M>
ui::Task live_filters(App& app, M& m) {
    return not_built(app, m);
}

}  // namespace

ui::Task handle(App& app, group::LiveFilters& m) {
    return std::visit([&](auto& message) { return live_filters(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
