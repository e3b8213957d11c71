#pragma once
// Runs one menu action: the menu bar, the command palette, the context menus
// and the keyboard shortcuts all end here.

#include "app/fwd.hpp"
#include "menus/menu_action.hpp"

#include <mesk/ui/task.hpp>

namespace mesk::ordra_gui::menus {

ui::Task run_command(App& app, const MenuAction& action);

}  // namespace mesk::ordra_gui::menus
