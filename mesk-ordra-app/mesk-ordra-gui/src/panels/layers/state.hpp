#pragma once
// What the Layers panel keeps between frames: nothing. The expanded groups,
// the highlighted row and the edit target all come from the document.

namespace mesk::ordra_gui::panels::layers {

struct State {};

}  // namespace mesk::ordra_gui::panels::layers
