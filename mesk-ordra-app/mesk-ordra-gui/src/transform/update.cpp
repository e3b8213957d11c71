// Messages of the transforms and the shape drag rectangle. The handlers come with that part of the
// program; until then each message is logged and ends.
#include "app/not_built.hpp"
#include "messages/transform.hpp"

namespace mesk::ordra_gui::handlers {

ui::Task handle(App& app, group::Transform& m) {
    return std::visit([&](auto& message) { return not_built(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
