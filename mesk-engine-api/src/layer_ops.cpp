// Layer-tree operations of the engine: add, delete, group, ungroup, move,
// merge down, flatten and adjustment layers. Each calls the document for the
// change and its history entry, then brings the tiles and caches into line.

#include <algorithm>

#include "engine_internals.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/document/layer_tree.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/protocol/layer_id.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"

namespace mesk::engine_api {

using protocol::Layer;
using protocol::LayerType;

namespace {

// A new layer as the document makes them: transparent, canvas-sized, Raster.
Layer blank_layer(std::uint64_t id, std::string name, std::uint32_t width, std::uint32_t height) {
    Layer layer;
    layer.id = id;
    layer.name = std::move(name);
    layer.width = width;
    layer.height = height;
    layer.pixels = large_buffer::make(static_cast<std::size_t>(width) * height * 4, 0);
    return layer;
}

}  // namespace

std::uint64_t Engine::add_layer(std::string name) {
    record_finished_strokes();
    const auto old_ids = layer_ids();
    const auto id = document.add_layer(std::move(name));
    if (!id) return 0;
    // The new layer is the active one and has no mask: its pixels are edited.
    editing_mask_ = false;
    tree_refresh(old_ids);
    return *id;
}

std::uint64_t Engine::add_layer_with_pixels(std::string name, Bytes pixels, std::uint32_t width, std::uint32_t height) {
    Layer layer;
    layer.name = std::move(name);
    layer.width = width;
    layer.height = height;
    layer.pixels = std::move(pixels);
    return EngineInternals::add_filled_layer(*this, std::move(layer));
}

std::uint64_t EngineInternals::add_filled_layer(Engine& e, Layer layer) {
    e.record_finished_strokes();
    auto& doc = e.document;
    const auto old_ids = e.layer_ids();
    const auto id = protocol::allocate_layer_id(doc.layers);
    if (!id) return 0;
    layer.id = *id;
    const auto active_before = doc.active_layer_id();
    const std::size_t at = doc.layers.size();
    doc.layers.push_back(layer.clone());
    doc.active_layer = at;
    e.set_editing_mask(false);
    doc.modified = true;
    doc.composite_dirty = true;
    // The entry keeps the layer with its content, so a redo brings back the
    // filled layer rather than an empty one.
    std::string label = "Add Layer: " + layer.name;
    doc.history.push(std::make_unique<document::AddLayerCommand>(std::move(layer), active_before, *id,
                                                                 std::move(label), doc.shared_active_layer, at));
    e.tree_refresh(old_ids);
    return *id;
}

void Engine::delete_layer(std::uint64_t id) { remove_layer(id, true); }

void Engine::discard_layer(std::uint64_t id) { remove_layer(id, false); }

void Engine::remove_layer(std::uint64_t id, bool record) {
    record_finished_strokes();
    const auto old_ids = layer_ids();
    const auto result = record ? document.delete_layer(id) : document.discard_layer(id);
    if (!result) {
        log::warn(kLayerOpsLogTarget, "{}({}) rejected: {}", record ? "delete_layer" : "discard_layer", id,
                  result.error().message());
        return;
    }
    if (!*result) return;
    for (const auto old : old_ids) {
        if (find_layer(old)) continue;
        layer_source_map.erase(old);
        effect_source_map.erase(old);
    }
    tree_refresh(old_ids);
}

std::expected<std::uint64_t, document::DocumentError> Engine::group_layer(std::uint64_t id, std::string group_name) {
    record_finished_strokes();
    auto& doc = document;
    if (auto ok = doc.validate_hierarchy(); !ok) return std::unexpected(ok.error());
    const auto k = find_layer(id);
    if (!k) return std::unexpected(document::DocumentError::layer_not_found(id));
    const auto group_id = protocol::allocate_layer_id(doc.layers);
    if (!group_id) return std::unexpected(document::DocumentError::duplicate_layer_id(protocol::kLayerIdExhausted));

    const auto old_ids = layer_ids();
    document::LayerList before = protocol::clone_layers(doc.layers);
    const auto active = doc.active_layer_id();

    Layer group = blank_layer(*group_id, std::move(group_name), doc.width, doc.height);
    group.layer_type = LayerType::Group;
    group.parent_id = doc.layers[*k].parent_id;
    doc.layers[*k].parent_id = *group_id;
    // The layer's subtree ends at the layer, so the group right after it
    // keeps the list in postorder.
    doc.layers.insert(doc.layers.begin() + static_cast<std::ptrdiff_t>(*k + 1), std::move(group));
    doc.record_hierarchy_change(std::move(before), active, active, "Group Layer");
    tree_refresh(old_ids);
    return *group_id;
}

std::expected<bool, document::DocumentError> Engine::ungroup_group(std::uint64_t group_id) {
    record_finished_strokes();
    const auto old_ids = layer_ids();
    auto result = document.ungroup(group_id);
    if (result && *result) {
        layer_source_map.erase(group_id);
        effect_source_map.erase(group_id);
        tree_refresh(old_ids);
    }
    return result;
}

std::expected<bool, document::DocumentError> Engine::remove_layer_from_group(std::uint64_t id) {
    record_finished_strokes();
    const auto old_ids = layer_ids();
    auto result = document.remove_from_group(id);
    if (result && *result) tree_refresh(old_ids);
    return result;
}

std::expected<bool, document::DocumentError> Engine::move_layer_up(std::uint64_t id) {
    record_finished_strokes();
    const auto old_ids = layer_ids();
    auto result = document.move_layer_up(id);
    if (result && *result) tree_refresh(old_ids);
    return result;
}

std::expected<bool, document::DocumentError> Engine::move_layer_down(std::uint64_t id) {
    record_finished_strokes();
    const auto old_ids = layer_ids();
    auto result = document.move_layer_down(id);
    if (result && *result) tree_refresh(old_ids);
    return result;
}

bool Engine::merge_down() {
    record_finished_strokes();
    auto& doc = document;
    const std::size_t a = doc.active_layer;
    if (a == 0 || a >= doc.layers.size()) return false;
    const Layer& upper = doc.layers[a];
    const Layer& lower = doc.layers[a - 1];
    // A group as either layer would be merged as a bare buffer and its
    // subtree lost.
    if (upper.layer_type == LayerType::Group || lower.layer_type == LayerType::Group) return false;
    // Merged across a group's edge, the upper layer's pixels would leave the
    // group whose opacity and blend mode they are drawn with.
    if (upper.parent_id != lower.parent_id) return false;
    // A clipped layer shows only over its base: an unclipped upper layer's
    // pixels beyond the base would be lost in it.
    if (lower.clipping_mask && !upper.clipping_mask) return false;
    // Layers clipped to the upper layer would be clipped to the merged one
    // and show wherever the lower layer has pixels.
    if (document::clips_layers_above(doc.layers, a)) return false;
    // A locked layer's pixels are not edited.
    if (lower.locked) return false;
    // An adjustment layer draws no pixels of its own: the merged ones would
    // never be seen.
    if (lower.adjustment) return false;
    // A hidden layer does not composite: merged, its pixels would be lost
    // (a hidden lower layer) or dropped with the layer (a hidden upper one).
    if (!upper.visible || !lower.visible) return false;

    // Vector and effect content must be current before it is baked in.
    sync_dirty_tiles();
    const std::uint64_t upper_id = doc.layers[a].id;
    const std::uint64_t lower_id = doc.layers[a - 1].id;
    const auto old_ids = layer_ids();
    document::LayerList before = protocol::clone_layers(doc.layers);
    std::vector<Layer> pair;
    pair.push_back(doc.layers[a - 1].clone());
    pair.push_back(doc.layers[a].clone());
    // The lower layer is drawn here, not dropped for want of its own clip
    // base; it stays clipped afterwards.
    // When both are clipped, the upper layer is clipped to their common base,
    // not to the lower layer: it is drawn whole here and clipped with it.
    pair[1].clipping_mask = pair[1].clipping_mask && !pair[0].clipping_mask;
    pair[0].clipping_mask = false;
    // The merged layer holds what either layer holds, also past the canvas's
    // right and bottom edges (a text layer keeps to the canvas).
    std::uint32_t merged_w = doc.width, merged_h = doc.height;
    for (const Layer& l : pair) {
        if (l.data.text()) continue;
        merged_w = std::max(merged_w, l.width);
        merged_h = std::max(merged_h, l.height);
    }
    Bytes merged = composite::composite_layers_parallel(pair, merged_w, merged_h, doc.patterns);
    pair.clear();
    // The upper layer's entry in layer_source_map stays for an undo.
    if (doc.discard_layer(upper_id).value_or(false)) effect_source_map.erase(upper_id);
    if (auto i = find_layer(lower_id)) {
        // The lower layer's opacity, fill opacity, mask, effects and relief
        // are now in its pixels; left on the layer they would apply twice.
        Layer& l = doc.layers[*i];
        // The result covers the canvas: a lower layer held in a smaller
        // buffer (a text layer's is its text's box) takes the canvas size.
        if (l.width != merged_w || l.height != merged_h) l.wetness_map.reset();
        l.width = merged_w;
        l.height = merged_h;
        l.pixels = std::move(merged);
        l.opacity = 1.0f;
        l.fill_opacity = 1.0f;
        l.mask.reset();
        l.mask_bounds.reset();
        l.effects.clear();
        l.styles.clear();
        l.heightmap.reset();
        l.effect_cache.clear();
        // Shapes or text drawn again from their content would cover the
        // merged pixels: the layer becomes a plain one.
        if (l.layer_type == LayerType::Vector || l.layer_type == LayerType::Text) l.layer_type = LayerType::Raster;
        l.data = protocol::layer_data::Raster{};
        l.dirty = true;
        effect_source_map.erase(lower_id);
    }
    // One entry that gives back both layers exactly as they were.
    doc.record_hierarchy_change(std::move(before), upper_id, lower_id, "Merge Down");
    tree_refresh(old_ids);
    tile_layers.clear();
    return true;
}

void Engine::flatten() {
    record_finished_strokes();
    auto& doc = document;
    sync_dirty_tiles();
    const auto id = protocol::allocate_layer_id(doc.layers);
    if (!id) return;
    const auto old_ids = layer_ids();
    const auto active_before = doc.active_layer_id();
    Bytes composite = composite::composite_layers_parallel(doc.layers, doc.width, doc.height, doc.patterns);
    Layer background = blank_layer(*id, "Background", doc.width, doc.height);
    background.pixels = std::move(composite);
    document::LayerList before = std::move(doc.layers);
    doc.layers.clear();
    doc.layers.push_back(std::move(background));
    // layer_source_map keeps its entries for an undo; ids are never reused.
    effect_source_map.clear();
    // One entry, so an unintended flatten can be undone like any other edit.
    doc.record_hierarchy_change(std::move(before), active_before, *id, "Flatten Image");
    tree_refresh(old_ids);
    tile_layers.clear();
}

std::expected<std::uint64_t, protocol::AdjustmentError> Engine::try_add_adjustment_layer(
    std::string name, protocol::Adjustment adjustment, bool record) {
    auto valid = protocol::Adjustment::validate(std::move(adjustment));
    if (!valid) return std::unexpected(valid.error());
    record_finished_strokes();
    auto& doc = document;
    const auto id = protocol::allocate_layer_id(doc.layers);
    if (!id) return 0;
    const auto old_ids = layer_ids();
    Layer layer = blank_layer(*id, name, doc.width, doc.height);
    layer.adjustment = std::move(*valid);
    const auto active_before = doc.active_layer_id();
    const std::size_t at = doc.layers.size();
    doc.layers.push_back(record ? layer.clone() : std::move(layer));
    doc.active_layer = at;
    editing_mask_ = false;
    whole_canvas_dirty();
    doc.modified = true;
    doc.composite_dirty = true;
    if (record)
        doc.history.push(std::make_unique<document::AddLayerCommand>(
            std::move(layer), active_before, *id, "Add Adjustment Layer: " + name, doc.shared_active_layer, at));
    tree_refresh(old_ids);
    return *id;
}

std::expected<bool, protocol::AdjustmentError> Engine::try_set_layer_adjustment(
    std::uint64_t id, std::optional<protocol::Adjustment> adjustment) {
    auto result = document.set_layer_adjustment(id, std::move(adjustment));
    if (result && *result) {
        document.composite_dirty = true;
        whole_canvas_dirty();
        drop_below_cache();
    }
    return result;
}

std::optional<protocol::Adjustment> Engine::layer_adjustment(std::uint64_t id) const {
    const auto i = find_layer(id);
    if (!i) return std::nullopt;
    return document.layers[*i].adjustment;
}

}  // namespace mesk::engine_api
