#pragma once
// The panel's input from the application: the active document's cached
// values and the current palette.

#include "app/fwd.hpp"
#include "panels/layer_details/view.hpp"

namespace mesk::ordra_gui::panels::layer_details {

Input input(const App& app);

}  // namespace mesk::ordra_gui::panels::layer_details
