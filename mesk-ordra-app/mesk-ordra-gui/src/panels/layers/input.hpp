#pragma once
// The Layers panel's input from the application: the active document's
// cached rows and pictures and the few live facts the panel shows.

#include "app/fwd.hpp"
#include "panels/layers/view.hpp"

namespace mesk::ordra_gui::panels::layers {

Input input(const App& app);

}  // namespace mesk::ordra_gui::panels::layers
