#pragma once
// A vector-shape tool's drag rectangle becomes a shape in the document.

#include "app/fwd.hpp"

#include <mesk/protocol/tool.hpp>
#include <mesk/protocol/vector_shape.hpp>

#include <cstdint>

namespace mesk::ui {
class Task;
}
namespace mesk::ordra_gui::shapes {

// The box a shape tool's drag stands for, from the press point (x1, y1) to
// the pointer (x2, y2), with the modifier keys held: Shift makes the figure
// as high as it is wide (a line keeps its length and turns in 15-degree
// steps; an arrow, which Shift turns in those steps itself, is left as
// dragged), Alt grows it from the press point as its centre. The corners
// stay in the order of the drag.
protocol::ShapeBox dragged_shape_box(protocol::ToolKind tool, protocol::ShapeBox drag, std::uint32_t modifiers);

// Takes the active document's drag rectangle and adds the shape of the
// current tool (VectorLine .. VectorArrow4, CustomShape) built from it and
// the tool settings: to the active vector layer, or to a new vector layer
// when the active layer is no vector layer or is a locked one.
ui::Task finish_shape_drag(App& app);

}  // namespace mesk::ordra_gui::shapes
