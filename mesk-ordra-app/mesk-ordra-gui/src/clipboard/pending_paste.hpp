#pragma once
// A picture that waited for the Expand Canvas answer is placed on the canvas
// as it is then: as a new "Pasted Layer" (centred and clipped) when it was
// asked for as a layer, else as a floating box centred on the canvas.

#include "app/fwd.hpp"

namespace mesk::ordra_gui::clipboard {

// Nothing when the active document holds no waiting picture.
void place_pending_paste(App& app);

}  // namespace mesk::ordra_gui::clipboard
