#pragma once
// What the Geometry panel keeps between frames: nothing. The shapes, the
// selection and the boolean operands come in its view's Input.

namespace mesk::ordra_gui::panels::geometry {

struct State {};

}  // namespace mesk::ordra_gui::panels::geometry
