// Messages of the image viewer, Enter key and sidebar. The handlers come with that part of the
// program; until then each message is logged and ends.
#include "app/not_built.hpp"
#include "messages/viewer.hpp"

namespace mesk::ordra_gui::handlers {

ui::Task handle(App& app, group::Viewer& m) {
    return std::visit([&](auto& message) { return not_built(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
