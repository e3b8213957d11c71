#pragma once
// The floating box over a layer's mask: while the mask is being edited, the
// Move tool and Free Transform lift the selected greys of the mask instead
// of the layer's pixels, and the box moves, scales and turns them. The
// layer's pixels stay where they are.

#include "transform/transform_box.hpp"

#include <mesk/document/commands.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mesk::ordra_gui {

class App;
struct DocumentTab;

// Cuts the greys `selection` takes out of the active layer's mask into a
// floating box, the share each selected pixel gives up replaced by the
// mask's value beyond its edges; the canvas keeps `selection` as its
// outline and shows the layer through the mask with the box drawn in.
// Cancel puts the mask back. False, with nothing changed, when nothing is
// selected or the layer has no mask.
bool lift_mask_selection(App& app, DocumentTab& tab, std::vector<std::uint8_t> selection);

// Makes the open box, just pasted over the active layer, a box of the
// mask being edited: its colours become greys (luma, the alpha kept) and
// Apply draws them into the mask. False, with the box left as it was, when
// the layer has no mask.
bool float_over_mask(DocumentTab& tab);

// Draws the open box into its layer's mask over the mask the lift left,
// after putting back what it covered before (`previous`), and composites
// the canvas again where either lies. The history is not touched.
void stage_mask_box_preview(DocumentTab& tab, std::optional<DirtyRect> previous);

// Puts `box` down into the mask of the layer it was lifted from, over the
// mask the lift left: one history entry labelled `label` from `before`, the
// mask as it was. A box that gives the mask it had records nothing and puts
// `before` back as it was stored. True when the entry was recorded.
bool apply_mask_box(DocumentTab& tab, const TransformBox& box, std::optional<std::uint64_t> layer, PixelBytes under,
                    document::MaskState before, const std::string& label);

// Gives the layer its mask back as it was before the lift.
void restore_mask(DocumentTab& tab, std::optional<std::uint64_t> layer, document::MaskState before);

}  // namespace mesk::ordra_gui
