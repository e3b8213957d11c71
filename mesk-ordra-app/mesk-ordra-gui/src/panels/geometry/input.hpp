#pragma once
// The Geometry panel's input from the application: a copy of the active
// layer's shapes, the document's selected shape, the boolean operands and the
// palette.

#include "app/fwd.hpp"
#include "panels/geometry/view.hpp"

namespace mesk::ordra_gui::panels::geometry {

Input input(const App& app);

}  // namespace mesk::ordra_gui::panels::geometry
