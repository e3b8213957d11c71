#pragma once
// Transform Selection: the selection's outline in a transform box of its own.
// The box holds the mask as the alpha of white pixels, so scaling and turning
// it by the handles gives the new mask with the same sampling as a pixel box,
// and partial values (a feathered edge) keep their share.

#include "transform/transform_box.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace mesk::ordra_gui {

class App;
struct DocumentTab;

// The box around the mask's selected pixels; none when nothing is selected
// or the mask does not fit the canvas.
std::optional<TransformBox> selection_box(const std::vector<std::uint8_t>& mask, std::uint32_t canvas_width,
                                          std::uint32_t canvas_height);

// The mask the box gives on a canvas of that size (all zero where the box
// does not reach).
std::vector<std::uint8_t> mask_from_box(const TransformBox& box, std::uint32_t canvas_width,
                                        std::uint32_t canvas_height);

// The open box holds the selection's outline rather than pixels. A box of
// pixels always floats over the composite taken when it opened (its
// backdrop); the outline's box draws nothing and takes none.
bool box_holds_outline(const DocumentTab& tab);

// Opens the box on the selection of `tab`: the layers and the engine's
// selection stay as they are until Apply; the canvas shows the outline the
// box gives while it is placed. False when nothing is selected.
bool open_selection_transform(DocumentTab& tab);

}  // namespace mesk::ordra_gui
