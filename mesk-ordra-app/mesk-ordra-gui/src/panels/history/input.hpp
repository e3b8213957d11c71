#pragma once
// The panel's input from the application: the active document's cached
// values and the current palette.

#include "panels/history/view.hpp"

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::panels::history {

Input input(const App& app);

}  // namespace mesk::ordra_gui::panels::history
