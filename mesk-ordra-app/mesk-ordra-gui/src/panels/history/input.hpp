#pragma once
// The panel's input from the application: the active document's cached
// values and the current palette.

#include "app/fwd.hpp"
#include "panels/history/view.hpp"

namespace mesk::ordra_gui::panels::history {

Input input(const App& app);

}  // namespace mesk::ordra_gui::panels::history
