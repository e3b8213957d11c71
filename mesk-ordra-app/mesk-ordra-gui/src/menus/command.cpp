// The menu actions. Until each action's handler is built here, running one
// is logged and changes nothing.
#include "menus/command.hpp"

#include "app/not_built.hpp"
#include "messages/menus.hpp"

namespace mesk::ordra_gui::menus {

ui::Task run_command(App& app, const MenuAction& action) {
    return handlers::not_built(app, msg::MenuCommand{action});
}

}  // namespace mesk::ordra_gui::menus
