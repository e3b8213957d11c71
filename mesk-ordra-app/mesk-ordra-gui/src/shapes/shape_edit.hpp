#pragma once
// The running edit of single vector shapes (the VectorSelect tool and the
// Geometry panel): what the handlers share, and the end of an edit whose
// document is no longer the active one.

#include "app/fwd.hpp"

#include <mesk/protocol/transform_handle.hpp>
#include <mesk/protocol/vector_shape.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace mesk::ordra_gui::shapes {

// The handle of the active document's selected shape under (x, y): its box
// (a FreePath's point bounds) turned by its rotation, at the document's
// zoom; None without a selected shape on a vector layer.
protocol::TransformHandle hit_test_selected_shape(const App& app, float x, float y);

// Clears the document's selection, live shape and handle and the App's
// snapshot and drag.
void reset_shape_edit(App& app, DocumentTab& tab);

// When the snapshot or the drag belongs to a document other than the active
// one (a switch, a close), that edit ends: its document (if still open)
// loses its selection and live shape, and nothing of it can be written into
// the active document. Run after every message.
void end_inactive_shape_edit(App& app);

// How history entries name a shape: its own name, else its kind ("Rect",
// an SvgShape's figure name, "Path").
std::string shape_label(const protocol::VectorShape& shape);

// Runs `edit`, an engine edit of the box or the turn of shape `index` of the
// layer `layer_id` that records one entry. When that shape is the layer's
// only one, the edit moves, scales or turns the whole layer: its mask goes
// along the same way, in the same entry.
void edit_with_layer_mask(DocumentTab& tab, std::uint64_t layer_id, std::size_t index,
                          const std::function<void()>& edit);

}  // namespace mesk::ordra_gui::shapes
