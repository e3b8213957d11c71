// The painting road: canvas press, drag and release with the painting tools,
// the Recolor session, the clone stamp, the fill, colour pick and retouch
// tools, and the poll that records strokes finished in the background. The
// other tools get their follow-up messages here.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "dialogs/hosting.hpp"
#include "document/document_tab.hpp"
#include "messages/clone.hpp"
#include "messages/colours.hpp"
#include "messages/painting.hpp"
#include "messages/selection.hpp"
#include "messages/shapes.hpp"
#include "messages/text_box.hpp"
#include "messages/ticks.hpp"
#include "messages/tool_drags.hpp"
#include "messages/transform.hpp"
#include "painting/clone_stamp_messages.hpp"
#include "painting/press.hpp"
#include "painting/red_eye_tool.hpp"
#include "settings/control_ranges.hpp"
#include "tasks/document_work.hpp"
#include "tasks/filter.hpp"
#include "tools/tool_traits.hpp"
#include "transform/selection_box.hpp"

#include <mesk/engine_api/fill_job.hpp>
#include <mesk/engine_api/mask_paint.hpp>
#include <mesk/ordra_canvas_core/perf.hpp>
#include <mesk/selection/mask_pool.hpp>
#include <mesk/support/log.hpp>
#include <mesk/support/numeric.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <optional>

namespace mesk::ordra_gui::handlers {

using namespace std::chrono_literals;
using engine_api::CloneStampError;
using protocol::ToolKind;
namespace perf = ordra_canvas_core::perf;

std::uint64_t active_layer_id(const DocumentTab& tab) { return tab.engine.document.active_layer_id().value_or(0); }

std::optional<std::vector<std::uint8_t>> selection_copy(const DocumentTab& tab) {
    const auto& mask = tab.engine.document.selection_mask;
    if (!mask) return std::nullopt;
    return std::vector<std::uint8_t>(mask->begin(), mask->end());
}

void remember_selection(DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    tab.selection_steps.record(
        doc.history, doc.selection_mask ? selection::KeptSelection(*doc.selection_mask) : selection::KeptSelection());
    tab.reselected = false;
}

void remember_selection(DocumentTab& tab, std::optional<std::vector<std::uint8_t>> previous) {
    tab.selection_steps.record(tab.engine.document.history, selection::KeptSelection::of(previous));
    // The step keeps its packed copy: the mask's storage serves the next one.
    if (previous) mesk::selection::recycle_mask(std::move(*previous));
    tab.reselected = false;
}

void remember_entry_selection(DocumentTab& tab, std::optional<std::vector<std::uint8_t>> before) {
    const auto& doc = tab.engine.document;
    auto after = doc.selection_mask ? selection::KeptSelection(*doc.selection_mask) : selection::KeptSelection();
    tab.selection_steps.record_entry(doc.history, selection::KeptSelection::of(before), std::move(after));
}

void deselect_with_step(DocumentTab& tab, std::uint64_t pushes, std::optional<std::vector<std::uint8_t>> before) {
    if (tab.engine.document.history.pushes() == pushes) {
        if (tab.engine.document.selection_mask) remember_selection(tab, std::move(before));
        tab.engine.deselect();
        tab.set_selection(std::nullopt);
        return;
    }
    tab.engine.deselect();
    tab.set_selection(std::nullopt);
    remember_entry_selection(tab, std::move(before));
}

void record_point(ToolState& ts, std::pair<float, float> point, InputInstant at) {
    ts.last_stroke_point = point;
    ts.last_input_instant = at;
}

const protocol::Layer* closing_group(const document::Document& doc, std::size_t index) {
    if (index >= doc.layers.size()) return nullptr;
    std::optional<std::uint64_t> parent = doc.layers[index].parent_id;
    // Bounded by the list's length, so a parent loop in a damaged file ends.
    for (std::size_t step = 0; parent && step < doc.layers.size(); ++step) {
        const auto it = std::ranges::find(doc.layers, *parent, &protocol::Layer::id);
        if (it == doc.layers.end()) return nullptr;
        if (it->locked || !it->visible) return &*it;
        parent = it->parent_id;
    }
    return nullptr;
}

// Why a press of a tool that changes pixels found nothing it may change.
std::string unpaintable_text(const document::Document& doc) {
    if (doc.active_layer >= doc.layers.size()) return "This tool needs a layer: none is selected";
    const protocol::Layer& layer = doc.layers[doc.active_layer];
    const protocol::Layer* group = closing_group(doc, doc.active_layer);
    std::string why;
    if (layer.locked) why = "the layer is locked";
    else if (!layer.visible) why = "the layer is hidden";
    else if (group) why = "its group \"" + group->name + "\" is " + (group->locked ? "locked" : "hidden");
    else if (layer.adjustment) why = "it is an adjustment layer";
    else if (layer.layer_type == protocol::LayerType::Group) why = "it is a group";
    else if (layer.layer_type == protocol::LayerType::Vector) why = "Vector Select moves its shapes";
    else why = "it holds no pixels";
    return "This tool cannot work on \"" + layer.name + "\": " + why;
}

namespace {

constexpr std::uint32_t kModCommand = kModControl | kModLogo;

bool is_brush_tool(ToolKind k) { return is_family(k, ToolFamily::Brush); }
bool is_retouch_tool(ToolKind k) { return is_family(k, ToolFamily::Retouch); }
bool is_shape_tool(ToolKind k) { return is_family(k, ToolFamily::Shape); }

bool canvas_input_blocked(const App& app) {
    // Dialogs whose live preview owns the canvas while they are open.
    return app.open_dialog == DialogKind::BrightnessContrast || app.open_dialog == DialogKind::HueSaturation;
}

// The composite colour under (x, y) with the primary colour's alpha, when
// the point lies on the image.
std::optional<PackedColor> pick_composite(const App& app, float x, float y) {
    const DocumentTab& tab = app.active_tab();
    if (!(x >= 0.0f) || !(y >= 0.0f)) return std::nullopt;
    const std::uint32_t px = saturate_u32(x), py = saturate_u32(y);
    const auto& doc = tab.engine.document;
    if (px >= doc.width || py >= doc.height) return std::nullopt;
    const std::uint64_t i = (std::uint64_t(py) * doc.width + px) * 4;
    if (!tab.composite_pixels) return std::nullopt;
    return tab.composite_pixels->read([&](std::span<const std::uint8_t> px) -> std::optional<PackedColor> {
        if (i + 3 >= px.size()) return std::nullopt;
        // A clear pixel shows no colour: picking it keeps the colour there was
        // instead of taking the black hidden under alpha 0.
        if (px[i + 3] == 0) return std::nullopt;
        return pack_rgba(px[i], px[i + 1], px[i + 2], std::uint8_t(app.primary_color >> 24));
    });
}

// A colour picked from the canvas becomes the primary colour, as any other
// setting of it does (the open colour selector follows).
ui::Task pick_primary(App& app, PackedColor colour) {
    group::Colours set{msg::SetPrimaryColor{colour}};
    return handle(app, set);
}

// Minimum distance between accepted stroke points.
float min_step(const ToolState& ts, ToolKind k) {
    if (k == ToolKind::Spray) return std::max(ts.brush.size * 0.5f, 2.0f);
    if (k == ToolKind::Brush || k == ToolKind::Eraser) return std::max(ts.brush.size * 0.12f, 1.0f);
    return 1.0f;
}

// Dab spacing along the path: min(max(p, 0.1) x size / 2, d_min), with p the
// lower of the new and the path's last pressure.
float dab_spacing(const ToolState& ts, float pressure, float d_min) {
    float p = pressure;
    if (ts.stroke_curve && ts.stroke_curve->point) {
        const float last = ts.stroke_curve->point->pressure;
        p = std::isnan(p) ? last : std::isnan(last) ? p : std::min(p, last);
    }
    return std::min(std::max(p, 0.1f) * ts.brush.size * 0.5f, d_min);
}

// Pen segments are painted by the engine's line painter, which also grows the
// running stroke's undo area.
void pen_line(engine_api::Engine& engine, std::uint64_t layer, std::pair<float, float> from,
              std::pair<float, float> to, float pressure) {
    engine.paint_line_on_layer(layer, from.first, from.second, to.first, to.second, pressure);
}

// Paints one accepted point of a Brush, Eraser or Spray stroke.
void paint_points(App& app, std::uint64_t layer, float x, float y, float pressure, float d_min, bool final) {
    auto& engine = app.active_tab().engine;
    ToolState& ts = app.tool_state;
    const ToolKind k = ts.tool.kind;
    if ((k == ToolKind::Brush || k == ToolKind::Eraser) && ts.stroke_curve) {
        const float spacing = dab_spacing(ts, pressure, d_min);
        for (const PathPoint& p : ts.stroke_curve->interpolate_to(x, y, pressure, spacing, final))
            engine.stroke_to(layer, p.x, p.y, p.pressure);
    } else {
        engine.stroke_to(layer, x, y, pressure);
    }
}

// The size setting of a brush tool, which a Shift-drag resizes.
float* tool_size_setting(App& app) {
    const ToolKind k = app.tool_state.tool.kind;
    return is_brush_tool(k) ? tool_size_field(app.settings.tool_settings, k) : nullptr;
}

// Messages for tools whose drags and releases are handled by their own messages.
ui::Task drag_follow_up(App& app, float x, float y) {
    const ToolKind k = app.tool_state.tool.kind;
    const bool active = app.tool_state.stroke_active;
    if (k == ToolKind::Select) return ui::Task::done(msg::SelectRectDrag{x, y});
    if (k == ToolKind::Lasso && active) return ui::Task::done(msg::LassoPoint{x, y});
    if ((k == ToolKind::Gradient || k == ToolKind::VisionSelect) && active)
        return ui::Task::done(msg::GradientDrag{x, y});
    if (is_shape_tool(k)) return ui::Task::done(msg::ShapeDragUpdate{x, y});
    if (k == ToolKind::Crop) return ui::Task::done(msg::CropDrag{x, y});
    if (k == ToolKind::VectorSelect && app.vector_select_drag) return ui::Task::done(msg::VectorSelectDrag{x, y});
    return app.finish_update();
}

ui::Task release_follow_up(App& app) {
    const ToolKind k = app.tool_state.tool.kind;
    if (is_shape_tool(k)) return ui::Task::done(msg::ShapeDragEnd{});
    if (k == ToolKind::Select) return ui::Task::done(msg::SelectRectEnd{});
    if (k == ToolKind::Crop) return ui::Task::done(msg::CropDragEnd{});
    if (k == ToolKind::VectorSelect && app.vector_select_drag) return ui::Task::done(msg::VectorSelectRelease{});
    return app.finish_update();
}


// --- press branches ---------------------------------------------------------

ui::Task press_painting(App& app, const msg::CanvasPressed& m) {
    perf::begin_stroke();
    perf::record_input_to_update(m.input_instant);
    ToolState& ts = app.tool_state;
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    const auto [x, y] = ts.stabilizer.reset(app.settings.tool_settings.brush_stabilizer_samples, m.x, m.y);
    app.sync_brush_to_document();
    engine.set_brush_color(app.primary_color);
    const std::uint64_t layer = active_layer_id(tab);
    engine.set_active_tool(ts.tool);
    engine.set_erase(ts.tool.kind == ToolKind::Eraser);
    // The Pen paints line segments from the drags; only a mask edit strokes from the press.
    if (ts.tool.kind != ToolKind::Pen || engine.editing_mask()) {
        const float pressure = app.tablet_input->pressure();
        if (ts.tool.kind == ToolKind::Brush || ts.tool.kind == ToolKind::Eraser)
            ts.stroke_curve = StrokePathSmoother::begin(x, y, pressure);
        else
            ts.stroke_curve.reset();
        engine.begin_stroke(layer, x, y);
        engine.stroke_to(layer, x, y, pressure);
    }
    ts.stroke_active = true;
    record_point(ts, {x, y}, m.input_instant);
    ts.velocity_pressure = 1.0f;
    ts.stroke_elapsed = 0.0f;
    app.invalidate_composite();
    return app.finish_update();
}

// A fill of a large layer: the pixels to change are found off the window's
// thread, reading the layer and the selection in place while the document
// takes no edits; the changed rows are put in afterwards as one step.
ui::Task fill_as_task(App& app, std::int32_t x, std::int32_t y, std::uint8_t tolerance, bool contiguous) {
    auto job = engine_api::active_fill_job(app.active_tab().engine, x, y, app.primary_color, tolerance, contiguous);
    if (!job) return app.finish_update();
    return tasks::run_on_active_document(app, "Filling", [job = *job]() -> tasks::PutIn {
        auto plan = std::make_shared<std::optional<engine_api::FillPlan>>(engine_api::run_fill_job(job));
        return [plan, layer = job.layer_id](App& a, DocumentTab& tab) -> ui::Task {
            // A fill that changes nothing records no entry and leaves the
            // unsaved mark alone.
            if (!*plan || !engine_api::apply_fill_plan(tab.engine, layer, std::move(**plan))) return a.finish_update();
            tab.composite_marked = tab.panels_marked = true;
            return handlers::render_now(a);
        };
    });
}

ui::Task press_flood_fill(App& app, const msg::CanvasPressed& m) {
    auto& engine = app.active_tab().engine;
    // A press beside the picture has no pixel to start from: it fills
    // nothing, rather than the region at the nearest edge.
    const auto& doc = engine.document;
    if (!(m.x >= 0.0f && m.y >= 0.0f && m.x < float(doc.width) && m.y < float(doc.height))) return app.finish_update();
    const auto tolerance =
        static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, app.settings.tool_settings.flood_fill_tolerance)));
    // Strokes still finishing go into the history before the fill.
    engine.apply_all_finished_strokes();
    const auto x = std::int32_t(std::min<std::uint32_t>(saturate_u32(m.x), INT32_MAX));
    const auto y = std::int32_t(std::min<std::uint32_t>(saturate_u32(m.y), INT32_MAX));
    const bool contiguous = app.settings.tool_settings.selection_contiguous;
    // While the mask is edited the fill goes to the mask, read as grey.
    const std::uint64_t pushes = engine.document.history.pushes();
    if (engine.editing_mask())
        engine_api::flood_fill_mask(engine, x, y, app.primary_color, tolerance, contiguous);
    else if (tasks::active_layer_runs_as_task(app.active_tab()))
        return fill_as_task(app, x, y, tolerance, contiguous);
    else
        engine.flood_fill(x, y, app.primary_color, tolerance, contiguous);
    // The fill records its own entry; a fill that changes nothing (the colour
    // is there already, a press beside the picture) records none and leaves
    // the unsaved mark alone.
    if (engine.document.history.pushes() == pushes) return app.finish_update();
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

// A press on a handle of the floating box drags that handle, whatever the
// tool; none when there is no box or the press misses its handles.
std::optional<ui::Task> press_transform_handle(App& app, const msg::CanvasPressed& m) {
    DocumentTab& tab = app.active_tab();
    if (!tab.transform) return std::nullopt;
    const BoxHandle hit = tab.transform->hit_test_handle(m.x, m.y, tab.zoom);
    if (hit == BoxHandle::None) return std::nullopt;
    tab.transform_handle = hit;
    group::Transform start = msg::TransformDragStart{m.x, m.y};
    return handle(app, start);
}

// The presses a held modifier turns into something else: a colour pick or a
// brush resize for the brush and retouch tools, the pick of the colour to
// replace for Recolor, a new source for the clone stamp. None for a plain
// press.
std::optional<ui::Task> press_with_modifiers(App& app, const msg::CanvasPressed& m, ToolKind k) {
    if (is_brush_tool(k) || is_retouch_tool(k)) {
        if (m.modifiers & kModCommand) {
            if (auto colour = pick_composite(app, m.x, m.y)) return pick_primary(app, *colour);
            return app.finish_update();
        }
        if (m.modifiers & kModShift) {
            ToolState& ts = app.tool_state;
            ts.resizing_brush = true;
            ts.stroke_active = true;
            ts.resize_start_size = ts.brush.size;
            ts.resize_anchor = std::pair{m.x, m.y};
            return app.finish_update();
        }
    }
    if (k == ToolKind::Recolor && (m.modifiers & (kModAlt | kModControl))) return pick_recolor_source(app, m);
    if (k == ToolKind::CloneStamp &&
        (((m.modifiers & kModCommand) && (m.modifiers & kModAlt)) || app.clone_pick_armed))
        return set_clone_source(app, m);
    return std::nullopt;
}

// A tool that changes pixels needs a layer it may change: a locked,
// adjustment or group layer refuses the press with a notice, and so does a
// hidden one, whose change the user could not see; a vector or text layer
// gets a new raster layer above it. While the mask is edited a lock or a
// hidden layer (or group) refuses alike. None when the press goes on.
std::optional<ui::Task> prepare_paintable_layer(App& app, ToolKind k) {
    auto& engine = app.active_tab().engine;
    if (!tool_traits(k).needs_paintable) return std::nullopt;
    const auto& layers = engine.document.layers;
    const std::size_t active = engine.document.active_layer;
    // The lock covers the layer's mask too, and a hidden layer's mask shows
    // none of its change: every tool refuses them alike.
    if (engine.editing_mask()) {
        if (active < layers.size() &&
            (layers[active].locked || !layers[active].visible || closing_group(engine.document, active))) {
            show_status(app, unpaintable_text(engine.document), std::chrono::seconds(5), true);
            return app.finish_update();
        }
        return std::nullopt;
    }
    if (!engine.active_layer_is_paintable().first || (active < layers.size() && !layers[active].visible) ||
        closing_group(engine.document, active)) {
        show_status(app, unpaintable_text(engine.document), std::chrono::seconds(5), true);
        return app.finish_update();
    }
    const auto& doc = engine.document;
    if (doc.active_layer < doc.layers.size() &&
        doc.layers[doc.active_layer].layer_type != protocol::LayerType::Raster) {
        // Paint on a vector or text layer lands on a new raster layer above it.
        const std::uint64_t added = engine.add_layer("Layer");
        if (added == 0) {
            show_failure(app, std::string(kNoNewLayerText));
            return app.finish_update();
        }
        engine.set_active_layer(added);
        app.invalidate_composite();
        app.invalidate_panels();
    }
    return std::nullopt;
}

// The press of each tool family once the layer is ready for it.
ui::Task press_tool(App& app, const msg::CanvasPressed& m, ToolKind k) {
    // An edit of the layer a live filter previews on ends that preview first.
    if (is_brush_tool(k) || is_retouch_tool(k) || k == ToolKind::Recolor || k == ToolKind::CloneStamp ||
        k == ToolKind::FloodFill)
        app.end_layer_preview_before_edit();
    if (is_brush_tool(k)) return press_painting(app, m);
    if (is_shape_tool(k)) return ui::Task::done(msg::ShapeDragStart{m.x, m.y});
    switch (k) {
    case ToolKind::Recolor: return press_recolor(app, m);
    case ToolKind::CloneStamp: return press_clone(app, m);
    case ToolKind::FloodFill: return press_flood_fill(app, m);
    case ToolKind::Eyedropper:
        // A press beside the picture picks nothing, as the Command pick does.
        if (auto colour = pick_composite(app, m.x, m.y))
            return pick_primary(app, *colour);
        return app.finish_update();
    case ToolKind::RedEyeRemoval:
    case ToolKind::SpotRemoval: return press_retouch(app, m);
    case ToolKind::VectorSelect: return ui::Task::done(msg::VectorSelectPress{m.x, m.y});
    case ToolKind::Select: return ui::Task::done(msg::SelectRectStart{m.x, m.y});
    case ToolKind::Gradient: return ui::Task::done(msg::GradientDragStart{m.x, m.y});
    case ToolKind::Crop: return ui::Task::done(msg::CropDragStart{m.x, m.y});
    case ToolKind::MagicWand:
    case ToolKind::SmartSelect:
    case ToolKind::Lasso:
    case ToolKind::PolygonSelect:
    case ToolKind::VisionSelect: return press_selection_tool(app, m);
    case ToolKind::Move: return press_move(app, m);
    case ToolKind::Text: return press_text(app, m);
    case ToolKind::SmartPatch:
    case ToolKind::AiObjectRemoval: return app.finish_update();
    default:
        log::debug(kAppLogTarget, "canvas press with {} is not handled yet", protocol::tool_name(app.tool_state.tool));
        return app.finish_update();
    }
}

// --- drag branches ----------------------------------------------------------

// A Recolor session stroke; its preview is shown at the next render tick.
ui::Task drag_recolor(App& app, const msg::CanvasDragged& m) {
    if (app.recolor_session) {
        const auto& doc = app.active_tab().engine.document;
        const ToolSettings& s = app.settings.tool_settings;
        app.recolor_session->stroke_to(doc.width, doc.height, m.x, m.y, s.recolor_size, s.recolor_hardness,
                                       s.recolor_tolerance, s.recolor_opacity, s.recolor_preserve_alpha, false);
        if (app.recolor_session->changed) app.recolor_preview_pending = true;
    }
    record_point(app.tool_state, {m.x, m.y}, m.input_instant);
    return ui::Task::none();
}

// A red-eye or spot drag repeats the dab; the release records it.
ui::Task drag_retouch(App& app, const msg::CanvasDragged& m) {
    if (retouch_dab(app, m.x, m.y, nullptr)) {
        app.invalidate_composite();
        app.invalidate_panels();
    }
    record_point(app.tool_state, {m.x, m.y}, m.input_instant);
    return ui::Task::none();
}

ui::Task drag_clone(App& app, const msg::CanvasDragged& m) {
    const float pressure = app.tablet_input->pressure();
    perf::record_input_to_update(m.input_instant);
    const CloneStampError result = app.active_tab().engine.clone_stroke_to(m.x, m.y, pressure);
    if (result != CloneStampError::Ok) app.clone_message = clone_stamp::error_message(result);
    record_point(app.tool_state, {m.x, m.y}, m.input_instant);
    return ui::Task::none();
}

// The Pen paints a line segment from the last point to the stabilized one.
ui::Task drag_pen(App& app, const msg::CanvasDragged& m, std::pair<float, float> point, std::uint64_t layer) {
    ToolState& ts = app.tool_state;
    if (!ts.last_stroke_point) return ui::Task::none();
    auto& engine = app.active_tab().engine;
    const auto [lx, ly] = *ts.last_stroke_point;
    // The first segment of a Pen stroke opens the engine stroke that the release records.
    if (!engine.stroke_running()) engine.begin_stroke(layer, lx, ly);
    const float pressure = app.stroke_pressure(m.input_instant, point);
    perf::record_input_to_update(m.input_instant);
    const auto t0 = std::chrono::steady_clock::now();
    if (engine.editing_mask()) engine.stroke_to(layer, point.first, point.second, pressure);
    else pen_line(engine, layer, {lx, ly}, point, pressure);
    perf::record_duration("engine_draw", std::chrono::steady_clock::now() - t0);
    record_point(ts, point, m.input_instant);
    app.invalidate_composite();
    return ui::Task::none();
}

// A Brush, Eraser, Spray or Pen drag: Command picks the colour under it,
// Shift resizes the brush, else the stroke goes on.
ui::Task drag_brush(App& app, const msg::CanvasDragged& m) {
    ToolState& ts = app.tool_state;
    const ToolKind k = ts.tool.kind;
    if (app.modifiers & kModCommand) {
        if (auto colour = pick_composite(app, m.x, m.y)) return pick_primary(app, *colour);
        return drag_follow_up(app, m.x, m.y);
    }
    if ((app.modifiers & kModShift) && ts.resizing_brush) {
        if (ts.resize_anchor) {
            ts.brush.size = controls::kSize.clamp(m.x - ts.resize_anchor->first + ts.resize_start_size);
            if (float* setting = tool_size_setting(app)) *setting = ts.brush.size;
            app.sync_brush_to_document();
        }
        return drag_follow_up(app, m.x, m.y);
    }
    // A resize whose Shift was let go paints nothing until the release.
    if (ts.resizing_brush) return drag_follow_up(app, m.x, m.y);

    const auto point = ts.stabilizer.push(m.x, m.y);
    const std::uint64_t layer = active_layer_id(app.active_tab());
    if (k == ToolKind::Pen) return drag_pen(app, m, point, layer);

    const float d_min = min_step(ts, k);
    const float pressure = app.stroke_pressure(m.input_instant, point);
    if (ts.last_stroke_point) {
        const float dx = point.first - ts.last_stroke_point->first, dy = point.second - ts.last_stroke_point->second;
        if (std::sqrt(dx * dx + dy * dy) < d_min) return drag_follow_up(app, m.x, m.y);
    }
    perf::record_input_to_update(m.input_instant);
    const auto t0 = std::chrono::steady_clock::now();
    paint_points(app, layer, point.first, point.second, pressure, d_min, false);
    perf::record_duration("engine_draw", std::chrono::steady_clock::now() - t0);
    record_point(ts, point, m.input_instant);
    app.invalidate_composite();
    return drag_follow_up(app, m.x, m.y);
}

}  // namespace

ui::Task paint(App& app, msg::CanvasPressed& m) {
    // A press on a dialog over the canvas is the dialog's alone.
    if (app.documents.empty() || canvas_input_blocked(app) || dialogs::modal_dialog_open(app))
        return app.finish_update();
    ToolState& ts = app.tool_state;
    const ToolKind k = ts.tool.kind;
    app.last_pointer_pixel = std::pair{saturate_u32(m.x), saturate_u32(m.y)};
    // The Text tool's press places text, except on the box of Transform
    // Selection, which only that command opens and every tool leaves to it.
    if (k != ToolKind::Text || box_holds_outline(app.active_tab())) {
        if (auto dragged = press_transform_handle(app, m)) return std::move(*dragged);
    }
    // A press beside a floating box places it and does no more, as the Move
    // tool's does: the tool's own step (a new layer, a stroke, a text) would
    // otherwise start with pixels or an outline still floating, held by no
    // entry. The Eyedropper only looks.
    if (app.active_tab().transform && k != ToolKind::Eyedropper) {
        app.apply_running_transform();
        return render_now(app);
    }
    ts.last_press_instant = std::chrono::steady_clock::now();
    ts.last_press_point = std::pair{m.x, m.y};
    if (app.active_tab().engine.editing_mask() && tool_traits(k).refused_on_mask) {
        app.tool_notice = protocol::tool_name(ts.tool) + " is unavailable while MASK EDITING is active";
        return app.finish_update();
    }
    app.tool_notice.reset();
    if (auto picked = press_with_modifiers(app, m, k)) return std::move(*picked);
    if (auto refused = prepare_paintable_layer(app, k)) return std::move(*refused);
    return press_tool(app, m, k);
}

ui::Task paint(App& app, msg::CanvasDragged& m) {
    if (app.documents.empty() || canvas_input_blocked(app)) return ui::Task::none();
    app.last_pointer_pixel = std::pair{saturate_u32(m.x), saturate_u32(m.y)};
    if (app.active_tab().transform_drag_point) {
        group::Transform step = msg::TransformDrag{m.x, m.y};
        return handle(app, step);
    }
    if (app.active_tab().text_box_drag) {
        group::TextBox step = msg::TextBoxDragged{m.x, m.y};
        return handle(app, step);
    }
    const ToolKind k = app.tool_state.tool.kind;
    if (!app.tool_state.stroke_active) return drag_follow_up(app, m.x, m.y);
    if (k == ToolKind::Recolor) return drag_recolor(app, m);
    if (is_retouch_tool(k)) return drag_retouch(app, m);
    if (k == ToolKind::CloneStamp) return drag_clone(app, m);
    if (!is_brush_tool(k)) return drag_follow_up(app, m.x, m.y);
    return drag_brush(app, m);
}

namespace {

// --- release branches -------------------------------------------------------

// The end of a Recolor session or a red-eye / spot drag.
ui::Task release_session_tool(App& app) {
    ToolState& ts = app.tool_state;
    if (ts.tool.kind == ToolKind::Recolor) {
        app.finish_recolor_session();
        ts.stroke_active = false;
        return ui::Task::none();
    }
    record_retouch(app, app.active_tab());
    ts.stroke_active = false;
    ts.last_stroke_point.reset();
    app.invalidate_composite();
    app.invalidate_panels();
    return ui::Task::none();
}

// A Shift drag that resized the brush keeps the new size.
ui::Task release_brush_resize(App& app) {
    ToolState& ts = app.tool_state;
    ts.resizing_brush = false;
    ts.stroke_active = false;
    ts.resize_anchor.reset();
    app.settings.capture_tool_settings(ts);
    app.save_settings();
    return ui::Task::none();
}

ui::Task release_clone(App& app, DocumentTab& tab) {
    ToolState& ts = app.tool_state;
    const CloneStampError result = tab.engine.end_clone_stroke();
    ts.stroke_active = false;
    ts.last_stroke_point.reset();
    if (result == CloneStampError::Ok) {
        app.invalidate_composite();
        app.invalidate_panels();
        perf::end_stroke();
    } else {
        app.clone_message = clone_stamp::error_message(result);
    }
    return ui::Task::delayed(8ms, msg::PollFinishedStrokes{});
}

// The dragged region becomes a rectangle selection.
ui::Task release_vision_select(App& app, DocumentTab& tab) {
    app.tool_state.stroke_active = false;
    if (const auto region = std::exchange(tab.region_drag, std::nullopt)) {
        const auto [sx, sy] = region->start;
        const auto [cx, cy] = region->current;
        const std::uint32_t x0 = saturate_u32(std::fmin(sx, cx)), y0 = saturate_u32(std::fmin(sy, cy));
        const std::uint32_t x1 = saturate_u32(std::fmax(sx, cx)), y1 = saturate_u32(std::fmax(sy, cy));
        if (x1 > x0 && y1 > y0) {
            // The selection there was goes to the history, so Undo gives it
            // back, and the held keys combine with it as for the other tools.
            auto previous = selection_copy(tab);
            tab.engine.select_rect(x0, y0, x1, y1);
            app.commit_selection_mask(std::move(previous));
            app.invalidate_composite();
            app.invalidate_panels();
        }
    }
    return release_follow_up(app);
}

// The end of a painting stroke: the stabilizer's tail is painted, the
// engine finishes the stroke in the background and the history entry
// follows by polling.
ui::Task release_painting(App& app, DocumentTab& tab) {
    ToolState& ts = app.tool_state;
    const ToolKind k = ts.tool.kind;
    auto& engine = tab.engine;
    const std::uint64_t layer = active_layer_id(tab);
    if (is_brush_tool(k)) {
        if (auto tail = ts.stabilizer.finish()) {
            const auto now = std::chrono::steady_clock::now();
            const float pressure = app.stroke_pressure(now, *tail);
            perf::record_input_to_update(now);
            const auto [px, py] = *tail;
            if (k == ToolKind::Pen) {
                if (engine.editing_mask()) engine.stroke_to(layer, px, py, pressure);
                else if (ts.last_stroke_point) pen_line(engine, layer, *ts.last_stroke_point, *tail, pressure);
            } else {
                paint_points(app, layer, px, py, pressure, min_step(ts, k == ToolKind::Spray ? k : ToolKind::Brush),
                             true);
            }
        }
        ts.stroke_curve.reset();
    }
    engine.end_stroke_async(layer);
    engine.apply_finished_strokes();
    ts.stroke_active = false;
    ts.last_stroke_point.reset();
    // The stroke's entry is recorded once its finisher has queued it; until
    // then the waiting stroke marks the document.
    app.invalidate_composite();
    app.invalidate_panels();
    perf::end_stroke();
    // The stroke is still being finished in the background, or finished
    // meanwhile: keep polling until it is in the history.
    if (engine.has_finished_strokes()) return ui::Task::delayed(8ms, msg::PollFinishedStrokes{});
    return release_follow_up(app);
}

}  // namespace

ui::Task paint(App& app, msg::CanvasReleased&) {
    if (app.documents.empty() || canvas_input_blocked(app)) return ui::Task::none();
    ToolState& ts = app.tool_state;
    const ToolKind k = ts.tool.kind;
    const bool stroking = ts.stroke_active;
    if ((k == ToolKind::Recolor || is_retouch_tool(k)) && stroking) return release_session_tool(app);
    if (ts.resizing_brush) return release_brush_resize(app);

    DocumentTab& tab = app.active_tab();
    if (tab.transform_drag_point) {
        group::Transform end = msg::TransformDragEnd{};
        return handle(app, end);
    }
    if (tab.text_box_drag) {
        group::TextBox end = msg::TextBoxReleased{};
        return handle(app, end);
    }
    if (k == ToolKind::CloneStamp && stroking) return release_clone(app, tab);
    if (!stroking) return release_follow_up(app);
    switch (k) {
    case ToolKind::Lasso:
        ts.stroke_active = false;
        return ui::Task::done(msg::LassoFinish{});
    case ToolKind::VisionSelect: return release_vision_select(app, tab);
    case ToolKind::Gradient:
        ts.stroke_active = false;
        return ui::Task::done(msg::GradientDragEnd{});
    case ToolKind::Select:
    case ToolKind::MagicWand:
    case ToolKind::PolygonSelect:
    case ToolKind::SmartSelect: return release_follow_up(app);
    default: return release_painting(app, tab);
    }
}

ui::Task poll_finished_strokes(App& app) {
    if (app.documents.empty()) return ui::Task::none();
    auto& engine = app.active_tab().engine;
    engine.apply_finished_strokes();
    if (engine.has_finished_strokes()) return ui::Task::delayed(16ms, msg::PollFinishedStrokes{});
    app.invalidate_panels();
    return app.finish_update();
}

// Nothing to do: the canvas handled the pointer event itself (App::update
// ends such messages before they get here).
ui::Task paint(App& app, msg::CanvasEventCaptured&) { return app.finish_update(); }

ui::Task handle(App& app, group::Painting& m) {
    return std::visit([&](auto& message) { return paint(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
