#pragma once
// The outline of a vector shape while it is dragged: one thin line per
// outline path, following the shape's kind, box and rotation, in widget
// pixels. Outlines only: no fill, handles or nodes.

#include <mesk/protocol/vector_shape.hpp>
#include <mesk/ui/geometry_frame.hpp>

namespace mesk::ordra_gui::canvas {

// Strokes the outline of `shape`; canvas point (0, 0) lies at the origin.
void draw_shape_overlay(ui::Frame& frame, const protocol::VectorShape& shape, float origin_x, float origin_y,
                        float zoom, const ui::Stroke& stroke);

// One closed ellipse of segments + 1 points in screen values (no rotation,
// no zoom); a negative count gives an empty path.
void stroke_ellipse(ui::Frame& frame, float centre_y, int segments, float left, float rx, float ry,
                    const ui::Stroke& stroke);

}  // namespace mesk::ordra_gui::canvas
