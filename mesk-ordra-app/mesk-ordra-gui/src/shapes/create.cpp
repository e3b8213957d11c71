#include "shapes/create.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/types.hpp"
#include "painting/press.hpp"
#include "shapes/hit_test.hpp"
#include "shapes/shape_edit.hpp"

#include <mesk/support/angles.hpp>
#include <mesk/ui/task.hpp>

#include <cmath>

namespace mesk::ordra_gui::shapes {

namespace {

using protocol::ToolKind;
using protocol::VectorShape;
namespace shape = protocol::shape;

constexpr float kArrowSnap = 0.2617994f;
constexpr float kPi = 3.1415927f;
constexpr float kTau = 6.2831855f;

// The preset figure drawn by a shape tool, or none.
const char* preset_kind(ToolKind k) {
    switch (k) {
    case ToolKind::VectorArrow: return "arrow";
    case ToolKind::VectorStar: return "star";
    case ToolKind::VectorRhombus: return "rhombus";
    case ToolKind::VectorCylinder: return "cylinder";
    case ToolKind::VectorHeart: return "heart";
    case ToolKind::VectorBubble: return "bubble";
    case ToolKind::VectorGear: return "gear";
    case ToolKind::VectorCross: return "cross";
    case ToolKind::VectorCrescent: return "crescent";
    case ToolKind::VectorBolt: return "bolt";
    case ToolKind::VectorArrow4: return "arrow4";
    default: return nullptr;
    }
}

// Common fields: no name, the tool settings' stroke and opacity, the primary
// colour as stroke, hardness 0.5, no rotation.
template <class S>
S with_common(S s, const App& app, protocol::ShapeBox box) {
    const ToolSettings& t = app.settings.tool_settings;
    s.x1 = box.x1, s.y1 = box.y1, s.x2 = box.x2, s.y2 = box.y2;
    s.stroke = t.vector_stroke_width;
    s.color = protocol::unpack_color(app.primary_color);
    s.opacity = t.vector_opacity;
    s.hardness = 0.5f;
    s.angle = 0;
    return s;
}

template <class S>
S filled(S s, const App& app) {
    s.fill_color = protocol::unpack_color(app.secondary_color);
    s.fill = app.settings.tool_settings.vector_fill;
    return s;
}

// The shape of the current tool for the dragged rectangle, unrotated.
std::optional<VectorShape> build_shape(const App& app, const engine_api::Engine& engine, protocol::ShapeBox raw) {
    const ToolSettings& t = app.settings.tool_settings;
    const protocol::ShapeBox box{std::min(raw.x1, raw.x2), std::min(raw.y1, raw.y2), std::max(raw.x1, raw.x2),
                                 std::max(raw.y1, raw.y2)};
    const protocol::Tool tool = app.tool_state.tool;
    switch (tool.kind) {
    case ToolKind::VectorLine: {
        auto line = with_common(shape::Line{}, app, raw);
        line.cap_start = line.cap_end = protocol::LineCap::Round;
        return line;
    }
    case ToolKind::VectorRect: {
        auto rect = filled(with_common(shape::Rect{}, app, box), app);
        rect.radius = t.vector_radius;
        return rect;
    }
    case ToolKind::VectorCircle: return filled(with_common(shape::Circle{}, app, box), app);
    case ToolKind::VectorPolygon: {
        auto polygon = filled(with_common(shape::Polygon{}, app, box), app);
        polygon.sides = t.vector_sides;
        return polygon;
    }
    case ToolKind::CustomShape: {
        // The list the Custom Shapes panel shows, else the engine's library.
        std::string name, svg;
        if (!app.custom_shape_list.empty()) {
            if (tool.custom_shape >= app.custom_shape_list.size()) return std::nullopt;
            std::tie(name, svg) = app.custom_shape_list[tool.custom_shape];
        } else {
            const auto& library = engine.custom_shapes.shapes;
            if (tool.custom_shape >= library.size()) return std::nullopt;
            name = library[tool.custom_shape].name, svg = library[tool.custom_shape].svg;
        }
        auto s = with_common(shape::SvgShape{}, app, box);
        s.kind = std::move(name);
        s.svg = std::move(svg);
        s.fill_color = protocol::unpack_color(app.primary_color);
        s.fill = true;
        return s;
    }
    default: break;
    }
    const char* kind = preset_kind(tool.kind);
    if (!kind) return std::nullopt;
    vector::PresetParams params;
    if (tool.kind == ToolKind::VectorArrow) params["thick"] = 0;
    if (tool.kind == ToolKind::VectorStar) {
        params["points"] = static_cast<float>(t.vector_points);
        params["inner_radius"] = 0.5f;
    }
    const protocol::ShapeBox placed = tool.kind == ToolKind::VectorArrow ? raw : box;
    VectorShape built = engine_api::build_custom_shape(kind, placed.x1, placed.y1, placed.x2, placed.y2, params);
    auto s = filled(with_common(shape::SvgShape{}, app, placed), app);
    if (const auto* svg = std::get_if<shape::SvgShape>(&built)) {
        s.kind = svg->kind;
        s.svg = svg->svg;
    }
    return s;
}

// The arrow points along the drag; Shift snaps it to 15 degrees.
float arrow_angle(protocol::ShapeBox raw, bool snap) {
    float a = std::atan2(raw.y2 - raw.y1, raw.x2 - raw.x1);
    if (!snap) return a;
    a = std::round(a / kArrowSnap) * kArrowSnap;
    if (!std::isfinite(a)) return 0;
    a = std::fmod(a + kPi, kTau);
    if (a < 0) a += kTau;
    return a - kPi;
}

}  // namespace

protocol::ShapeBox dragged_shape_box(ToolKind tool, protocol::ShapeBox drag, std::uint32_t modifiers) {
    float dx = drag.x2 - drag.x1;
    float dy = drag.y2 - drag.y1;
    if ((modifiers & kModShift) != 0 && tool == ToolKind::VectorLine) {
        const float length = std::hypot(dx, dy);
        const float a = std::round(std::atan2(dy, dx) / kArrowSnap) * kArrowSnap;
        if (std::isfinite(length) && std::isfinite(a)) {
            dx = length * std::cos(a);
            dy = length * std::sin(a);
            // Level and upright lines exactly so, not a hair off.
            if (std::fabs(dx) < length * 1e-4f) dx = 0;
            if (std::fabs(dy) < length * 1e-4f) dy = 0;
        }
    } else if ((modifiers & kModShift) != 0 && tool != ToolKind::VectorArrow) {
        const float side = std::max(std::fabs(dx), std::fabs(dy));
        if (std::isfinite(side)) {
            dx = std::copysign(side, dx);
            dy = std::copysign(side, dy);
        }
    }
    if ((modifiers & kModAlt) != 0) return {drag.x1 - dx, drag.y1 - dy, drag.x1 + dx, drag.y1 + dy};
    return {drag.x1, drag.y1, drag.x1 + dx, drag.y1 + dy};
}

// Below this distance, in canvas pixels on both axes, a press and release
// is a click.
constexpr float kLeastDrag = 0.5f;

ui::Task finish_shape_drag(App& app) {
    DocumentTab& tab = app.active_tab();
    const std::optional<PointDrag> drag = std::exchange(tab.shape_drag, std::nullopt);
    if (!drag) return app.finish_update();
    // A click without a drag makes nothing: a shape with an empty box would
    // draw nothing and still cost a history entry, and perhaps a layer.
    if (std::abs(drag->current.first - drag->start.first) < kLeastDrag &&
        std::abs(drag->current.second - drag->start.second) < kLeastDrag) {
        app.invalidate_composite();
        return app.finish_update();
    }
    auto& engine = tab.engine;
    auto& doc = engine.document;

    // A locked vector layer takes no new shape: the first unlocked raster or
    // text layer becomes active (so the shape gets a new layer), and without
    // one the shape goes into a new vector layer all the same.
    bool new_layer = false;
    const auto info = doc.layer_info(doc.active_layer_id().value_or(0));
    if (info && info->locked && info->layer_type == protocol::LayerType::Vector) {
        EditableLayerInfos candidates{doc.layer_infos()};
        if (auto target = editable_layer_infos_next(candidates)) engine.set_active_layer(target->id);
        else new_layer = true;
    } else if (info && info->layer_type == protocol::LayerType::Vector &&
               (!info->visible || handlers::closing_group(doc, doc.active_layer))) {
        // A hidden vector layer would hide the new shape, and a locked or
        // hidden group around it keeps it as it is: the shape gets a layer of
        // its own.
        new_layer = true;
    }

    const protocol::ShapeBox raw = dragged_shape_box(
        app.tool_state.tool.kind, {drag->start.first, drag->start.second, drag->current.first, drag->current.second},
        app.modifiers);
    if (std::optional<VectorShape> s = build_shape(app, engine, raw)) {
        const ToolKind kind = app.tool_state.tool.kind;
        if (kind == ToolKind::VectorArrow) s->set_angle(arrow_angle(raw, (app.modifiers & kModShift) != 0));
        else if (std::holds_alternative<shape::SvgShape>(*s))
            s->set_angle(app.settings.tool_settings.vector_angle * kRadiansPerDegree);
        if (new_layer) engine.add_vector_shape_in_new_layer(std::move(*s));
        else engine.add_vector_shape(std::move(*s));
        tab.note_change();
        app.settings.tool_settings.vector_angle = 0;
    }
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

}  // namespace mesk::ordra_gui::shapes
