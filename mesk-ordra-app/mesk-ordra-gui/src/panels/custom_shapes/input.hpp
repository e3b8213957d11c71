#pragma once
// The Custom Shapes panel's input: the active document's library, the
// custom-shape tool's shape, the folder text and the palette.

#include "app/fwd.hpp"
#include "panels/custom_shapes/view.hpp"

#include <string>

namespace mesk::ordra_gui::panels::custom_shapes {

Input input(const App& app);
// The folder the library scans, as text; "~/.local/share/mesk/shapes" when no
// data folder is known.
std::string shapes_folder();

}  // namespace mesk::ordra_gui::panels::custom_shapes
