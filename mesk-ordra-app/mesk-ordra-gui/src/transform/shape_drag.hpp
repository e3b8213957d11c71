#pragma once
// Moving, resizing and rotating a vector shape by its handles. Every pointer
// move starts again from the state taken at the press, so a drag never
// accumulates rounding.

#include <mesk/protocol/transform_handle.hpp>
#include <mesk/protocol/vector_shape.hpp>

namespace mesk::ordra_gui::transform {

struct ShapeDragState {
    protocol::VectorShape start_shape;  // the shape as it was at the press
    float start_x = 0;                  // the press point, canvas pixels
    float start_y = 0;
    protocol::TransformHandle handle = protocol::TransformHandle::None;
};

// The 15-degree step of a rotation with snapping.
inline constexpr float kRotationSnap = 0.2617994f;

// The shape for the pointer at (x, y): moved (Inside), resized by one of the
// eight handles (in the shape's own rotated frame, with keep_aspect and
// from_centre) or rotated (Rotate, snapped to 15 degrees with
// snap_rotation). A Line or Arrow keeps its direction when resized: each end
// point follows the edge it lay on. Whatever fails (non-finite input, a
// result without a finite box, or thinner than 1 px along a resized axis)
// gives an unchanged copy of the start shape.
protocol::VectorShape drag_vector_shape(const ShapeDragState& state, float x, float y, bool keep_aspect,
                                        bool from_centre, bool snap_rotation);

}  // namespace mesk::ordra_gui::transform
