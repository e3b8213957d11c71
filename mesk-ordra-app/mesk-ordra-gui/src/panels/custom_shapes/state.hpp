#pragma once
// What the Custom Shapes panel keeps between frames: nothing.

namespace mesk::ordra_gui::panels::custom_shapes {

struct State {};

}  // namespace mesk::ordra_gui::panels::custom_shapes
