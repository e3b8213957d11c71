#pragma once
// What the Layer Details panel keeps between frames: nothing. A panel's
// state header holds only what that panel remembers (a scroll target, an
// open section ...); what it shows comes in its view's Input.

namespace mesk::ordra_gui::panels::layer_details {

struct State {};

}  // namespace mesk::ordra_gui::panels::layer_details
