// Messages of the text tool settings and text style. The handlers come with that part of the
// program; until then each message is logged and ends.
#include "app/not_built.hpp"
#include "messages/text_settings.hpp"

namespace mesk::ordra_gui::handlers {

ui::Task handle(App& app, group::TextSettings& m) {
    return std::visit([&](auto& message) { return not_built(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
