#pragma once
// For handler groups whose part of the program is not built yet: each of
// their messages is logged and changes nothing. Light on purpose: such a
// group file needs neither the App nor the engine.

#include <mesk/ui/task.hpp>

#include <cstdint>
#include <string_view>
#include <variant>

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::handlers {

ui::Task not_built(App& app, std::uint32_t number, std::string_view name);

template <class M>
ui::Task not_built(App& app, const M&) {
    return not_built(app, M::kVariant, M::kName);
}

}  // namespace mesk::ordra_gui::handlers
