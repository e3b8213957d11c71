#pragma once
// The floating transform on a document: its preview drawn into the tab's
// composite copy (the layers stay untouched until Apply), and Apply, which
// draws the box into its layer as one history entry.

#include "transform/transform_box.hpp"

#include <mesk/document/commands.hpp>
#include <mesk/support/pixel_bytes.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mesk::engine_api {
class Engine;
}

namespace mesk::ordra_gui {

struct DocumentTab;

// The canvas rectangle the preview of the open box draws on: the box's own
// bounds, or the whole canvas when the box's layer draws styles, which the
// preview shows on the box as Apply will. None without a box.
std::optional<DirtyRect> transform_preview_reach(const DocumentTab& tab);

// Puts back the `previous` rectangle (what the box covered before this
// change) from composite_before_transform, draws the box over the composite
// and stages the union of both rectangles for the canvas. Nothing is staged
// when neither rectangle exists. A box on the selection's outline only
// shows the outline it gives.
void stage_transform_preview(DocumentTab& tab, std::optional<DirtyRect> previous);

// Draws the box into a copy of the target layer (the layer with id `layer`,
// or the active layer without one) and makes the copy the layer's pixels;
// with `mask`, that becomes the layer's mask too. One entry named
// `history_name` is recorded when the pixels differ from `before` or the
// mask changed. Nothing happens for a box without pixels or size, an empty
// canvas or a missing layer. True when the entry was recorded.
bool transform_apply(engine_api::Engine& engine, const TransformBox& box, std::uint32_t canvas_width,
                     std::uint32_t canvas_height, PixelBytes before, const std::string& history_name,
                     std::optional<std::uint64_t> layer = std::nullopt,
                     std::optional<document::MaskState> mask = std::nullopt);

// Takes the open box of pixels away without putting it down: what it lifted
// stays out of its layer, as one history entry labelled `label` when that
// changes the layer or its mask (a pasted picture changes neither), and the
// selection the box was lifted with comes back. False, with nothing done,
// without a box or with a box on the selection's outline.
bool discard_floating_box(DocumentTab& tab, const std::string& label);

}  // namespace mesk::ordra_gui
