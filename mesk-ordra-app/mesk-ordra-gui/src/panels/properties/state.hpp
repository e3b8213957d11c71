#pragma once
// What the Properties panel keeps between frames: nothing. Everything it
// shows comes in its view's Input.

namespace mesk::ordra_gui::panels::properties {

struct State {};

}  // namespace mesk::ordra_gui::panels::properties
