#pragma once
// Lifting the selected pixels afloat: the step the Move tool's press and the
// Free Transform command share once they know the layer may give them up.

#include <cstdint>
#include <vector>

namespace mesk::ordra_gui {

class App;
struct DocumentTab;

// Cuts the pixels `mask` selects out of the active layer of `tab` into a
// floating box: the layer keeps what the mask leaves (a hole where it is
// fully set), the engine's selection goes while the canvas keeps `mask` as
// its outline, and the box floats over the composite with the hole, with no
// handle held. Cancel puts the layer and `mask` back. False, with nothing
// changed, when the mask lifts no pixel or the layer has none to give.
bool lift_selection(App& app, DocumentTab& tab, std::vector<std::uint8_t> mask);

}  // namespace mesk::ordra_gui
