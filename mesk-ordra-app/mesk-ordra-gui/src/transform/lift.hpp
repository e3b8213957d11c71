#pragma once
// Putting lifted pixels afloat: the step the Move tool's press and the Free
// Transform command share once they have cut the selection out of the layer.

#include "transform/transform_box.hpp"

#include <mesk/support/pixel_bytes.hpp>

#include <cstdint>
#include <vector>

namespace mesk::ordra_gui {

class App;
struct DocumentTab;

// The active layer of `tab` takes `cut` (its pixels with the hole), the
// engine's selection goes while the canvas keeps `mask` as its outline, and
// `lifted` floats over the composite with the hole, with no handle held.
// Cancel puts `before` and `mask` back.
void float_lifted_pixels(App& app, DocumentTab& tab, std::vector<std::uint8_t> mask, TransformBox lifted,
                         PixelBytes before, PixelBytes cut);

}  // namespace mesk::ordra_gui
