// The SVG node editor's messages: opening on a shape of the active vector
// layer, node selection and editing with a live write-back into the shape,
// the canvas view, Save and Cancel.
//
// The editor remembers the document it was opened on: every write, Save and
// Cancel go to that document, whichever one is active by then, and the
// editor closes without writing when that document closes.
#include "app/app.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/svg_editor.hpp"
#include "messages/ticks.hpp"
#include "dialogs/svg_editor/model.hpp"
#include "shapes/shape_edit.hpp"
#include "app/handlers.hpp"

#include <mesk/engine_api/engine.hpp>
#include <mesk/support/log.hpp>
#include <mesk/ui/task.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mesk::ordra_gui {

namespace {

// A typed grid step has to be larger than this to replace the one in use.
constexpr float kEpsilon = 1.1920929e-7f;

// The document the editor was opened on, when it is still open.
DocumentTab* target_tab(App& app) {
    // The tab is looked up by serial on each call and no pointer to it is kept, so a document
    // closed in the meantime gives null and not a dangling tab.
    return app.svg_editor ? app.document_by_serial(app.svg_editor->document_serial) : nullptr;
}

// Reads the target from app.svg_editor, so it has to run before close_editor; without a target the
// text is dropped. The flags go on the target tab, which need not be the active one.
void write_shape(App& app, std::string text) {
    DocumentTab* tab = target_tab(app);
    if (!tab) return;
    tab->engine.set_vector_shape_svg(app.svg_editor->layer_id, app.svg_editor->shape_index, std::move(text));
    tab->composite_marked = true;
    tab->panels_marked = true;
}

// One history entry for the whole edit, from the text the editor opened
// with: the node edits wrote the shape live, so Undo takes them all back.
// Whether the shape differs from that text, and so got its entry.
bool record_svg_edit(App& app, DocumentTab& tab) {
    auto& doc = tab.engine.document;
    // The layer is found again by its id, since its position may have changed while the editor was
    // open; the position found now is the one the history entry gets. A missing layer, an index
    // past the end or a shape of another kind leaves without an entry.
    const auto layer = std::find_if(doc.layers.begin(), doc.layers.end(),
                                    [&](const auto& l) { return l.id == app.svg_editor->layer_id; });
    if (layer == doc.layers.end() || !layer->data.shapes()) return false;
    const auto& shapes = *layer->data.shapes();
    const std::size_t index = app.svg_editor->shape_index;
    if (index >= shapes.size()) return false;
    const auto* shape = std::get_if<protocol::shape::SvgShape>(&shapes[index]);
    if (!shape || shape->svg == app.svg_editor->svg_at_open) return false;
    // The copy is the layer's shapes as they are now with this one text put back, so the entry
    // differs from the layer in a single shape. The std::get cannot throw, as get_if has just
    // matched the same index.
    auto before = shapes;
    std::get<protocol::shape::SvgShape>(before[index]).svg = app.svg_editor->svg_at_open;
    doc.record_shape_edit(std::size_t(layer - doc.layers.begin()), std::move(before),
                          "Edit SVG (" + shapes::shape_label(shapes[index]) + ")");
    return true;
}

void close_editor(App& app) {
    app.svg_editor.reset();
    // If a different dialog is open by now, it stays open.
    if (app.open_dialog == DialogKind::SvgEditor) app.open_dialog = DialogKind{};
}

}  // namespace

// Writes the whole document out as text again, not just the node that changed. Handlers may call
// it unconditionally, because it does nothing without an open editor.
void App::apply_svg_editor_shape() {
    if (svg_editor) write_shape(*this, mesk::vector::svg_editor::to_svg(svg_editor->document));
}

namespace svg_editor_handlers {

using panels::svg_editor::SvgEditorState;

ui::Task update(App& app, msg::OpenSvgEditor& m) {
    if (app.documents.empty()) return app.finish_update();
    DocumentTab& tab = app.active_tab();
    const auto shapes = tab.engine.active_layer_vector_shapes();
    if (!shapes || m.shape >= shapes->size()) return app.finish_update();
    const auto* shape = std::get_if<protocol::shape::SvgShape>(&(*shapes)[m.shape]);
    if (!shape) return app.finish_update();
    auto document = panels::svg_editor::open_svg(shape->svg);
    // Leaves before app.svg_editor is assigned, so a refused text opens nothing and the shape
    // keeps it.
    if (!document) {
        log::warn(kAppLogTarget, "SVG Editor open failed: {}", document.error());
        show_status(app, "Cannot edit this shape's SVG: " + document.error(), std::chrono::seconds(6), true);
        return app.finish_update();
    }
    // A fresh state starts on path 0 with no node selected, zoom 1, no pan and snapping off. The
    // shape's own text is kept beside the parsed document, because Cancel writes it back and Save
    // compares against it.
    SvgEditorState state;
    state.svg_at_open = shape->svg;
    state.document = std::move(*document);
    state.layer_id = m.layer_id;
    state.shape_index = m.shape;
    state.document_serial = tab.serial;
    app.svg_editor = std::move(state);
    app.open_dialog = DialogKind(DialogKind::SvgEditor);
    app.dialog_offset = {0.0f, 0.0f};
    // A drag left over from an earlier dialog would make the next pointer move shift this one.
    app.dialog_dragging = false;
    app.dialog_drag_anchor.reset();
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorSelectPath& m) {
    if (auto& e = app.svg_editor; e && m.path < e->document.paths.size()) {
        e->selected_path = m.path;
        // The node index counted within the old path, so it is dropped before the fields are
        // refreshed, which empties them.
        e->selected_node.reset();
        e->refresh_node_fields();
    }
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorSelectNode& m) {
    if (app.svg_editor) app.svg_editor->select_node(m.path, m.node);
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorDeselectNode&) {
    if (auto& e = app.svg_editor) {
        // The selected path stays, so the lists go on showing its nodes.
        e->selected_node.reset();
        e->refresh_node_fields();
    }
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorMoveNode& m) {
    if (auto& e = app.svg_editor) {
        const float x = e->snap(m.x);
        const float y = e->snap(m.y);
        // Both indices come with the message and are checked here, as a path or node may have gone
        // since it was sent.
        if (m.path < e->document.paths.size() && m.node < e->document.paths[m.path].size())
            e->document.paths[m.path][m.node] = {x, y};
        // Selecting after the write fills the fields with the snapped coordinates; before it, they
        // would show the old position.
        e->select_node(m.path, m.node);
    }
    app.apply_svg_editor_shape();
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorDragEnd&) { return app.finish_update(); }

ui::Task insert_after(App& app, std::size_t path, std::size_t node) {
    if (auto& e = app.svg_editor) {
        e->document.insert_midpoint(path, node);
        // The new node follows the given one, so inserting after node 2 selects node 3. For the
        // largest index, node + 1 would wrap round to 0 and select the first node; passed on as it
        // is, it is out of range and selects nothing.
        e->select_node(path, node == std::numeric_limits<std::size_t>::max() ? node : node + 1);
    }
    app.apply_svg_editor_shape();
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorInsertMidpoint& m) { return insert_after(app, m.path, m.node); }

ui::Task update(App& app, msg::SvgEditorInsertAfterSelected&) {
    if (!app.svg_editor) return app.finish_update();
    // With no node selected, as after a deletion, the insertion follows the first node.
    return insert_after(app, app.svg_editor->selected_path, app.svg_editor->selected_node.value_or(0));
}

// The X (axis 0) or Y field: the text as typed; a number moves the selected node.
ui::Task set_coordinate(App& app, std::string text, int axis) {
    if (auto& e = app.svg_editor) {
        (axis == 0 ? e->x_text : e->y_text) = text;
        // The text is stored before it is parsed and the fields are not refilled afterwards, so a
        // half-typed entry such as "-" stays in the field while the node keeps its place. With
        // snapping on, the node takes the rounded value and the field still shows what was typed.
        const auto v = panels::svg_editor::parse_number(text);
        if (v && e->selected_node && e->selected_path < e->document.paths.size() &&
            *e->selected_node < e->document.paths[e->selected_path].size()) {
            auto& node = e->document.paths[e->selected_path][*e->selected_node];
            (axis == 0 ? node.x : node.y) = e->snap(*v);
        }
    }
    app.apply_svg_editor_shape();
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorSetNodeX& m) { return set_coordinate(app, std::move(m.text), 0); }
ui::Task update(App& app, msg::SvgEditorSetNodeY& m) { return set_coordinate(app, std::move(m.text), 1); }

ui::Task update(App& app, msg::SvgEditorPan& m) {
    if (auto& e = app.svg_editor) {
        e->pan.first += m.dx;
        e->pan.second += m.dy;
    }
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorZoom& m) {
    // Zoom is multiplied and then clamped: 7.5 times 1.2 gives 9, which becomes 8. A NaN product
    // compares false in std::max and ends as 0.25.
    if (auto& e = app.svg_editor) e->zoom = std::min(8.0f, std::max(0.25f, e->zoom * m.factor));
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorFit&) {
    if (auto& e = app.svg_editor) {
        e->zoom = 1.0f;
        e->pan = {0.0f, 0.0f};
    }
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorSetSnap& m) {
    // Nodes already placed stay where they are; snapping acts on the next drag or typed
    // coordinate.
    if (auto& e = app.svg_editor) e->snap_to_grid = m.value;
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorSetGridStep& m) {
    if (auto& e = app.svg_editor) {
        e->grid_text = m.text;
        // The field keeps any text, but the grid in use changes only for a usable number: while
        // "0.5" is being typed, the "0" is refused and the previous step stays.
        if (const auto v = panels::svg_editor::parse_number(m.text); v && std::isfinite(*v) && *v > kEpsilon)
            e->grid_size = *v;
    }
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorDeleteNode&) {
    if (auto& e = app.svg_editor; e && e->selected_node) {
        const std::size_t n = *e->selected_node;
        if (e->selected_path < e->document.paths.size()) {
            auto& nodes = e->document.paths[e->selected_path];
            // Four nodes are the least that can lose one, since a closed path needs three to
            // enclose an area. On a triangle nothing is erased, yet the selection is still
            // cleared.
            if (nodes.size() >= 4 && n < nodes.size()) nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(n));
        }
        e->selected_node.reset();
        e->refresh_node_fields();
    }
    app.apply_svg_editor_shape();
    return app.finish_update();
}

ui::Task update(App& app, msg::SvgEditorApply&) {
    if (!app.svg_editor) return app.finish_update();
    // The shape has to hold the final text before record_svg_edit compares it with the opening
    // text, and both steps need the state that close_editor clears.
    app.apply_svg_editor_shape();
    // Nodes moved and put back leave the document as it was, and unmarked.
    if (DocumentTab* tab = target_tab(app); tab && record_svg_edit(app, *tab)) tab->note_change();
    close_editor(app);
    app.finish_update();
    return handlers::render_now(app);
}

ui::Task update(App& app, msg::SvgEditorCancel&) {
    // Restores the opening text while the state still names the target; no history entry is made.
    if (app.svg_editor) write_shape(app, app.svg_editor->svg_at_open);
    close_editor(app);
    return app.finish_update();
}

}  // namespace svg_editor_handlers

namespace handlers {

ui::Task handle(App& app, group::SvgEditor& m) {
    // Each message type in the group needs an update overload above, or this visit does not
    // compile.
    return std::visit([&](auto& message) { return svg_editor_handlers::update(app, message); }, m);
}

}  // namespace handlers

}  // namespace mesk::ordra_gui
