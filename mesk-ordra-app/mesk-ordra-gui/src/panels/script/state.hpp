#pragma once
// What the panel keeps between frames: nothing of its own. What it shows
// lives in App (state/) and comes to its view through the view's Input.

namespace mesk::ordra_gui::panels::script {

struct State {};

}  // namespace mesk::ordra_gui::panels::script
