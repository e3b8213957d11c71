#pragma once
// While the VectorSelect tool is active, the vector-shape tool settings and
// the selected shape of the active vector layer mirror each other: selecting
// a shape pulls its properties into the settings; changing a setting (or the
// primary colour) pushes every setting into the shape through the engine's
// shape operations, each one history entry. Both do nothing without a
// selected shape on a vector layer; the push also needs the VectorSelect tool.

#include "app/fwd.hpp"

namespace mesk::ordra_gui::shape_sync {

// Stroke width, opacity, hardness and fill switch; a Rect's corner radius, a
// Star's points, a Polygon's sides. Colours and the angle are not pulled.
void pull_shape_into_tool_settings(App& app);

// Stroke width, fill switch, opacity, hardness, rotation, stroke colour
// (primary) and fill colour (secondary), in this order; the layer's shapes
// are kept in App::shape_edit_snapshot before the first push.
void push_tool_settings_to_shape(App& app);

}  // namespace mesk::ordra_gui::shape_sync
