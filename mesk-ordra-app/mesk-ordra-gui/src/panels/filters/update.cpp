// Messages of the live filters and dialog opening. The handlers come with that part of the
// program; until then each message is logged and ends.
#include "app/not_built.hpp"
#include "messages/live_filters.hpp"

namespace mesk::ordra_gui::handlers {

ui::Task handle(App& app, group::LiveFilters& m) {
    return std::visit([&](auto& message) { return not_built(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
