#pragma once
// A vector-shape tool's drag rectangle becomes a shape in the document.

#include "app/fwd.hpp"

namespace mesk::ui {
class Task;
}
namespace mesk::ordra_gui::shapes {

// Takes the active document's drag rectangle and adds the shape of the
// current tool (VectorLine .. VectorArrow4, CustomShape) built from it and
// the tool settings: to the active vector layer, or to a new vector layer
// when the active layer is no vector layer or is a locked one.
ui::Task finish_shape_drag(App& app);

}  // namespace mesk::ordra_gui::shapes
