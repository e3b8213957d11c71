// The Properties panel's input. The panel's controls send the messages of the
// layer, tool-setting, vector, shape, colour and text handler groups; it has
// no handlers of its own.
#include "panels/properties/input.hpp"
#include "app/app.hpp"
#include "app/welcome.hpp"
#include "document/document_tab.hpp"
#include "panels/tool_settings/input.hpp"
#include "shapes/create.hpp"
#include "theme/shared_theme.hpp"

namespace mesk::ordra_gui::panels::properties {

namespace {

// Keeps the corners in drag order and does not sort them: a drag from (30, 40) to (10, 5) gives
// 30, 40, 10, 5.
std::optional<DragRect> drag_rect(const std::optional<PointDrag>& drag) {
    if (!drag) return std::nullopt;
    return DragRect{drag->start.first, drag->start.second, drag->current.first, drag->current.second};
}

}  // namespace

// Filled in two stages: first the values of the tool, settings and theme, then those of the active
// document. When no document is shown the function returns between them, and the document fields
// keep their defaults.
Input input(const App& app) {
    Input in;
    const ToolState& t = app.tool_state;
    in.tool = t.tool;
    in.brush = BrushValues{t.brush.size,         t.brush.opacity,       t.brush.hardness,    t.brush.variant_amount,
                           t.brush_cyclic_speed, t.brush.color_variant, t.brush_cyclic_color};
    in.settings = app.settings.tool_settings;
    in.primary_color = app.primary_color;
    in.secondary_color = app.secondary_color;
    in.text_size_input = app.text_size_input;
    in.text_angle_input = app.text_angle_input;
    in.font_names = app.font_names;
    in.metrics = app.settings.ui_metrics();
    // Without a recolor source the field keeps its default, so the panel can tell that no colour
    // is locked.
    if (app.recolor_source) {
        const auto& c = app.recolor_source->rgba;
        in.recolor_locked_source = pack_rgba(c[0], c[1], c[2], c[3]);
    }
    in.clone = tool_settings::clone_input(app);
    in.palette = current_theme_palette(app.theme);

    // The welcome card shows the tool's values, nothing of the blank document behind it.
    if (!document_shown(app)) return in;
    const DocumentTab& tab = app.active_tab();
    const auto& doc = tab.engine.document;
    if (const auto id = doc.active_layer_id()) {
        // The summary comes from the cached rows, which may not list the layer yet; its fields
        // other than the id then keep their defaults.
        for (const auto& row : tab.layer_rows)
            if (row.id == *id) {
                in.layer = LayerSummary{row.id,         row.name,  row.opacity, row.visible, row.blend_mode,
                                        row.layer_type, row.width, row.height};
                break;
            }
        // Controls of the Layer Info block address the active layer even
        // before the cached rows list it.
        in.layer.id = *id;
        // shapes() gives null for a layer without shape data, and in.shapes is then left as it
        // was.
        if (const auto* shapes = doc.layers[doc.active_layer].data.shapes()) in.shapes = *shapes;
    }
    // Filled only while a text edit is open, so an empty text_edit means that none is. The
    // orientation and alignment enums are passed on as plain bytes.
    if (tab.text_edit) {
        const InlineTextEdit& edit = *tab.text_edit;
        TextEditSummary summary;
        summary.editing_layer = edit.editing_layer_id;
        summary.live_layer = edit.new_layer_id;
        summary.text = edit.text;
        summary.font = edit.font;
        summary.effects = edit.effects;
        summary.size = edit.size;
        summary.angle = edit.angle;
        summary.color = edit.color;
        summary.orientation = static_cast<std::uint8_t>(edit.orientation);
        summary.alignment = static_cast<std::uint8_t>(edit.alignment);
        in.text_edit = summary;
    }
    in.selected_shape = tab.selected_shape;
    // The box comes from dragged_shape_box with the current tool kind and modifier keys, so the
    // panel shows the adjusted shape and not the raw pointer corners. The selection drag below is
    // passed on unadjusted.
    if (tab.shape_drag) {
        const auto& d = *tab.shape_drag;
        const protocol::ShapeBox b = shapes::dragged_shape_box(
            app.tool_state.tool.kind, {d.start.first, d.start.second, d.current.first, d.current.second},
            app.modifiers);
        in.shape_drag = DragRect{b.x1, b.y1, b.x2, b.y2};
    }
    in.selection_drag = drag_rect(tab.selection_rect_drag);
    in.canvas_width = tab.engine.document.width;
    in.canvas_height = tab.engine.document.height;
    return in;
}

}  // namespace mesk::ordra_gui::panels::properties
