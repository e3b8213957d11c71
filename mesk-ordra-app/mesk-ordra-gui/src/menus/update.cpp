// Messages of the menus and command search. The menu bar and palette
// handlers come with that part of the program; until then each of their
// messages is logged and ends. Running an action lives in menus/command.cpp.
#include "app/not_built.hpp"
#include "menus/command.hpp"
#include "messages/menus.hpp"

namespace mesk::ordra_gui::handlers {

namespace {

ui::Task menus_message(App& app, msg::MenuCommand& m) { return menus::run_command(app, m.action); }

template <class M>
ui::Task menus_message(App& app, M& message) {
    return not_built(app, message);
}

}  // namespace

ui::Task handle(App& app, group::Menus& m) {
    return std::visit([&](auto& message) { return menus_message(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
