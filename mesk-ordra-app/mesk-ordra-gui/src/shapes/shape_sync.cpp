/*
 * Copies properties between the active document's selected shape and the tool settings, in either
 * direction. Both directions first resolve the selection through one lookup, which yields nothing
 * unless the active layer is a vector layer holding that index. A pull only reads the shape; a
 * push keeps a copy of the layer's shapes for a later cancel, then hands a single property to the
 * engine and marks the composite and panels stale.
 */
#include "shapes/shape_sync.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "shapes/shape_edit.hpp"

#include <mesk/support/angles.hpp>

#include <optional>
#include <type_traits>

namespace mesk::ordra_gui::shape_sync {

namespace {

using protocol::ShapeKind;
using protocol::VectorShape;

// The tool settings store degrees.

struct SelectedShape {
    // Tab and shapes are references into live document state, so use the result at once and don't
    // keep it past an edit that replaces the layer's shapes.
    DocumentTab& tab;
    std::uint64_t layer_id;
    std::size_t index;
    const std::vector<VectorShape>& shapes;
};

// The active document's selected shape, when its active layer is a vector
// layer that holds that index.
std::optional<SelectedShape> selected_shape(App& app) {
    // Must come before active_tab(), since there may be no open document to return.
    if (app.active_document >= app.documents.size()) return std::nullopt;
    DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape) return std::nullopt;
    auto& doc = tab.engine.document;
    if (doc.active_layer >= doc.layers.size()) return std::nullopt;
    const auto& layer = doc.layers[doc.active_layer];
    const auto* shapes = layer.data.shapes();
    // The selected index is stored apart from the shape list, so it is checked against the current
    // size; with 3 shapes, index 3 is rejected.
    if (layer.layer_type != protocol::LayerType::Vector || !shapes || *tab.selected_shape >= shapes->size())
        return std::nullopt;
    return SelectedShape{tab, layer.id, *tab.selected_shape, *shapes};
}

bool without_fill(ShapeKind kind) { return kind == ShapeKind::Line || kind == ShapeKind::FreePath; }

}  // namespace

void pull_shape_into_tool_settings(App& app) {
    const auto selected = selected_shape(app);
    if (!selected) return;
    const VectorShape shape = selected->shapes[selected->index];
    ToolSettings& s = app.settings.tool_settings;
    std::visit(
        [&](const auto& v) {
            s.vector_stroke_width = v.stroke;
            s.vector_opacity = v.opacity;
            using T = std::decay_t<decltype(v)>;
            // Radius, points and sides exist only on their own kinds; for other kinds the branch
            // is not compiled and the setting keeps its earlier value.
            if constexpr (std::is_same_v<T, protocol::shape::Rect>) s.vector_radius = v.radius;
            if constexpr (std::is_same_v<T, protocol::shape::Star>) s.vector_points = v.points;
            if constexpr (std::is_same_v<T, protocol::shape::Polygon>) s.vector_sides = v.sides;
        },
        static_cast<const VectorShape::variant&>(shape));
    s.vector_fill = shape.fill_flag();
}

void push_tool_settings_to_shape(App& app, ShapeSetting setting) {
    if (app.tool_state.tool.kind != protocol::ToolKind::VectorSelect) return;
    const auto selected = selected_shape(app);
    if (!selected) return;
    const ShapeKind kind = selected->shapes[selected->index].kind();
    const std::uint64_t id = selected->layer_id;
    const std::size_t index = selected->index;
    // A snapshot already held for this document and layer is kept, so after several pushes
    // CancelShapeEdit still returns to the shapes as they were before the first.
    const auto& snapshot = app.shape_edit_snapshot;
    if (!snapshot || snapshot->document != selected->tab.serial || snapshot->layer_id != id)
        app.shape_edit_snapshot = state::ShapeEditSnapshot{selected->tab.serial, id, selected->shapes};

    const ToolSettings& s = app.settings.tool_settings;
    engine_api::Engine& engine = selected->tab.engine;
    switch (setting) {
    case ShapeSetting::StrokeWidth: engine.set_vector_shape_stroke_width(id, index, s.vector_stroke_width); break;
    case ShapeSetting::Fill:
        // The engine leaves a Line's or a FreePath's fill alone.
        if (!without_fill(kind) || s.vector_fill) engine.toggle_vector_shape_fill(id, index, s.vector_fill);
        break;
    case ShapeSetting::Opacity: engine.set_vector_shape_opacity(id, index, s.vector_opacity); break;
    case ShapeSetting::Angle:
        // The setting is in degrees and the engine takes radians: 90 becomes about 1.571.
        shapes::edit_with_layer_mask(selected->tab, id, index, [&] {
            engine.rotate_vector_shape(id, index, s.vector_angle * kRadiansPerDegree);
        });
        break;
    case ShapeSetting::StrokeColor: engine.set_vector_shape_stroke_color(id, index, app.primary_color); break;
    }
    engine.document.composite_dirty = true;
    app.invalidate_composite();
    app.invalidate_panels();
}

}  // namespace mesk::ordra_gui::shape_sync
