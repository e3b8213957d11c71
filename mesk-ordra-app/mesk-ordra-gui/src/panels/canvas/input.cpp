// The Canvas panel's input: the active document's canvas fields and the App
// values the canvas and its overlay show.
#include "panels/canvas/input.hpp"

#include "painting/inline_text_editor.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "settings/ui_metrics.hpp"
#include "shapes/create.hpp"
#include "tasks/run.hpp"
#include "text/text_box.hpp"
#include "text/text_caret.hpp"

#include <mesk/engine_api/engine.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_gui::canvas {

namespace {

std::optional<Quad> drag_quad(const std::optional<PointDrag>& d) {
    if (!d) return std::nullopt;
    // The corners stay in drag order: a drag from (10, 20) to (4, 8) gives {10, 20, 4, 8}. The
    // gradient line needs that direction; the code that draws boxes sorts the corners itself.
    return Quad{d->start.first, d->start.second, d->current.first, d->current.second};
}

// The box and angle of a vector shape: its corners' bounds (a FreePath's
// point bounds, unrotated).
std::pair<Quad, float> shape_bounds_of(const protocol::VectorShape& shape) {
    const auto b = shape.normalized_bounds();
    return {Quad{b.x1, b.y1, b.x2, b.y2}, shape.is_free_path() ? 0.0f : shape.angle()};
}

}  // namespace

// Fills what the document tab alone can tell. The App overload starts from this result and adds
// the tool, the settings and the theme, so callers that stop here get the defaults for those
// fields.
PanelInput panel_input(const DocumentTab& tab, float selection_phase, std::uint32_t modifiers, bool space_held) {
    const auto& doc = tab.engine.document;
    PanelInput in{
        .canvas_w = doc.width,
        .canvas_h = doc.height,
        .composite_pixels = tab.composite_pixels,
        .selection_overlay = tab.selection_overlay,
        .cells = UploadCells{tab.dirty_region, tab.full_upload, tab.selection_dirty, tab.upload_ticket,
                             tab.unconfirmed_region, tab.unconfirmed_full, tab.unconfirmed_selection},
        .zoom = tab.zoom,
        .pan_offset = tab.pan_offset,
        .quick_mask = tab.quick_mask,
        .selection_phase = selection_phase,
        .modifiers = modifiers,
        .space_held = space_held,
    };
    CanvasProgram& o = in.overlay;
    o.lasso_points = tab.lasso_points;
    o.polygon_points = tab.polygon_points;
    o.transform_box = tab.transform;
    // This quad holds a position and a size, unlike the drags below, which hold two corners.
    // draw_crop_frame relies on that.
    if (tab.crop.rect) o.crop_rect = Quad{tab.crop.rect->x, tab.crop.rect->y, tab.crop.rect->width, tab.crop.rect->height};
    o.crop_visible = tab.crop.visible;
    // The pan, zoom and canvas size go to the GPU canvas and to the overlay alike. They must be
    // the same values, or the outlines would drift off the picture.
    o.pan = tab.pan_offset;
    o.selection_drag = drag_quad(tab.selection_rect_drag);
    o.shape_drag = drag_quad(tab.shape_drag);
    o.gradient_line = drag_quad(tab.gradient_drag);
    o.canvas_width = doc.width;
    o.canvas_height = doc.height;
    o.zoom = tab.zoom;
    o.rotate_angle = tab.shape_rotation;
    o.rotate_hint = tab.shape_rotation_snap;
    o.active_shape_handle = tab.shape_handle;
    o.selection_mode = selection::combine_mode(modifiers, tab.selection_mode);
    // What the tab believes about the widget. CanvasProgram::update compares it with the real
    // bounds and reports a difference.
    o.reported_viewport = tab.viewport_size;
    o.reported_origin = {tab.canvas_bounds.x, tab.canvas_bounds.y};
    in.viewport_size = tab.viewport_size;

    // The selected shape's box: the floating shape, else the selected shape
    // of the active vector layer.
    if (tab.floating_shape) {
        auto [box, angle] = shape_bounds_of(*tab.floating_shape);
        o.shape_box = box;
        o.shape_angle = angle;
        // Set for a floating shape only. A shape that already lies in a layer gets its box and
        // handles but no extra outline.
        o.pending_shape = tab.floating_shape;
    } else if (tab.selected_shape && doc.active_layer < doc.layers.size()) {
        // The layer index, the layer's kind and the shape index are each checked, since a
        // selection may outlast what it points to. If one check fails, shape_box stays empty and
        // no handles are drawn or hit.
        if (auto* v = std::get_if<protocol::layer_data::Vector>(&doc.layers[doc.active_layer].data);
            v && *tab.selected_shape < v->shapes.size()) {
            auto [box, angle] = shape_bounds_of(v->shapes[*tab.selected_shape]);
            o.shape_box = box;
            o.shape_angle = angle;
        }
    }
    in.shape_bounds = o.shape_box;

    // The clone stamp's source and offset.
    const auto& clone = tab.engine.clone_stamp;
    // The marker needs both a source point and a snapshot, while the offset below needs the point
    // and an origin.
    if (clone.source_point && clone.source_snapshot) o.clone_source = Point2{clone.source_point->x, clone.source_point->y};
    if (clone.source_point) {
        // The origin of the running stroke comes first; the aligned one stands in when there is
        // none. With neither, the offset stays empty and the preview shows the source point
        // itself.
        const auto& origin = clone.stroke_origin ? clone.stroke_origin : clone.aligned_origin;
        if (origin) {
            const auto& s = *clone.source_point;
            // The overlay adds this offset to the pointer, negated on a mirrored axis. With the
            // source at 100 and the origin at 40, the plain offset is 60 and a pointer at 50
            // samples 110; mirrored, the offset is 140 and the same pointer samples 90.
            o.clone_offset = Point2{clone.settings.mirror_x ? s.x + origin->x : s.x - origin->x,
                                    clone.settings.mirror_y ? s.y + origin->y : s.y - origin->y};
        }
    }
    in.editing_mask = tab.engine.editing_mask();
    return in;
}

ordra_canvas_core::ShaderCanvas shader_canvas_for(const DocumentTab& tab, float selection_phase,
                                                  std::uint32_t modifiers, bool space_held) {
    return shader_canvas_for(panel_input(tab, selection_phase, modifiers, space_held));
}

namespace {

// The canvas background chosen in Preferences: 0 the checkerboard, then
// white, black and medium grey.
float canvas_backdrop(std::uint8_t canvas_bg) {
    switch (canvas_bg) {
        case 1: return 1.0f;
        case 2: return 0.0f;
        case 3: return 0.5f;
        // A stored value outside 1 to 3 also ends here, so an unknown setting still gives a valid
        // background.
        default: return ordra_canvas_core::kCheckerBackdrop;
    }
}

}  // namespace

PanelInput panel_input(const App& app) {
    const DocumentTab& tab = app.active_tab();
    const ToolSettings& ts = app.settings.tool_settings;
    PanelInput in = panel_input(tab, app.selection_phase, app.modifiers, app.tool_state.space_held);
    in.backdrop = canvas_backdrop(app.settings.canvas_bg);
    in.selection_turns = app.selection_phase_turns;
    // The instant is handed over only when the tab has a selection to outline.
    if (tab.selection_bounds) in.selection_phase_at = app.last_update_instant;
    CanvasProgram& o = in.overlay;
    const protocol::Tool tool = app.tool_state.tool;
    o.tool = tool;
    // The drag as the shape will be made: square with Shift, about the press with Alt.
    if (o.shape_drag) {
        // The tab overload left the raw drag here. It is replaced now because the tool kind, which
        // the box depends on, comes from App.
        const auto& d = *o.shape_drag;
        const protocol::ShapeBox b = shapes::dragged_shape_box(tool.kind, {d[0], d[1], d[2], d[3]}, app.modifiers);
        o.shape_drag = Quad{b.x1, b.y1, b.x2, b.y2};
    }
    in.tool_name = protocol::tool_name(tool);
    in.held_by = tasks::document_progress(app, tab.serial);

    // The frame of the text layer being edited in place.
    if (tab.text_edit) {
        // The layer or its text data may be missing; then the box stays empty, while the caret is
        // still asked for.
        if (auto layer = tab.text_edit->layer()) {
            if (auto data = tab.engine.text_layer_data(*layer)) {
                o.text_box = text_box_bounds(*layer, std::move(*data), ts.text_origin);
            }
        }
        o.text_caret = text_caret(tab.engine, *tab.text_edit);
    }

    o.clone_settings = {ts.clone_size, ts.clone_smooth, ts.clone_mirror_x, ts.clone_mirror_y};
    o.clone_sampling = app.clone_pick_armed;
    const auto& clone = tab.engine.clone_stamp;
    // draw_clone_preview shows nothing without this snapshot, so these conditions also switch the
    // preview off while a new source is being picked.
    if (tool.kind == protocol::ToolKind::CloneStamp && !app.clone_pick_armed && clone.source_point &&
        clone.source_snapshot)
        o.clone_source_snapshot = CloneSourceSnapshot{tab.composite_pixels, tab.engine.document.width,
                                                      tab.engine.document.height};

    // While a stabilized stroke runs, the outline follows the smoothed point.
    const auto& st = app.tool_state;
    // Left empty for a window of 1 or less and until a first smoothed point exists; the brush
    // outline then sits at the pointer.
    if (st.stroke_active && st.stabilizer.window > 1 && st.stabilizer.has_smoothed)
        o.brush_point = st.stabilizer.last_smoothed;
    o.pen_pressure = app.tablet_input->pressure();
    o.star_points = ts.vector_points;
    o.polygon_sides = ts.vector_sides;
    o.rect_radius = ts.vector_radius;
    // The diameter of the cursor ring. These three tools keep sizes of their own; the clone
    // stamp's ring takes its size from clone_settings instead.
    switch (tool.kind) {
        case protocol::ToolKind::SpotRemoval: o.brush_size = ts.spot_size; break;
        case protocol::ToolKind::RedEyeRemoval: o.brush_size = ts.red_eye_size; break;
        case protocol::ToolKind::Recolor: o.brush_size = ts.recolor_size; break;
        default: o.brush_size = st.brush.size; break;
    }
    o.stroke_active = st.stroke_active;
    o.corner_hint = tab.shape_aspect_lock;
    o.wheel_inverted = app.settings.scroll_invert;
    in.inline_editor = inline_editor_input(tab);
    in.mask_notice = app.tool_notice;
    in.palette = current_theme_palette(app.theme);
    const UiMetrics metrics = app.settings.ui_metrics();
    in.font = metrics.font;
    in.text_size = metrics.panel_text_size;
    in.small_text_size = metrics.small_text_size;
    return in;
}

}  // namespace mesk::ordra_gui::canvas
