/*
 * Keeps the state of a single-shape edit consistent between a document tab and the App, and lets a
 * layer's mask follow its only shape. The tab holds the selection, handle and floating shape,
 * while the App holds the snapshot, the drags and the live bounds and angle, so ending an edit has
 * to clear both sides. Document serials tie the App's part to its tab. Mask changes are folded
 * into the history entry that the shape edit has just recorded.
 */
#include "shapes/shape_edit.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "transform/carried_mask.hpp"
#include "transform/handles.hpp"

#include <mesk/document/joint_step.hpp>
#include <mesk/document/layer_tree.hpp>

#include <cmath>

namespace mesk::ordra_gui::shapes {

using protocol::TransformHandle;
using protocol::VectorShape;

// The selection is an index kept apart from the layer's shape list, so the document, layer and
// shape indices are each checked before use. The corners are sorted because a shape's coords may
// run in any direction.
protocol::TransformHandle hit_test_selected_shape(const App& app, float x, float y) {
    if (app.active_document >= app.documents.size()) return TransformHandle::None;
    const DocumentTab& tab = app.active_tab();
    if (!tab.selected_shape) return TransformHandle::None;
    const auto& doc = tab.engine.document;
    if (doc.active_layer >= doc.layers.size()) return TransformHandle::None;
    const auto* shapes = doc.layers[doc.active_layer].data.shapes();
    if (!shapes || *tab.selected_shape >= shapes->size()) return TransformHandle::None;
    const VectorShape& shape = (*shapes)[*tab.selected_shape];
    const protocol::ShapeBox c = shape.coords();
    const transform::BoxRect box{std::fmin(c.x1, c.x2), std::fmin(c.y1, c.y2), std::fmax(c.x1, c.x2),
                                 std::fmax(c.y1, c.y2)};
    return transform::hit_test_handle(box, shape.angle(), x, y, tab.zoom);
}

// Discards the floating shape without writing it to the layer; the document's shapes and history
// stay as they are.
void reset_shape_edit(App& app, DocumentTab& tab) {
    tab.selected_shape.reset();
    tab.shape_cycle_index = 0;
    tab.shape_handle = TransformHandle::None;
    tab.floating_shape.reset();
    tab.shape_rotation_snap = false;
    tab.shape_aspect_lock = false;
    app.shape_edit_snapshot.reset();
    app.vector_select_drag.reset();
    app.shape_drag.reset();
    app.shape_live_bounds.reset();
    app.shape_live_angle.reset();
}

void end_inactive_shape_edit(App& app) {
    // Serial 0 stands for no document, here and in owner below. With no document active, a
    // snapshot or drag with a nonzero serial therefore counts as foreign and is ended.
    const std::uint64_t active = app.active_document < app.documents.size() ? app.active_tab().serial : 0;
    std::uint64_t owner = 0;
    if (app.shape_edit_snapshot && app.shape_edit_snapshot->document != active) owner = app.shape_edit_snapshot->document;
    if (app.shape_drag && app.shape_drag->document != active) owner = app.shape_drag->document;
    if (owner == 0) return;
    if (DocumentTab* tab = app.document_by_serial(owner)) {
        reset_shape_edit(app, *tab);
        return;
    }
    // The document is closed: only the App's part is left.
    app.shape_edit_snapshot.reset();
    app.vector_select_drag.reset();
    app.shape_drag.reset();
    app.shape_live_bounds.reset();
    app.shape_live_angle.reset();
}

std::string shape_label(const VectorShape& shape) {
    if (std::string name = shape.name(); !name.empty()) return name;
    static constexpr const char* kNames[] = {"Line",     "Rect",  "Circle",   "Arrow", "Star",  "Polygon",
                                             "Rhombus",  "Cylinder", "Heart", "Bubble", "Gear", "Cross",
                                             "Crescent", "Bolt",  "Arrow4"};
    // SvgShape and free paths are answered before the table lookup, because kNames has no entries
    // for them. The table is indexed by the variant's index, so its order must match the order of
    // the alternatives.
    if (const auto* svg = std::get_if<protocol::shape::SvgShape>(&shape)) return svg->kind;
    if (shape.is_free_path()) return "Path";
    return kNames[shape.index()];
}

void edit_with_layer_mask(DocumentTab& tab, std::uint64_t layer_id, std::size_t index,
                          const std::function<void()>& edit) {
    auto& doc = tab.engine.document;
    const auto at = document::find_layer_index(doc.layers, layer_id);
    const protocol::Layer* layer = at ? &doc.layers[*at] : nullptr;
    const auto* shapes = layer ? layer->data.shapes() : nullptr;
    if (!shapes || shapes->size() != 1 || index != 0 || !layer->mask || !layer->mask_bounds) {
        edit();
        return;
    }
    // The old shapes and mask are copied before the edit, since the combined history entry needs
    // the state from before both changes.
    document::Shapes shapes_before = *shapes;
    document::MaskState mask_before = document::MaskState::of(*layer);
    const std::uint64_t pushes = doc.history.pushes();
    edit();
    // The pointers are fetched again because the edit may have replaced the layer's contents. The
    // index found earlier is reused, so the edit must not add, remove or reorder layers.
    layer = &doc.layers[*at];
    shapes = layer->data.shapes();
    // The mask follows only if the edit pushed exactly one entry. With none there was no recorded
    // change, and with several, dropping the newest would not take back the whole edit.
    if (doc.history.pushes() != pushes + 1 || !shapes || shapes->size() != 1) return;
    const VectorShape& was = shapes_before[0];
    const VectorShape& now = (*shapes)[0];
    auto moved = mask_through_shape_change(*layer, was.normalized_bounds(), was.angle(), now.normalized_bounds(),
                                           now.angle(), doc.width, doc.height);
    if (!moved) return;
    // The shape's entry becomes one with the mask's.
    const std::string label = doc.history.entry(doc.history.size() - 1).name();
    // The label is copied out first, as it belongs to the entry being dropped. The entry recorded
    // below carries the old shapes and the old mask together, so one undo step covers both.
    doc.history.drop_newest();
    const std::uint8_t default_color = moved->default_color;
    tab.engine.set_layer_mask(layer_id, std::move(moved->mask).value_or(PixelBytes{}), moved->bounds);
    doc.layers[*at].mask_default_color = default_color;
    document::record_shapes_with_mask(doc, *at, std::move(shapes_before), std::move(mask_before), label);
}

}  // namespace mesk::ordra_gui::shapes
