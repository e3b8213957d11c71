// The painting road: canvas press, drag and release with the painting tools,
// and the poll that records strokes finished in the background.
#include "handlers.hpp"

#include <mesk/support/log.hpp>
#include <mesk/support/numeric.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <mutex>

namespace mesk::ordra_gui::handlers {

using namespace std::chrono_literals;
using engine_api::ToolKind;

namespace {

// Either bit is enough, since the handlers only test whether the masked modifiers are nonzero.
constexpr std::uint32_t kModCommand = kModControl | kModLogo;

// Makes a pixel index from a float without casting an out-of-range value, which would be
// undefined: -3.5 and NaN give 0, 7.9 gives 7 and 5e9 gives 4294967295.
std::uint32_t saturate_u32(float v) {
    if (!(v > 0.0f)) return 0;  // NaN and negatives
    // 4294967040 is the largest float below 2^32, so everything from there up saturates before the
    // cast.
    if (v >= 4294967040.0f) return 4294967295u;
    return std::uint32_t(v);
}

bool is_brush_tool(ToolKind k) {
    return k == ToolKind::Pen || k == ToolKind::Brush || k == ToolKind::Eraser || k == ToolKind::Spray;
}

// The range test relies on the order of ToolKind: a kind inserted between VectorLine and
// VectorArrow4 becomes a shape tool as well.
bool is_shape_tool(ToolKind k) {
    return (k >= ToolKind::VectorLine && k <= ToolKind::VectorArrow4) || k == ToolKind::CustomShape;
}

// Id of the active layer, 0 when the active index is past the list.
std::uint64_t active_layer_id(const DocumentTab& tab) {
    const auto& doc = tab.document.document;
    return doc.active_layer < doc.layers.size() ? doc.layers[doc.active_layer].id : 0;
}

// The composite colour under (x, y) with the primary colour's alpha, when
// the point lies on the image.
std::optional<PackedColor> pick_composite(const App& app, float x, float y) {
    const DocumentTab& tab = app.active_tab();
    // The negated comparisons also reject NaN, which saturate_u32 would otherwise turn into pixel
    // 0.
    if (!(x >= 0.0f) || !(y >= 0.0f)) return std::nullopt;
    const std::uint32_t px = saturate_u32(x), py = saturate_u32(y);
    const auto& doc = tab.document.document;
    if (px >= doc.width || py >= doc.height) return std::nullopt;
    // Pixels are four bytes each, row by row: in an image 100 wide, (3, 2) starts at byte 812. The
    // arithmetic is 64-bit so that large images do not wrap.
    const std::uint64_t i = (std::uint64_t(py) * doc.width + px) * 4;
    // The buffer is checked apart from the document size, so a composite smaller than the document
    // yields no colour instead of a read past its end.
    if (i + 3 >= tab.composite.size()) return std::nullopt;
    return pack_rgba(tab.composite[i], tab.composite[i + 1], tab.composite[i + 2],
                     std::uint8_t(app.primary_color >> 24));
}

// Minimum distance between accepted stroke points.
float min_step(const ToolState& ts, ToolKind k) {
    // At size 40 Spray needs 20 pixels between points, Brush and Eraser 4.8. The floors take over
    // for small sizes: Spray at size 3 uses 2, and Brush at size 5 uses 1.
    if (k == ToolKind::Spray) return std::max(ts.brush_size * 0.5f, 2.0f);
    if (k == ToolKind::Brush || k == ToolKind::Eraser) return std::max(ts.brush_size * 0.12f, 1.0f);
    return 1.0f;
}

// Dab spacing along the path: min(max(p, 0.1) x size / 2, d_min), with p the
// lower of the new and the path's last pressure.
float dab_spacing(const ToolState& ts, float pressure, float d_min) {
    float p = pressure;
    if (ts.stroke_curve && ts.stroke_curve->point) {
        const float last = ts.stroke_curve->point->pressure;
        // A NaN on one side yields the other side's value, so one bad reading does not spoil the
        // spacing.
        p = std::isnan(p) ? last : std::isnan(last) ? p : std::min(p, last);
    }
    // With size 40 and a d_min of 4.8, pressure 0.5 gives min(10, 4.8) = 4.8, while pressure 0 is
    // raised to 0.1 and gives 2. That floor keeps the spacing above zero.
    return std::min(std::max(p, 0.1f) * ts.brush_size * 0.5f, d_min);
}

// Pen segments are painted by the engine's line painter, which also grows the
// running stroke's undo area.
void pen_line(engine_api::Engine& engine, std::uint64_t layer, std::pair<float, float> from,
              std::pair<float, float> to, float pressure) {
    engine.paint_line_on_layer(layer, from.first, from.second, to.first, to.second, pressure);
}

// Brush and Eraser points go through the dab path; Spray and others paint the point itself.
void paint_points(App& app, std::uint64_t layer, float x, float y, float pressure, float d_min, bool final) {
    auto& engine = app.active_tab().document;
    ToolState& ts = app.tool_state;
    const ToolKind k = ts.tool.kind;
    if ((k == ToolKind::Brush || k == ToolKind::Eraser) && ts.stroke_curve) {
        const float spacing = dab_spacing(ts, pressure, d_min);
        // One input point can become several dabs, each with its own pressure. The final flag is
        // set only for the tail painted at release.
        for (const PathPoint& p : ts.stroke_curve->interpolate_to(x, y, pressure, spacing, final))
            engine.stroke_to(layer, p.x, p.y, p.pressure);
    } else {
        engine.stroke_to(layer, x, y, pressure);
    }
}

// Messages for tools whose drags and releases are handled by their own messages.
ui::Task drag_follow_up(App& app, float x, float y) {
    // Brush tools match none of the branches below, so the brush paths of the drag handler that
    // return through here just finish the update.
    const ToolKind k = app.tool_state.tool.kind;
    const bool active = app.tool_state.stroke_active;
    if (k == ToolKind::Select) return ui::Task::done(Message(msg::SelectRectDrag{x, y}));
    if ((k == ToolKind::Gradient || k == ToolKind::VisionSelect) && active)
        return ui::Task::done(Message(msg::GradientDrag{x, y}));
    if (is_shape_tool(k)) return ui::Task::done(Message(msg::ShapeDragUpdate{x, y}));
    if (k == ToolKind::Crop) return ui::Task::done(Message(msg::CropDrag{x, y}));
    return app.finish_update();
}

// Gradient has no branch here, because the release handler sends its GradientDragEnd itself while
// a stroke is active.
ui::Task release_follow_up(App& app) {
    const ToolKind k = app.tool_state.tool.kind;
    if (is_shape_tool(k)) return ui::Task::done(Message(msg::ShapeDragEnd{}));
    if (k == ToolKind::Select) return ui::Task::done(Message(msg::SelectRectEnd{}));
    if (k == ToolKind::Crop) return ui::Task::done(Message(msg::CropDragEnd{}));
    return app.finish_update();
}

// Opens a stroke for one of the four brush tools. The brush, tool and erase flag reach the engine
// before begin_stroke, so the first dab already uses them. The fields set at the end are what the
// drag and release handlers continue from.
ui::Task press_painting(App& app, const msg::CanvasPressed& m, float x, float y) {
    ToolState& ts = app.tool_state;
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.document;
    // From here on the stabilizer's start point replaces the raw press position, for the engine
    // and for last_stroke_point alike.
    std::tie(x, y) = ts.stabilizer.reset(ts.stabilizer_samples, x, y);
    app.sync_brush_to_document();
    const std::uint64_t layer = active_layer_id(tab);
    engine.set_active_tool(ts.tool);
    engine.erase = ts.tool.kind == ToolKind::Eraser;
    // The Pen paints line segments from the drags; only a mask edit strokes from the press.
    if (ts.tool.kind != ToolKind::Pen || engine.editing_mask) {
        float pressure = 1.0f;
        {
            // Held only for the read: the tablet handler writes this state under the same mutex.
            std::lock_guard lock(app.tablet_input->mutex);
            pressure = app.tablet_input->state.current_pressure();
        }
        // Only Brush and Eraser interpolate along a path; for the other tools a curve left from an
        // earlier stroke is dropped.
        if (ts.tool.kind == ToolKind::Brush || ts.tool.kind == ToolKind::Eraser)
            ts.stroke_curve = StrokePathSmoother::begin(x, y, pressure);
        else
            ts.stroke_curve.reset();
        engine.begin_stroke(layer, x, y);
        engine.stroke_to(layer, x, y, pressure);
    }
    ts.stroke_active = true;
    // The first drag measures its distance from this point, and the first Pen segment starts at
    // it.
    ts.last_stroke_point = std::pair{x, y};
    ts.last_input_instant = m.input_instant;
    ts.velocity_pressure = 1.0f;
    ts.stroke_elapsed = 0.0f;
    app.render_composite_region();
    return app.finish_update();
}

}  // namespace

// Handles a press in a fixed order: mask-editing refusals, then the modifier gestures of the brush
// tools, then the layer check, and last the tool itself. Brush tools, fill and eyedropper act at
// once, while shape, selection, gradient and crop tools only send a start message.
ui::Task paint(App& app, msg::CanvasPressed& m) {
    if (app.documents.empty()) return ui::Task::none();
    ToolState& ts = app.tool_state;
    const ToolKind k = ts.tool.kind;
    app.last_pointer_pixel = std::pair{saturate_u32(m.x), saturate_u32(m.y)};
    ts.last_press_instant = std::chrono::steady_clock::now();
    ts.last_press_point = std::pair{m.x, m.y};
    auto& engine = app.active_tab().document;
    // The refusal comes before any layer or stroke is touched. A press that gets past it clears
    // the notice of an earlier one.
    if (engine.editing_mask && (k == ToolKind::Recolor || k == ToolKind::FloodFill || k == ToolKind::Gradient ||
                                k == ToolKind::CloneStamp)) {
        app.tool_notice = engine_api::tool_name(ts.tool) + " is unavailable while MASK EDITING is active";
        return app.finish_update();
    }
    app.tool_notice.reset();

    if (is_brush_tool(k)) {
        // The press reads the modifiers carried by its message, while the drag handler reads
        // app.modifiers. Command is tested before Shift and wins when both are held.
        if (m.modifiers & kModCommand) {
            if (auto colour = pick_composite(app, m.x, m.y))
                return app.update(Message(msg::SetPrimaryColor{*colour}));
            return app.finish_update();
        }
        if (m.modifiers & kModShift) {
            ts.resizing_brush = true;
            // Without stroke_active the drag handler would return before its resize branch;
            // resizing_brush then keeps those drags from painting.
            ts.stroke_active = true;
            ts.resize_start_size = ts.brush_size;
            ts.resize_anchor = std::pair{m.x, m.y};
            return app.finish_update();
        }
    }

    const bool needs_paintable = is_brush_tool(k) || k == ToolKind::Recolor || k == ToolKind::FloodFill ||
                                 k == ToolKind::Gradient || k == ToolKind::SmartPatch ||
                                 k == ToolKind::AiObjectRemoval || k == ToolKind::SmartSelect ||
                                 k == ToolKind::VisionSelect || k == ToolKind::CloneStamp;
    // While a mask is edited both the paintable check and the new raster layer are skipped, so the
    // stroke adds no layer to the document.
    if (needs_paintable && !engine.editing_mask) {
        if (!engine.active_layer_is_paintable().first) return app.finish_update();
        const auto& doc = engine.document;
        if (doc.active_layer < doc.layers.size() &&
            doc.layers[doc.active_layer].layer_type != protocol::LayerType::Raster) {
            // Paint on a vector or text layer lands on a new raster layer above it.
            engine.set_active_layer(engine.add_layer("Layer"));
            app.render_composite_region();
            app.panel_cache_refresh();
        }
    }

    // This has to follow the layer check, because press_painting looks up the active layer and
    // must find a raster layer added there.
    if (is_brush_tool(k)) return press_painting(app, m, m.x, m.y);
    if (is_shape_tool(k)) return ui::Task::done(Message(msg::ShapeDragStart{m.x, m.y}));
    switch (k) {
    case ToolKind::FloodFill: {
        // The cast needs a value from 0 to 255: 300 becomes 255, -4 becomes 0 and 32.7 is cut to
        // 32. With this argument order NaN becomes 0 too.
        const auto tolerance = std::uint8_t(std::min(255.0f, std::max(0.0f, ts.flood_fill_tolerance)));
        // Strokes still finishing go into the history before the fill.
        engine.apply_all_finished_strokes();
        // Limiting the coordinates to INT32_MAX keeps the signed cast from turning a huge value
        // negative.
        engine.flood_fill(std::int32_t(std::min<std::uint32_t>(saturate_u32(m.x), INT32_MAX)),
                          std::int32_t(std::min<std::uint32_t>(saturate_u32(m.y), INT32_MAX)), app.primary_color,
                          tolerance);
        app.active_tab().unsaved = true;
        app.render_composite_region();
        app.panel_cache_refresh();
        return app.finish_update();
    }
    case ToolKind::Eyedropper:
        // Negative coordinates are raised to 0 first, so a press just left of the image picks from
        // its first column. Past the right or bottom edge nothing is picked.
        if (auto colour = pick_composite(app, std::max(m.x, 0.0f), std::max(m.y, 0.0f)))
            return app.update(Message(msg::SetPrimaryColor{*colour}));
        return app.finish_update();
    case ToolKind::Select: return ui::Task::done(Message(msg::SelectRectStart{m.x, m.y}));
    case ToolKind::Gradient: return ui::Task::done(Message(msg::GradientDragStart{m.x, m.y}));
    case ToolKind::Crop: return ui::Task::done(Message(msg::CropDragStart{m.x, m.y}));
    default:
        log::debug(kAppLogTarget, "canvas press with {} is not handled yet", engine_api::tool_name(ts.tool));
        return app.finish_update();
    }
}

ui::Task paint(App& app, msg::CanvasDragged& m) {
    if (app.documents.empty()) return ui::Task::none();
    app.last_pointer_pixel = std::pair{saturate_u32(m.x), saturate_u32(m.y)};
    ToolState& ts = app.tool_state;
    const ToolKind k = ts.tool.kind;
    // Only an open stroke of a brush tool goes on from here; other drags become the message of
    // their own tool, with the raw position.
    if (!ts.stroke_active || !is_brush_tool(k)) return drag_follow_up(app, m.x, m.y);

    // Holding Command during a stroke picks colours instead of painting. The stroke stays open,
    // and later drags go on from last_stroke_point once the key is released.
    if (app.modifiers & kModCommand) {
        if (auto colour = pick_composite(app, m.x, m.y)) return app.update(Message(msg::SetPrimaryColor{*colour}));
        return drag_follow_up(app, m.x, m.y);
    }
    if ((app.modifiers & kModShift) && ts.resizing_brush) {
        if (ts.resize_anchor) {
            // Horizontal travel from the press sets the size: starting at 40, 25 pixels to the
            // right give 65, and 60 to the left give -20, which is clamped to 1.
            ts.brush_size = std::clamp(m.x - ts.resize_anchor->first + ts.resize_start_size, 1.0f, 500.0f);
            app.sync_brush_to_document();
        }
        return drag_follow_up(app, m.x, m.y);
    }
    // A resize whose Shift was let go paints nothing until the release.
    if (ts.resizing_brush) return drag_follow_up(app, m.x, m.y);

    DocumentTab& tab = app.active_tab();
    auto& engine = tab.document;
    // The push comes before the distance test below, so the stabilizer also sees points that lie
    // too close together to be painted.
    const auto point = ts.stabilizer.push(m.x, m.y);
    const std::uint64_t layer = active_layer_id(tab);

    if (k == ToolKind::Pen) {
        if (!ts.last_stroke_point) return ui::Task::none();
        const auto [lx, ly] = *ts.last_stroke_point;
        const float pressure = app.stroke_pressure(m.input_instant, point);
        // The first segment of a Pen stroke opens the engine stroke that the release records.
        if (!engine.stroke_before) engine.begin_stroke(layer, lx, ly);
        if (engine.editing_mask) {
            engine.stroke_to(layer, point.first, point.second, pressure);
        } else {
            pen_line(engine, layer, {lx, ly}, point, pressure);
        }
        ts.last_stroke_point = point;
        ts.last_input_instant = m.input_instant;
        app.render_composite_region();
        return ui::Task::none();
    }

    const float d_min = min_step(ts, k);
    const float pressure = app.stroke_pressure(m.input_instant, point);
    if (ts.last_stroke_point) {
        const float dx = point.first - ts.last_stroke_point->first, dy = point.second - ts.last_stroke_point->second;
        // A rejected point leaves last_stroke_point alone, so small moves add up: with a d_min of
        // 4.8, moves of 2 pixels in a straight line paint at the third, 6 pixels away.
        if (std::sqrt(dx * dx + dy * dy) < d_min) return drag_follow_up(app, m.x, m.y);
    }
    paint_points(app, layer, point.first, point.second, pressure, d_min, false);
    ts.last_stroke_point = point;
    ts.last_input_instant = m.input_instant;
    app.render_composite_region();
    return drag_follow_up(app, m.x, m.y);
}

// Closes what the press opened. A brush stroke first gets its remaining tail, is then handed over
// to be finished in the background, and only after that is the tool state cleared.
ui::Task paint(App& app, msg::CanvasReleased&) {
    if (app.documents.empty()) return ui::Task::none();
    ToolState& ts = app.tool_state;
    const ToolKind k = ts.tool.kind;
    // Tested first because a resize sets stroke_active without beginning an engine stroke; going
    // on would end a stroke that the press never began.
    if (ts.resizing_brush) {
        ts.resizing_brush = false;
        ts.stroke_active = false;
        ts.resize_anchor.reset();
        return ui::Task::none();
    }
    if (!ts.stroke_active) return release_follow_up(app);
    if (k == ToolKind::Gradient) {
        ts.stroke_active = false;
        return ui::Task::done(Message(msg::GradientDragEnd{}));
    }
    if (k == ToolKind::Select || k == ToolKind::MagicWand || k == ToolKind::PolygonSelect ||
        k == ToolKind::SmartSelect)
        return release_follow_up(app);

    DocumentTab& tab = app.active_tab();
    auto& engine = tab.document;
    const std::uint64_t layer = active_layer_id(tab);
    if (is_brush_tool(k)) {
        // A tail returned by the stabilizer is painted before end_stroke_async, so that it still
        // belongs to this stroke.
        if (auto tail = ts.stabilizer.finish()) {
            const float pressure = app.stroke_pressure(std::chrono::steady_clock::now(), *tail);
            const auto [px, py] = *tail;
            if (k == ToolKind::Pen) {
                if (engine.editing_mask) engine.stroke_to(layer, px, py, pressure);
                else if (ts.last_stroke_point)
                    pen_line(engine, layer, *ts.last_stroke_point, *tail, pressure);
            } else {
                // Brush and Eraser share one step rule, so the Brush kind stands for both and only
                // Spray passes its own.
                paint_points(app, layer, px, py, pressure, min_step(ts, k == ToolKind::Spray ? k : ToolKind::Brush),
                             true);
            }
        }
        ts.stroke_curve.reset();
    }
    // Collecting right after the hand-over can record a stroke that is already done, and then no
    // poll has to be scheduled.
    engine.end_stroke_async(layer);
    engine.apply_finished_strokes();
    ts.stroke_active = false;
    ts.last_stroke_point.reset();
    tab.unsaved = true;
    app.render_composite_region();
    app.panel_cache_refresh();
    // The stroke is still being finished in the background, or finished
    // meanwhile: keep polling until it is in the history.
    if (engine.has_finished_strokes()) return ui::Task::delayed(8ms, Message(msg::PollFinishedStrokes{}));
    return release_follow_up(app);
}

// Polls by sending itself a delayed message, so the message loop keeps running between checks
// instead of waiting for the background work. The panels are refreshed once nothing is left to
// record.
ui::Task poll_finished_strokes(App& app) {
    if (app.documents.empty()) return ui::Task::none();
    auto& engine = app.active_tab().document;
    engine.apply_finished_strokes();
    if (engine.has_finished_strokes()) return ui::Task::delayed(16ms, Message(msg::PollFinishedStrokes{}));
    app.panel_cache_refresh();
    return app.finish_update();
}

// Nothing to do: the canvas handled the pointer event itself (App::update
// ends such messages before they get here).
ui::Task paint(App& app, msg::CanvasEventCaptured&) { return app.finish_update(); }

// The overload of paint is chosen by the type the variant holds, so a message type added to the
// group needs an overload here before this compiles.
ui::Task handle(App& app, group::Painting& m) {
    return std::visit([&](auto& message) { return paint(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
