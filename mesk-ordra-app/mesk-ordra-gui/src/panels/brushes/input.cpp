/*
 * Copies the tool state, the chosen category, the primary colour and the metrics out of the
 * application into one value, which the panel's view can then use without the App.
 */
#include "panels/brushes/input.hpp"

#include "app/app.hpp"
#include "app/chrome_views.hpp"

namespace mesk::ordra_gui::panels::brushes {

Input input(const App& app, const ThemePalette& palette) {
    const ToolState& t = app.tool_state;
    Input in;
    in.brush.brush_type = static_cast<std::uint32_t>(t.brush_type);
    in.brush.size = t.brush.size;
    in.brush.opacity = t.brush.opacity;
    in.brush.hardness = t.brush.hardness;
    in.brush.cyclic_color = t.brush_cyclic_color;
    in.brush.angle = t.brush.angle;
    in.brush.roundness = t.brush.roundness;
    in.brush.angle_variance = t.brush_angle_variance;
    in.category = category_from_byte(app.brush_category);
    in.list_open = app.brush_category_list_open;
    // The presets are copied because view() moves them on into the grid's context; the tool state
    // keeps its own.
    in.custom_presets = t.custom_brushes;
    in.selected_preset = t.selected_preset;
    in.primary = app.primary_color;
    in.palette = palette;
    in.metrics = chrome::ui_metrics(app);
    return in;
}

}  // namespace mesk::ordra_gui::panels::brushes
