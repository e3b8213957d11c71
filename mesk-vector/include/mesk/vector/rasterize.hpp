#pragma once
// Drawing a vector layer's shapes into its own pixel buffer: outlines built
// per kind, turned about the box centre, filled and stroked with the fill and
// stroke primitives.

#include <cstdint>
#include <vector>

#include "mesk/protocol/layer_fwd.hpp"
#include "mesk/protocol/vector_shape.hpp"

namespace mesk::vector {

using Outline = std::vector<protocol::PointF>;

// Star points and polygon sides above this are not drawn: the outline would be
// allocated at that size.
inline constexpr std::uint32_t kMaxShapeVertices = 10'000;

// Draws every shape of a Vector layer in list order over the buffer's content;
// a layer with other content is left alone.
void rasterize_vector_shapes(protocol::Layer& layer);

// Draws one shape into the layer.
void render_vector_shapes(protocol::Layer& layer, const protocol::VectorShape& shape);

// The closed loops an SVG-content shape is drawn with: its SVG fitted to the
// box, mirrored as its corners are ordered and turned by its angle. They are
// filled together under the non-zero rule and each outlined. Empty when the
// SVG text cannot be read.
std::vector<Outline> svg_shape_loops(const protocol::shape::SvgShape& shape);

// An axis-aligned ellipse, starting at its rightmost point and running
// clockwise on screen.
Outline ellipse_outline(float cx, float cy, float rx, float ry);

// The outline the standard sequence fills and strokes for the box kinds Rect,
// Circle, Star, Polygon, Rhombus, Heart, Bubble, Cross, Crescent, Bolt, Arrow4
// and the gear's toothed ring, before any rotation; empty for other kinds and
// for stars or polygons beyond kMaxShapeVertices.
Outline shape_outline(const protocol::VectorShape& shape);

// The closed outline a shape is filled within, where it is one: a free path's
// points, or the outline above turned by the shape's angle. Empty for the
// kinds drawn in several parts (line, arrow, cylinder, gear, SVG content).
Outline filled_outline(const protocol::VectorShape& shape);

}  // namespace mesk::vector
