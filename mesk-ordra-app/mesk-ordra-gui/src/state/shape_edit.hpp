#pragma once
// The editing of single vector shapes with the VectorSelect tool and the
// Geometry panel. The snapshot and the drag name the document they belong to
// (DocumentTab::serial), so neither can write into a layer of another
// document; the edit ends when that document stops being the active one.

#include "transform/shape_drag.hpp"

#include <mesk/protocol/vector_shape.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::state {

// The shapes of a layer as they were when editing began there; Cancel writes
// them back.
struct ShapeEditSnapshot {
    std::uint64_t document = 0;
    std::uint64_t layer_id = 0;
    std::vector<protocol::VectorShape> shapes;
};

// A drag of the selected shape or one of its handles, from the press to the
// release: the shape at the press, its place and the grabbed handle.
struct ShapeDrag {
    std::uint64_t document = 0;
    std::uint64_t layer_id = 0;
    std::size_t shape_index = 0;
    transform::ShapeDragState drag;
};

struct ShapeEdit {
    std::optional<ShapeEditSnapshot> shape_edit_snapshot;
    std::optional<ShapeDrag> shape_drag;
    // Present while a VectorSelect press holds a shape or a handle: the last
    // pointer position, canvas pixels.
    std::optional<std::pair<float, float>> vector_select_drag;
    // The live shape's box (left, top, right, bottom) and rotation (radians)
    // while a drag runs.
    std::optional<protocol::ShapeBox> shape_live_bounds;
    std::optional<float> shape_live_angle;
    // The two shapes of the next path boolean.
    std::optional<std::size_t> boolean_operand_a;
    std::optional<std::size_t> boolean_operand_b;
};

}  // namespace mesk::ordra_gui::state
