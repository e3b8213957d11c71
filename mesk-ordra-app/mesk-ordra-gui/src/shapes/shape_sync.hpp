#pragma once
// While the VectorSelect tool is active, the vector-shape tool settings and
// the selected shape of the active vector layer mirror each other: selecting
// a shape pulls its properties into the settings; changing a setting (or the
// primary colour) pushes that one setting into the shape through the
// engine's shape operations, as one history entry. Both do nothing without a
// selected shape on a vector layer; the push also needs the VectorSelect tool.

#include <cstdint>

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::shape_sync {

// The settings a push carries into the selected shape.
enum class ShapeSetting : std::uint8_t { StrokeWidth, Fill, Opacity, Angle, StrokeColor };

// Stroke width, opacity, hardness and fill switch; a Rect's corner radius, a
// Star's points, a Polygon's sides. Colours and the angle are not pulled.
void pull_shape_into_tool_settings(App& app);

// The one setting that changed: the stroke width, the fill switch, the
// opacity, the rotation (the settings' angle in degrees) or the stroke colour
// (the primary colour). The shape's other properties stay as they are, so a
// turned or coloured shape keeps its angle and colours when its opacity
// changes. The layer's shapes are kept in App::shape_edit_snapshot before
// the first push.
void push_tool_settings_to_shape(App& app, ShapeSetting setting);

}  // namespace mesk::ordra_gui::shape_sync
