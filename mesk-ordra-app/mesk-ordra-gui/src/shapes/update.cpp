// The vector-shape messages: choosing the shape to edit and dragging it or its
// handles (a drag is previewed as the tab's floating shape and written at the
// release), Apply and Cancel, the property commands of the Geometry panel,
// delete, reorder, rename, flips and path booleans. Shape creation from a
// tool drag is in shapes/create.cpp.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/selection.hpp"
#include "messages/shapes.hpp"
#include "messages/ticks.hpp"
#include "shapes/create.hpp"
#include "shapes/hit_test.hpp"
#include "shapes/shape_edit.hpp"
#include "shapes/shape_sync.hpp"
#include "transform/carried_mask.hpp"
#include "transform/shape_drag.hpp"

#include <mesk/document/joint_step.hpp>
#include <mesk/protocol/shape_mirror.hpp>
#include <mesk/support/angles.hpp>
#include <mesk/vector/path_boolean.hpp>
#include <mesk/vector/rasterize.hpp>

#include <cmath>
#include <string>
#include <type_traits>

namespace mesk::ordra_gui::handlers {

namespace {

using protocol::TransformHandle;
using protocol::VectorShape;
namespace shape = protocol::shape;


std::uint64_t active_layer_id(const DocumentTab& tab) { return tab.engine.document.active_layer_id().value_or(0); }

// The shapes of the active layer, when it is a vector layer.
const std::vector<VectorShape>* active_shapes(const DocumentTab& tab) {
    const auto& doc = tab.engine.document;
    if (doc.active_layer >= doc.layers.size()) return nullptr;
    return doc.layers[doc.active_layer].data.shapes();
}

// The layer with this id in the document, when it holds vector shapes, and
// its position in the layer list.
std::optional<std::size_t> vector_layer_index(const DocumentTab& tab, std::uint64_t id) {
    const auto& layers = tab.engine.document.layers;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == id) return layers[i].data.shapes() ? std::optional(i) : std::nullopt;
    return std::nullopt;
}

void refresh(App& app) {
    app.active_tab().engine.document.composite_dirty = true;
    app.invalidate_composite();
    app.invalidate_panels();
}

bool is_corner(TransformHandle h) {
    return h == TransformHandle::TopLeft || h == TransformHandle::TopRight || h == TransformHandle::BottomLeft ||
           h == TransformHandle::BottomRight;
}

// Writes a shape's box (as stored, so a mirrored box or a line's direction
// survives) and rotation into a shape of a layer: two history entries.
void write_box_and_angle(engine_api::Engine& engine, std::uint64_t layer, std::size_t index, const VectorShape& s) {
    const protocol::ShapeBox c = s.coords();
    engine.resize_vector_shape(layer, index, c.x1, c.y1, c.x2, c.y2);
    engine.rotate_vector_shape(layer, index, s.angle());
}

// Writes the shape a drag placed as one entry named for what the drag did:
// a move, a turn or a resize. When the shape is the layer's only one, the
// drag moves, turns or scales the whole layer, and its mask goes along in
// the same entry (a move by the nearest whole pixels, so no byte blurs); with
// other shapes staying, the mask stays where it is for them.
void write_dragged_shape(DocumentTab& tab, const state::ShapeDrag& drag, const VectorShape& live) {
    auto& doc = tab.engine.document;
    const auto index = vector_layer_index(tab, drag.layer_id);
    if (!index) return;
    protocol::Layer& layer = doc.layers[*index];
    document::Shapes& shapes = *layer.data.shapes();
    if (drag.shape_index >= shapes.size()) return;
    document::Shapes shapes_before = shapes;
    document::MaskState mask_before = document::MaskState::of(layer);
    VectorShape& shape = shapes[drag.shape_index];
    const protocol::ShapeBox c = live.coords();
    shape.resize(c.x1, c.y1, c.x2, c.y2);
    shape.set_angle(live.angle());
    if (shapes == shapes_before) return;
    layer.dirty = true;
    doc.composite_dirty = true;

    const TransformHandle handle = drag.drag.handle;
    if (shapes.size() == 1 && layer.mask && layer.mask_bounds) {
        const VectorShape& start = drag.drag.start_shape;
        const protocol::ShapeBox from = start.normalized_bounds(), to = shape.normalized_bounds();
        std::optional<document::MaskState> moved;
        if (handle == TransformHandle::Inside) {
            const float fx = std::round(to.x1 - from.x1), fy = std::round(to.y1 - from.y1);
            if (std::isfinite(fx) && std::isfinite(fy) && std::fabs(fx) < 1e9f && std::fabs(fy) < 1e9f &&
                (fx != 0 || fy != 0))
                moved = document::shifted_mask(mask_before, std::int64_t(fx), std::int64_t(fy), doc.width, doc.height);
        } else {
            moved = mask_through_shape_change(layer, from, start.angle(), to, shape.angle(), doc.width, doc.height);
        }
        if (moved) {
            const std::uint8_t default_color = moved->default_color;
            tab.engine.set_layer_mask(drag.layer_id, std::move(moved->mask).value_or(PixelBytes{}), moved->bounds);
            doc.layers[*index].mask_default_color = default_color;
        }
    }
    const char* what = handle == TransformHandle::Inside   ? "Move Vector Shape"
                       : handle == TransformHandle::Rotate ? "Rotate Vector Shape"
                                                           : "Resize Vector Shape";
    document::record_shapes_with_mask(
        doc, *index, std::move(shapes_before), std::move(mask_before),
        fmt::format("{} ({})", what, shapes::shape_label(doc.layers[*index].data.shapes()->at(drag.shape_index))));
}

// --- selection and handle drags ----------------------------------------------

void start_handle_drag(App& app, float x, float y, TransformHandle handle) {
    DocumentTab& tab = app.active_tab();
    const std::uint64_t layer = active_layer_id(tab);
    const auto* shapes = active_shapes(tab);
    if (!shapes || !tab.selected_shape || *tab.selected_shape >= shapes->size()) return;
    tab.shape_handle = handle;
    app.vector_select_drag = std::pair{x, y};
    app.shape_drag = state::ShapeDrag{tab.serial, layer, *tab.selected_shape,
                                      transform::ShapeDragState{(*shapes)[*tab.selected_shape], x, y, handle}};
}

ui::Task shapes_message(App& app, msg::VectorSelectPress& m) {
    DocumentTab& tab = app.active_tab();
    if (tab.selected_shape) {
        const TransformHandle h = shapes::hit_test_selected_shape(app, m.x, m.y);
        if (h >= TransformHandle::TopLeft && h <= TransformHandle::Rotate) {
            start_handle_drag(app, m.x, m.y, h);
            return app.finish_update();
        }
    }
    const auto* shapes = active_shapes(tab);
    const std::vector<std::size_t> hits =
        shapes ? shapes_at_point(*shapes, 0, m.x, m.y) : std::vector<std::size_t>{};
    if (hits.empty()) {
        shapes::reset_shape_edit(app, tab);
        return app.finish_update();
    }
    const std::uint64_t layer = active_layer_id(tab);
    const auto& snapshot = app.shape_edit_snapshot;
    if (!snapshot || snapshot->document != tab.serial || snapshot->layer_id != layer)
        app.shape_edit_snapshot = state::ShapeEditSnapshot{tab.serial, layer, *shapes};

    // Repeated clicks at one point go down through the overlapping shapes,
    // from the top-most, and wrap round.
    const std::size_t n = hits.size();
    std::size_t position = n - 1;
    if (tab.selected_shape)
        for (std::size_t p = 0; p < n; ++p)
            if (hits[p] == *tab.selected_shape) position = (p + n - 1) % n;
    const std::size_t chosen = hits[position];

    tab.selected_shape = chosen;
    tab.shape_cycle_index = position;
    tab.shape_drag.reset();
    tab.shape_handle = TransformHandle::Inside;
    app.vector_select_drag = std::pair{m.x, m.y};
    app.shape_drag = state::ShapeDrag{tab.serial, layer, chosen,
                                      transform::ShapeDragState{(*shapes)[chosen], m.x, m.y, TransformHandle::Inside}};
    shape_sync::pull_shape_into_tool_settings(app);
    return app.finish_update();
}

ui::Task shapes_message(App& app, msg::ShapeHandleDragStart& m) {
    if (!app.active_tab().selected_shape) return app.finish_update();
    start_handle_drag(app, m.x, m.y, shapes::hit_test_selected_shape(app, m.x, m.y));
    return app.finish_update();
}

ui::Task shapes_message(App& app, msg::VectorSelectDrag& m) {
    if (!app.shape_drag) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    const state::ShapeDrag& d = *app.shape_drag;
    if (d.document != tab.serial || active_layer_id(tab) != d.layer_id || tab.selected_shape != d.shape_index) {
        app.vector_select_drag.reset();
        app.shape_drag.reset();
        tab.floating_shape.reset();
        return app.finish_update();
    }
    const bool shift = (app.modifiers & kModShift) != 0;
    const bool alt = (app.modifiers & kModAlt) != 0;
    VectorShape live = transform::drag_vector_shape(d.drag, m.x, m.y, shift, alt, shift);
    const float angle = live.angle();
    const TransformHandle handle = d.drag.handle;
    app.vector_select_drag = std::pair{m.x, m.y};
    app.shape_live_bounds = live.normalized_bounds();
    app.shape_live_angle = angle;
    app.settings.tool_settings.vector_angle = angle * kDegreesPerRadian;
    // Only the preview moves; the release writes the shape as entries.
    tab.floating_shape = std::move(live);
    tab.shape_rotation_snap = handle == TransformHandle::Rotate && shift;
    tab.shape_rotation = angle;
    tab.shape_aspect_lock = shift && is_corner(handle);
    return app.finish_update();
}

ui::Task shapes_message(App& app, msg::VectorSelectRelease&) {
    if (!app.vector_select_drag) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    std::optional<VectorShape> live = std::exchange(tab.floating_shape, std::nullopt);
    if (app.shape_drag && live && app.shape_drag->document == tab.serial)
        write_dragged_shape(tab, *app.shape_drag, *live);
    app.vector_select_drag.reset();
    app.shape_live_bounds.reset();
    app.shape_live_angle.reset();
    app.shape_drag.reset();
    tab.shape_handle = TransformHandle::None;
    tab.shape_rotation_snap = false;
    tab.shape_aspect_lock = false;
    app.invalidate_composite();
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task shapes_message(App& app, msg::SelectShape& m) {
    DocumentTab& tab = app.active_tab();
    tab.selected_shape = m.shape;
    tab.shape_cycle_index = 0;
    if (m.shape) {
        if (const auto* shapes = active_shapes(tab))
            app.shape_edit_snapshot = state::ShapeEditSnapshot{tab.serial, active_layer_id(tab), *shapes};
        shape_sync::pull_shape_into_tool_settings(app);
    } else {
        app.shape_edit_snapshot.reset();
    }
    app.shape_drag.reset();
    tab.floating_shape.reset();
    return app.finish_update();
}

ui::Task shapes_message(App& app, msg::ApplyShapeEdit&) {
    DocumentTab& tab = app.active_tab();
    if (std::optional<VectorShape> live = std::exchange(tab.floating_shape, std::nullopt)) {
        // Apply in the middle of a drag writes what the drag placed, as its
        // release would.
        if (app.shape_drag && app.shape_drag->document == tab.serial) write_dragged_shape(tab, *app.shape_drag, *live);
        else if (tab.selected_shape) write_box_and_angle(tab.engine, active_layer_id(tab), *tab.selected_shape, *live);
        refresh(app);
    }
    shapes::reset_shape_edit(app, tab);
    return app.finish_update();
}

ui::Task shapes_message(App& app, msg::CancelShapeEdit&) {
    std::optional<state::ShapeEditSnapshot> snapshot = std::exchange(app.shape_edit_snapshot, std::nullopt);
    if (!snapshot) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    // A snapshot of another document never reaches this one.
    if (snapshot->document == tab.serial)
        if (const auto index = vector_layer_index(tab, snapshot->layer_id)) {
            auto& doc = tab.engine.document;
            doc.layers[*index].dirty = true;
            std::vector<VectorShape> edited = *doc.layers[*index].data.shapes();
            if (edited != snapshot->shapes) {
                tab.engine.set_vector_shapes(snapshot->layer_id, std::move(snapshot->shapes));
                // Going back is a step of its own: undo gives the edits back,
                // and the edits' entries below it undo from where they ended.
                doc.record_shape_edit(*index, std::move(edited), "Cancel Shape Edit");
                tab.note_change();
            }
        }
    shapes::reset_shape_edit(app, tab);
    refresh(app);
    return handlers::render_now(app);
}

// --- property commands -------------------------------------------------------

// The steps after a property change: the settings follow the shape,
// recomposite. The change's history entry marks the document; a value the
// shape already had records nothing and leaves the mark as it was.
ui::Task after_property_change(App& app) {
    shape_sync::pull_shape_into_tool_settings(app);
    refresh(app);
    return app.finish_update();
}

// The engine's setter of one property of a shape (layer id, shape index).
template <class T>
using ShapeSetter = void (engine_api::Engine::*)(std::uint64_t, std::size_t, T);

template <class T>
ui::Task set_property(App& app, ShapeSetter<T> setter, std::type_identity_t<T> value) {
    DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape) return app.finish_update();
    (tab.engine.*setter)(active_layer_id(tab), *tab.selected_shape, value);
    return after_property_change(app);
}

// A colour change from a live colour-picker drag changes the shape only; the
// drag's commit recomposites.
ui::Task set_colour(App& app, ShapeSetter<std::uint32_t> setter, std::uint32_t rgba) {
    DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape) return app.finish_update();
    (tab.engine.*setter)(active_layer_id(tab), *tab.selected_shape, rgba);
    if (app.color_pick_live) {
        tab.note_change();
        return app.finish_update();
    }
    return after_property_change(app);
}

// One corner coordinate replaced; the box is not reordered.
ui::Task set_corner(App& app, float protocol::ShapeBox::*corner, float value) {
    DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape) return app.finish_update();
    const auto* shapes = active_shapes(tab);
    if (!shapes || *tab.selected_shape >= shapes->size()) return app.finish_update();
    protocol::ShapeBox c = (*shapes)[*tab.selected_shape].coords();
    c.*corner = value;
    const std::uint64_t layer = active_layer_id(tab);
    shapes::edit_with_layer_mask(tab, layer, *tab.selected_shape, [&] {
        tab.engine.resize_vector_shape(layer, *tab.selected_shape, c.x1, c.y1, c.x2, c.y2);
    });
    return after_property_change(app);
}

// One end cap of a line; the other is kept (Round for other kinds, which the
// engine leaves alone).
ui::Task set_cap(App& app, protocol::LineCap cap, bool start) {
    DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape) return app.finish_update();
    const auto* shapes = active_shapes(tab);
    if (!shapes || *tab.selected_shape >= shapes->size()) return app.finish_update();
    const auto* line = std::get_if<shape::Line>(&(*shapes)[*tab.selected_shape]);
    const protocol::LineCap other =
        line ? (start ? line->cap_end : line->cap_start) : protocol::LineCap::Round;
    tab.engine.set_line_caps(active_layer_id(tab), *tab.selected_shape, start ? cap : other, start ? other : cap);
    return after_property_change(app);
}

// A change from a slider of the Geometry panel: the moves of one drag are one
// history entry.
template <class Set>
ui::Task slider_set(App& app, std::string_view key, Set set) {
    if (app.documents.empty()) return app.finish_update();
    ui::Task task;
    app.active_tab().slider_change(key, [&] { task = set(); });
    return task;
}

ui::Task shapes_message(App& app, msg::SetShapeX1& m) {
    return slider_set(app, "shape x1", [&] { return set_corner(app, &protocol::ShapeBox::x1, m.value); });
}
ui::Task shapes_message(App& app, msg::SetShapeY1& m) {
    return slider_set(app, "shape y1", [&] { return set_corner(app, &protocol::ShapeBox::y1, m.value); });
}
ui::Task shapes_message(App& app, msg::SetShapeX2& m) {
    return slider_set(app, "shape x2", [&] { return set_corner(app, &protocol::ShapeBox::x2, m.value); });
}
ui::Task shapes_message(App& app, msg::SetShapeY2& m) {
    return slider_set(app, "shape y2", [&] { return set_corner(app, &protocol::ShapeBox::y2, m.value); });
}

ui::Task shapes_message(App& app, msg::SetShapeRotation& m) {
    DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape) return app.finish_update();
    const std::uint64_t layer = active_layer_id(tab);
    shapes::edit_with_layer_mask(tab, layer, *tab.selected_shape, [&] {
        tab.engine.rotate_vector_shape(layer, *tab.selected_shape, m.degrees * kRadiansPerDegree);
    });
    return after_property_change(app);
}
ui::Task shapes_message(App& app, msg::SetShapeFill& m) {
    return set_property(app, &engine_api::Engine::toggle_vector_shape_fill, m.value);
}
ui::Task shapes_message(App& app, msg::SetShapeFillColor& m) {
    return set_colour(app, &engine_api::Engine::set_vector_shape_fill_color, m.rgba);
}
ui::Task shapes_message(App& app, msg::SetShapeStrokeColor& m) {
    return set_colour(app, &engine_api::Engine::set_vector_shape_stroke_color, m.rgba);
}
ui::Task shapes_message(App& app, msg::SetShapeOpacity& m) {
    return slider_set(app, "shape opacity",
                      [&] { return set_property(app, &engine_api::Engine::set_vector_shape_opacity, m.value); });
}
ui::Task shapes_message(App& app, msg::SetShapeHardness& m) {
    return slider_set(app, "shape hardness",
                      [&] { return set_property(app, &engine_api::Engine::set_vector_shape_hardness, m.value); });
}
ui::Task shapes_message(App& app, msg::SetShapeCapStart& m) { return set_cap(app, m.cap, true); }
ui::Task shapes_message(App& app, msg::SetShapeCapEnd& m) { return set_cap(app, m.cap, false); }

// --- arrangement and paths ---------------------------------------------------

ui::Task shapes_message(App& app, msg::DeleteSelectedShape&) {
    DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape) {
        group::Selection deselect = msg::Deselect{};
        return handle(app, deselect);
    }
    tab.engine.delete_vector_shape(active_layer_id(tab), *tab.selected_shape);
    shapes::reset_shape_edit(app, tab);
    tab.note_change();
    refresh(app);
    return handlers::render_now(app);
}

ui::Task move_shape(App& app, std::size_t from, std::size_t to) {
    DocumentTab& tab = app.active_tab();
    tab.engine.reorder_vector_shape(active_layer_id(tab), from, to);
    tab.selected_shape = to;
    tab.note_change();
    refresh(app);
    return handlers::render_now(app);
}

ui::Task shapes_message(App& app, msg::MoveShapeUp&) {
    DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape) return app.finish_update();
    const auto* shapes = active_shapes(tab);
    const std::size_t n = shapes ? shapes->size() : 0;
    const std::size_t i = *tab.selected_shape;
    if (i + 1 >= n) return app.finish_update();
    return move_shape(app, i, i + 1);
}

ui::Task shapes_message(App& app, msg::MoveShapeDown&) {
    DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape || *tab.selected_shape == 0) return app.finish_update();
    const std::size_t i = *tab.selected_shape;
    return move_shape(app, i, i - 1);
}

// Each keystroke in the name field sends the whole name. The keystrokes of
// one rename make one entry, as the moves of one slider drag do: from the
// name before the first key to the one shown, gone when the name is typed
// back. Enter, or an edit of anything else, ends the rename.
ui::Task shapes_message(App& app, msg::RenameShape& m) {
    DocumentTab& tab = app.active_tab();
    const std::uint64_t layer = active_layer_id(tab);
    if (!vector_layer_index(tab, layer)) return app.finish_update();
    tab.slider_change(fmt::format("shape name {} {}", layer, m.shape), [&] {
        // Looked up after the join has taken the rename so far back.
        const auto index = vector_layer_index(tab, layer);
        if (!index) return;
        auto& target = tab.engine.document.layers[*index];
        const std::vector<VectorShape> before = *target.data.shapes();
        if (m.shape >= before.size() || before[m.shape].name() == m.name) return;
        std::vector<VectorShape> shapes = before;
        shapes[m.shape].set_name(m.name);
        target.dirty = true;
        tab.engine.set_vector_shapes(layer, std::move(shapes));
        // The name is stored with the shape: one entry, so an undo or redo of
        // another shape edit keeps it.
        tab.engine.document.record_shape_edit(*index, before, "Rename Shape");
    });
    return app.finish_update();
}

// Mirrors the selected shape across its own centre line; one history entry.
ui::Task flip_selected(App& app, bool horizontal) {
    DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape) return app.finish_update();
    const std::uint64_t layer = active_layer_id(tab);
    const auto index = vector_layer_index(tab, layer);
    if (!index) return app.finish_update();
    auto& doc = tab.engine.document;
    doc.layers[*index].dirty = true;
    const std::vector<VectorShape> before = *doc.layers[*index].data.shapes();
    if (*tab.selected_shape >= before.size()) return app.finish_update();
    std::vector<VectorShape> after = before;
    VectorShape& s = after[*tab.selected_shape];
    // Across the mean of a path's points, or the centre of a box.
    float centre = 0;
    if (auto* path = std::get_if<shape::FreePath>(&s)) {
        if (path->pts.empty()) return app.finish_update();
        float sum = 0;
        for (const auto& p : path->pts) sum += horizontal ? p.x : p.y;
        centre = sum / static_cast<float>(path->pts.size());
    } else {
        const protocol::ShapeBox c = s.coords();
        centre = horizontal ? (c.x1 + c.x2) / 2 : (c.y1 + c.y2) / 2;
    }
    protocol::mirror_shape(s, horizontal, centre);
    const std::string label =
        std::string(horizontal ? "Flip Shape Horizontal (" : "Flip Shape Vertical (") + shapes::shape_label(s) + ")";
    tab.engine.set_vector_shapes(layer, std::move(after));
    doc.record_shape_edit(*index, before, label);
    tab.note_change();
    refresh(app);
    return app.finish_update();
}

ui::Task shapes_message(App& app, msg::FlipShapeHorizontal&) { return flip_selected(app, true); }
ui::Task shapes_message(App& app, msg::FlipShapeVertical&) { return flip_selected(app, false); }

ui::Task shapes_message(App& app, msg::SetBooleanOperandA& m) { return assign(app, &App::boolean_operand_a, m.shape); }
ui::Task shapes_message(App& app, msg::SetBooleanOperandB& m) { return assign(app, &App::boolean_operand_b, m.shape); }

ui::Task shapes_message(App& app, msg::PathBoolean& m) {
    if (!app.boolean_operand_a || !app.boolean_operand_b) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    const auto* shapes = active_shapes(tab);
    const std::size_t n = shapes ? shapes->size() : 0;
    const std::size_t a = *app.boolean_operand_a;
    const std::size_t b = *app.boolean_operand_b;
    if (a == b || a >= n || b >= n) return app.finish_update();
    if (!tab.engine.path_boolean(active_layer_id(tab), m.operation, a, b)) {
        // Say why nothing changed: a shape without an inside, or nothing left.
        const bool outlines =
            vector::filled_outline((*shapes)[a]).size() >= 3 && vector::filled_outline((*shapes)[b]).size() >= 3;
        const std::string_view name =
            m.operation <= 3 ? vector::path_boolean_name(static_cast<vector::PathBooleanOp>(m.operation)) : "";
        show_status(app,
                    outlines ? fmt::format("{} of these two shapes leaves nothing: no shape was changed", name)
                             : std::string("Path boolean combines figures with an inside: a line, arrow, cylinder, "
                                           "gear or SVG shape cannot take part"),
                    std::chrono::seconds(5), true);
        return app.finish_update();
    }
    tab.selected_shape = n - 2;
    tab.shape_cycle_index = 0;
    app.boolean_operand_a.reset();
    app.boolean_operand_b.reset();
    app.shape_edit_snapshot.reset();
    tab.note_change();
    shape_sync::pull_shape_into_tool_settings(app);
    refresh(app);
    return app.finish_update();
}

ui::Task shapes_message(App& app, msg::ShapeDragEnd&) { return shapes::finish_shape_drag(app); }

}  // namespace

ui::Task handle(App& app, group::Shapes& m) {
    if (app.documents.empty() || app.active_document >= app.documents.size()) return app.finish_update();
    return std::visit([&](auto& message) { return shapes_message(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
