#pragma once
// The Properties panel's input from the application: the current tool and
// its values, the active layer's summary and shapes, the drags in progress,
// the text edit, the settings and the palette.

#include "app/fwd.hpp"
#include "panels/properties/view.hpp"

namespace mesk::ordra_gui::panels::properties {

// The views' input borrows from the app: use it before the app changes.
Input input(const App& app);

}  // namespace mesk::ordra_gui::panels::properties
