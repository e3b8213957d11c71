// Messages of the file dialogs and documents. The handlers come with that part of the
// program; until then each message is logged and ends.
#include "app/not_built.hpp"
#include "messages/files.hpp"

namespace mesk::ordra_gui::handlers {

ui::Task handle(App& app, group::Files& m) {
    return std::visit([&](auto& message) { return not_built(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
