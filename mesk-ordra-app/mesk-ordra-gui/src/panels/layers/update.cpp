// Layer tree commands of the Layers panel, its toolbar, the layer context
// menu, the Layer menu and the assistant: choose the layer (or its mask)
// that edits go to, add, delete, show, lock, merge, flatten, reorder and
// group layers, and set opacity, blend mode and the collapsed state.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/layers.hpp"
#include "messages/masks.hpp"
#include "messages/ticks.hpp"
#include "panels/layers/commands.hpp"
#include "panels/layers/input.hpp"
#include "shapes/shape_edit.hpp"

#include <mesk/document/commands.hpp>
#include <mesk/document/layer_tree.hpp>
#include <mesk/protocol/adjustment.hpp>
#include <mesk/protocol/layer_style.hpp>
#include <mesk/support/log.hpp>

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

namespace mesk::ordra_gui {

namespace panels::layers {

std::string_view target_name(LayerEditTarget t) { return t == LayerEditTarget::Mask ? "Mask" : "Pixels"; }

const protocol::Layer* find_layer(const engine_api::Engine& engine, std::uint64_t id) {
    for (const auto& layer : engine.document.layers)
        if (layer.id == id) return &layer;
    return nullptr;
}

bool layer_has_mask(const engine_api::Engine& engine, std::uint64_t id) {
    const protocol::Layer* layer = find_layer(engine, id);
    return layer && layer->mask.has_value();
}

std::uint64_t active_layer_id(const engine_api::Engine& engine) {
    return engine.document.active_layer_id().value_or(0);
}

void refresh_rows(DocumentTab& tab) { tab.layer_rows = tab.engine.document.layer_infos(); }

ui::Task refresh_tail(App& app) {
    app.invalidate_composite();
    app.invalidate_panels();
    return handlers::render_now(app);
}

}  // namespace panels::layers

namespace handlers {

namespace {

using namespace panels::layers;

std::size_t layer_index(const engine_api::Engine& engine, std::uint64_t id) {
    const auto& layers = engine.document.layers;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == id) return i;
    return layers.size();
}

// "Layer {}" and "Group {}" count every layer record before the addition.
std::string numbered(std::string_view word, const DocumentTab& tab) {
    return fmt::format("{} {}", word, tab.engine.document.layers.size() + 1);
}

ui::Task layers(App& app, msg::LayerTargetSelect& m) {
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    if (!engine.document.layer_info(m.layer_id)) {
        log::warn(kAppLogTarget, "LayerTargetSelect({}, {}): layer does not exist", m.layer_id, target_name(m.target));
        return ui::Task::none();
    }
    if (m.target == LayerEditTarget::Mask && !layer_has_mask(engine, m.layer_id)) {
        log::warn(kAppLogTarget, "LayerTargetSelect({}, Mask): mask does not exist", m.layer_id);
        return ui::Task::none();
    }
    app.layer_context_menu.reset();
    // Choosing another layer ends an inline text edit of a different layer.
    if (tab.text_edit) {
        const auto edited = tab.text_edit->layer();
        if (edited && *edited != m.layer_id) app.finish_inline_text_edit();
    }
    // A live filter preview does not survive a change of the edit target:
    // the layer gets its own pixels back and the chosen filter is dropped.
    if (app.layer_preview_stash) {
        app.restore_layer_preview();
        app.filter_preview_on = false;
        app.filter_preview_pending = false;
        app.selected_filter = FilterDialogKind::None;
        app.filter_params.reset();
        app.invalidate_composite();
        app.invalidate_panels();
    }
    if (m.layer_id != active_layer_id(engine)) {
        // The shape selection and any shape gesture belong to the layer
        // left behind; they end without restoring anything.
        shapes::reset_shape_edit(app, tab);
        engine.set_active_layer(m.layer_id);
    }
    const std::uint64_t active = active_layer_id(engine);
    engine.set_editing_mask(m.target == LayerEditTarget::Mask && active != 0 && layer_has_mask(engine, active));
    // A chosen layer is usually painted on next, as a new one is: its first
    // stroke should not have to composite what lies below it.
    if (!engine.editing_mask()) engine.ready_strokes();
    app.tool_notice.reset();
    refresh_rows(tab);
    return refresh_tail(app);
}

ui::Task layers(App& app, msg::AddLayer&) {
    DocumentTab& tab = app.active_tab();
    // A new layer costs nothing until it is drawn on, but none is made once
    // the memory budget is spent (after the oldest undo steps went).
    if (auto room = tab.engine.make_room(std::uint64_t{1} << 20, "New layers"); !room) {
        show_failure(app, room.error());
        return app.finish_update();
    }
    if (tab.engine.add_layer(numbered("Layer", tab)) == 0) {
        show_failure(app, std::string(kNoNewLayerText));
        return app.finish_update();
    }
    // A new layer is usually painted on next: its first stroke should not
    // have to composite what lies below it.
    tab.engine.ready_strokes();
    tab.note_change();
    return refresh_tail(app);
}

ui::Task layers(App& app, msg::DeleteLayer& m) {
    app.layer_context_menu.reset();
    DocumentTab& tab = app.active_tab();
    if (m.layer_id == active_layer_id(tab.engine)) tab.engine.set_editing_mask(false);
    tab.engine.delete_layer(m.layer_id);
    tab.note_change();
    return refresh_tail(app);
}

ui::Task layers(App& app, msg::ToggleLayerVisibility& m) {
    app.layer_context_menu.reset();
    DocumentTab& tab = app.active_tab();
    const auto info = tab.engine.document.layer_info(m.layer_id);
    // No such layer (none is active): nothing changes, nor does the mark.
    if (!info) return app.finish_update();
    tab.engine.set_layer_visible(m.layer_id, !info->visible);
    tab.note_change();
    return refresh_tail(app);
}

// The lock is a property of the record, not an edit: no history entry, and
// nothing to recomposite.
ui::Task layers(App& app, msg::ToggleLayerLock& m) {
    app.layer_context_menu.reset();
    DocumentTab& tab = app.active_tab();
    const auto info = tab.engine.document.layer_info(m.layer_id);
    // No such layer (none is active): nothing changes, nor does the mark.
    if (!info) return app.finish_update();
    for (auto& layer : tab.engine.document.layers)
        if (layer.id == m.layer_id) {
            layer.locked = !info->locked;
            tab.engine.document.modified = true;
            break;
        }
    tab.note_change();
    refresh_rows(tab);
    return app.finish_update();
}

// Opacity and blend mode are history steps.
template <class Set>
void set_property(DocumentTab& tab, std::uint64_t id, const char* label, Set set) {
    auto& doc = tab.engine.document;
    const std::size_t index = layer_index(tab.engine, id);
    std::optional<document::LayerProperties> before;
    if (index < doc.layers.size()) before = document::LayerProperties::of(doc.layers[index]);
    set(tab.engine);
    if (before) doc.record_layer_properties(index, std::move(*before), label, false);
}

// The moves of one opacity drag make one step, and the next drag another.
ui::Task layers(App& app, msg::SetLayerOpacity& m) {
    DocumentTab& tab = app.active_tab();
    tab.slider_change(fmt::format("layer opacity {}", m.layer_id), [&] {
        set_property(tab, m.layer_id, "Layer Opacity",
                     [&](engine_api::Engine& e) { e.set_layer_opacity(m.layer_id, m.opacity); });
    });
    return refresh_tail(app);
}

// Why the engine will not merge the active layer into the one below, said
// to the user (the menu disables the command on the bottom layer, but its
// key and the Layers panel still reach it).
std::optional<std::string_view> merge_refusal(const document::Document& doc) {
    const std::size_t a = doc.active_layer;
    if (a >= doc.layers.size()) return std::nullopt;
    if (a == 0) return "Merge Down needs a layer below the active one";
    const protocol::Layer& upper = doc.layers[a];
    const protocol::Layer& lower = doc.layers[a - 1];
    if (upper.layer_type == protocol::LayerType::Group || lower.layer_type == protocol::LayerType::Group)
        return "Merge Down merges single layers: a group cannot be merged or merged into";
    if (upper.parent_id != lower.parent_id) return "Merge Down needs the layer below in the same group";
    if (lower.clipping_mask && !upper.clipping_mask)
        return "Merge Down into a clipped layer needs the layer above clipped too";
    if (document::clips_layers_above(doc.layers, a))
        return "Merge Down cannot merge a layer others are clipped to: unclip them first";
    if (lower.locked) return "Merge Down cannot change the locked layer below: unlock it first";
    if (lower.adjustment)
        return "Merge Down cannot merge into an adjustment layer: it has no pixels to hold the result";
    if (!upper.visible || !lower.visible) return "Merge Down needs both layers visible: show the hidden layer first";
    return std::nullopt;
}

ui::Task layers(App& app, msg::MergeDown&) {
    DocumentTab& tab = app.active_tab();
    const auto refusal = merge_refusal(tab.engine.document);
    app.end_layer_preview_before_edit();
    if (!tab.engine.merge_down()) {
        // Nothing merged: the document and its unsaved mark stay as they were.
        if (refusal) show_failure(app, std::string(*refusal));
        return app.finish_update();
    }
    tab.note_change();
    return refresh_tail(app);
}

ui::Task layers(App& app, msg::FlattenImage&) {
    app.end_layer_preview_before_edit();
    DocumentTab& tab = app.active_tab();
    tab.engine.flatten();
    tab.note_change();
    return refresh_tail(app);
}

ui::Task layers(App& app, msg::SetLayerBlendMode& m) {
    set_property(app.active_tab(), m.layer_id, "Blend Mode",
                 [&](engine_api::Engine& e) { e.set_layer_blend_mode(m.layer_id, m.mode); });
    return refresh_tail(app);
}

ui::Task layers(App& app, msg::ToggleLayerCollapsed& m) {
    DocumentTab& tab = app.active_tab();
    tab.engine.toggle_layer_collapsed(m.layer_id);
    tab.note_change();
    refresh_rows(tab);
    return app.finish_update();
}

// A refused tree command is logged and said in the status bar: its button
// was pressed and nothing moved.
void say_refused(App& app, std::string_view op_name, std::string_view label, std::uint64_t id,
                 const document::DocumentError& error) {
    log::warn(kAppLogTarget, "{}({}) rejected: {}", op_name, id, error.message());
    show_status(app, fmt::format("{} was refused: {}", label, error.message()), std::chrono::seconds(6), true);
}

// Moves in the tree: the engine answers changed, unchanged or a refusal.
template <class Op>
ui::Task tree_move(App& app, std::uint64_t id, std::string_view op_name, std::string_view label, Op op) {
    app.layer_context_menu.reset();
    DocumentTab& tab = app.active_tab();
    const std::expected<bool, document::DocumentError> result = op(tab.engine, id);
    if (!result) {
        say_refused(app, op_name, label, id, result.error());
        return app.finish_update();
    }
    if (!*result) return app.finish_update();
    tab.note_change();
    return refresh_tail(app);
}

ui::Task layers(App& app, msg::MoveLayerUp& m) {
    return tree_move(app, m.layer_id, "move_layer_up", "Move Up",
                     [](auto& e, std::uint64_t id) { return e.move_layer_up(id); });
}
ui::Task layers(App& app, msg::MoveLayerDown& m) {
    return tree_move(app, m.layer_id, "move_layer_down", "Move Down",
                     [](auto& e, std::uint64_t id) { return e.move_layer_down(id); });
}
ui::Task layers(App& app, msg::RemoveLayerFromGroup& m) {
    return tree_move(app, m.layer_id, "remove_layer_from_group", "Remove from Group",
                     [](auto& e, std::uint64_t id) { return e.remove_layer_from_group(id); });
}
ui::Task layers(App& app, msg::UngroupGroup& m) {
    return tree_move(app, m.layer_id, "ungroup_group", "Ungroup Group",
                     [](auto& e, std::uint64_t id) { return e.ungroup_group(id); });
}

ui::Task layers(App& app, msg::GroupLayer& m) {
    DocumentTab& tab = app.active_tab();
    if (!tab.engine.document.layer_info(m.layer_id)) return ui::Task::none();
    app.layer_context_menu.reset();
    auto group = tab.engine.group_layer(m.layer_id, numbered("Group", tab));
    if (!group) {
        say_refused(app, "group_layer", "Group Layer", m.layer_id, group.error());
        return app.finish_update();
    }
    tab.engine.set_active_layer(*group);
    tab.note_change();
    return refresh_tail(app);
}

ui::Task layers(App& app, msg::LayerIgnored&) { return app.finish_update(); }

}  // namespace

ui::Task handle(App& app, group::Layers& m) {
    // A command that deletes, merges or regroups layers puts a box floating
    // over the canvas down first, as its own step (as Save does): the lifted
    // pixels never stay out of a layer that goes away or changes place.
    const bool restructures =
        std::holds_alternative<msg::DeleteLayer>(m) || std::holds_alternative<msg::MergeDown>(m) ||
        std::holds_alternative<msg::FlattenImage>(m) || std::holds_alternative<msg::GroupLayer>(m) ||
        std::holds_alternative<msg::RemoveLayerFromGroup>(m) || std::holds_alternative<msg::UngroupGroup>(m);
    if (restructures) app.apply_running_transform();
    return std::visit([&](auto& message) { return layers(app, message); }, m);
}

}  // namespace handlers
}  // namespace mesk::ordra_gui

// Layer masks and the layer context menu: add, remove and toggle a layer's
// mask (each a history step that undo and redo reverse), open the menu on a
// row or a mask thumbnail, close it.
namespace mesk::ordra_gui::handlers {

namespace {

using namespace panels::layers;

// What a mask step's history entry keeps on each side: the layer's whole
// mask, so that undo and redo give it back or take it away. Strokes still
// finishing are recorded first: their entries come before the step's, and
// the mask they painted is in its "before".
document::MaskState mask_state(engine_api::Engine& engine, std::uint64_t id) {
    engine.record_finished_strokes();
    for (const auto& layer : engine.document.layers)
        if (layer.id == id) return document::MaskState::of(layer);
    return {};
}

std::size_t index_of(const engine_api::Engine& engine, std::uint64_t id) {
    const auto& layers = engine.document.layers;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == id) return i;
    return layers.size();
}

bool active_has_mask(const engine_api::Engine& engine) {
    const auto& doc = engine.document;
    return doc.active_layer < doc.layers.size() && doc.layers[doc.active_layer].mask.has_value();
}

ui::Task mask_tail(App& app, DocumentTab& tab) {
    app.tool_notice.reset();
    tab.note_change();
    refresh_rows(tab);
    return refresh_tail(app);
}

// An id that names no layer changes and records nothing: the active layer
// may be another one, whose mask must not become this step's "before".
ui::Task masks(App& app, msg::AddLayerMask& m) {
    app.layer_context_menu.reset();
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    if (!find_layer(engine, m.layer_id)) return app.finish_update();
    auto before = mask_state(engine, m.layer_id);
    engine.add_layer_mask(m.layer_id);
    engine.set_active_layer(m.layer_id);
    engine.set_editing_mask(active_has_mask(engine));
    engine.document.record_mask_change(index_of(engine, m.layer_id), std::move(before), "Add Layer Mask");
    return mask_tail(app, tab);
}

ui::Task masks(App& app, msg::RemoveLayerMask& m) {
    app.layer_context_menu.reset();
    DocumentTab& tab = app.active_tab();
    // Greys of a mask floating in a box are put down first, as their own
    // step: the mask goes as the user sees it, and its undo gives it back so.
    if (tab.mask_under_transform) app.apply_running_transform();
    auto& engine = tab.engine;
    if (!find_layer(engine, m.layer_id)) return app.finish_update();
    auto before = mask_state(engine, m.layer_id);
    engine.set_active_layer(m.layer_id);
    const std::size_t index = engine.document.active_layer;
    engine.remove_layer_mask(m.layer_id);
    if (active_layer_id(engine) == m.layer_id) engine.set_editing_mask(false);
    engine.document.record_mask_change(index, std::move(before), "Remove Layer Mask");
    return mask_tail(app, tab);
}

ui::Task masks(App& app, msg::ToggleLayerMask& m) {
    DocumentTab& tab = app.active_tab();
    // Greys of a mask floating in a box are put down first, as their own
    // step: the mask goes as the user sees it, and its undo gives it back so.
    if (tab.mask_under_transform) app.apply_running_transform();
    auto& engine = tab.engine;
    if (!find_layer(engine, m.layer_id)) return app.finish_update();
    const bool had_mask = layer_has_mask(engine, m.layer_id);
    auto before = mask_state(engine, m.layer_id);
    engine.set_active_layer(m.layer_id);
    const std::size_t index = engine.document.active_layer;
    engine.toggle_layer_mask(m.layer_id);
    std::string label;
    if (had_mask) {
        label = "Remove Layer Mask";
        if (active_layer_id(engine) == m.layer_id) engine.set_editing_mask(false);
    } else {
        engine.set_active_layer(m.layer_id);
        label = "Add Layer Mask";
        engine.set_editing_mask(active_has_mask(engine));
    }
    engine.document.record_mask_change(index, std::move(before), std::move(label));
    return mask_tail(app, tab);
}

ui::Task masks(App& app, msg::OpenLayerContextMenu& m) {
    const auto& engine = app.active_tab().engine;
    const bool exists = engine.document.layer_info(m.layer_id).has_value();
    if (!exists || (m.target == LayerEditTarget::Mask && !layer_has_mask(engine, m.layer_id))) {
        log::warn(kAppLogTarget, "Layer context target is stale: id={} target={}", m.layer_id, target_name(m.target));
        app.layer_context_menu.reset();
        return ui::Task::none();
    }
    group::Layers select = msg::LayerTargetSelect{m.layer_id, m.target};
    ui::Task task = handle(app, select);
    app.layer_context_menu = LayerContextMenu{m.layer_id, m.x, m.y, m.target};
    return task;
}

ui::Task masks(App& app, msg::CloseLayerContextMenu&) {
    app.layer_context_menu.reset();
    app.adjustment_picker_target.reset();
    return app.finish_update();
}

}  // namespace

ui::Task handle(App& app, group::Masks& m) {
    return std::visit([&](auto& message) { return masks(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
