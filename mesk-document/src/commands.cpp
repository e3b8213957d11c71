/*
 * Undo and redo steps for a layer list, each holding enough data to put back the state on either
 * side of an edit. An undo or redo call is handed nothing but the list, so state outside it
 * (active layer id, selection, color mode) goes through a shared handle that the document reads
 * after the walk. Structural steps replay inserts, erases or whole lists, while single-layer edits
 * find their target by index or id and do nothing when it is gone. Because positions are stored,
 * steps must run in history order, against the list state they were recorded on.
 */
#include "mesk/document/commands.hpp"

#include <algorithm>
#include <cstring>

namespace mesk::document {

namespace {

// Copies region rows (each (x1 - x0) * bpp bytes, stored back to back) into a
// buffer whose rows are `width` pixels long. A row is written only when it
// fits wholly in the stored bytes and in the target row.
void copy_region_rows(const Bytes& stored, Bytes& target, std::uint32_t width, const Rect& r, std::size_t bpp) {
    // An x1 beyond the width would let a row run over into the next target row. An empty or
    // inverted rectangle would make the unsigned subtraction below wrap.
    if (r.x1 <= r.x0 || r.y1 <= r.y0 || r.x1 > width) return;
    const std::uint64_t row_bytes = static_cast<std::uint64_t>(r.x1 - r.x0) * bpp;
    for (std::uint64_t y = r.y0; y < r.y1; ++y) {
        // Stored rows are packed, target rows are full width. With width 10, bpp 4 and a region of
        // x 2 to 5 starting at y 1, a row is 12 bytes: row 1 goes from offset 0 to 48, row 2 from
        // 12 to 88.
        const std::uint64_t src = (y - r.y0) * row_bytes;
        const std::uint64_t dst = (y * width + r.x0) * bpp;
        if (src + row_bytes > stored.size() || dst + row_bytes > target.size()) continue;
        std::memcpy(target.data() + dst, stored.data() + src, row_bytes);
    }
}

// An index past the end appends instead of forming an invalid iterator. The items are copied, so
// the same step can insert them again later.
void insert_copies(LayerList& layers, std::size_t at, const LayerList& items) {
    at = std::min(at, layers.size());
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), items.begin(), items.end());
}

}  // namespace

// --- layer tree -----------------------------------------------------------

AddLayerCommand::AddLayerCommand(Layer layer, std::optional<std::uint64_t> active_before,
                                 std::optional<std::uint64_t> active_after, std::string label,
                                 SharedActiveLayerHandle shared, std::size_t insert_index)
    : layer_(std::move(layer)), active_before_(active_before), active_after_(active_after),
      label_(std::move(label)), shared_(std::move(shared)), insert_index_(insert_index) {}

// Erases whatever sits at the recorded index without checking its id. The active id is put back
// even when there was nothing to erase.
void AddLayerCommand::undo(LayerList& layers) {
    if (insert_index_ < layers.size()) layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(insert_index_));
    if (shared_) shared_->store(active_before_);
}

void AddLayerCommand::redo(LayerList& layers) {
    const std::size_t at = std::min(insert_index_, layers.size());
    // A clone goes in, so layer_ stays intact for the next round of undo and redo.
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), layer_.clone());
    if (shared_) shared_->store(active_after_);
}

DeleteLayerCommand::DeleteLayerCommand(std::optional<std::uint64_t> active_before,
                                       std::optional<std::uint64_t> active_after, LayerList removed,
                                       std::string label, SharedActiveLayerHandle shared, std::size_t insert_index)
    : active_before_(active_before), active_after_(active_after), removed_(std::move(removed)),
      label_(std::move(label)), shared_(std::move(shared)), insert_index_(insert_index) {}

void DeleteLayerCommand::undo(LayerList& layers) {
    // removed_ is a whole subtree in list order, so one insert at its old start brings back the
    // nesting too.
    insert_copies(layers, insert_index_, removed_);
    if (shared_) shared_->store(active_before_);
}

void DeleteLayerCommand::redo(LayerList& layers) {
    if (insert_index_ < layers.size()) {
        // Takes out as many layers as were recorded: with index 2 and three removed layers,
        // entries 2 to 4 go.
        const std::size_t end = std::min(insert_index_ + removed_.size(), layers.size());
        layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(insert_index_),
                     layers.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (shared_) shared_->store(active_after_);
}

HierarchyChangeCommand::HierarchyChangeCommand(std::optional<std::uint64_t> active_before,
                                               std::optional<std::uint64_t> active_after, LayerList before,
                                               LayerList after, std::string label, SharedActiveLayerHandle shared)
    : active_before_(active_before), active_after_(active_after), before_(std::move(before)),
      after_(std::move(after)), label_(std::move(label)), shared_(std::move(shared)) {}

void HierarchyChangeCommand::undo(LayerList& layers) {
    // Copied rather than moved, since the snapshot is needed again each time a walk passes this
    // step.
    layers = before_;
    if (shared_) shared_->store(active_before_);
}

void HierarchyChangeCommand::redo(LayerList& layers) {
    layers = after_;
    if (shared_) shared_->store(active_after_);
}

// --- single-layer edits -------------------------------------------------------

void put_visible(LayerList& layers, std::size_t index, const bool& visible) {
    if (index >= layers.size()) return;
    layers[index].visible = visible;
    layers[index].dirty = true;
}

// Size and pixels are set together, as the buffer is laid out for exactly this width and height.
void put_layer_buffer(LayerList& layers, std::size_t index, const LayerBufferState& state) {
    if (index >= layers.size()) return;
    Layer& layer = layers[index];
    layer.width = state.width;
    layer.height = state.height;
    layer.pixels = state.pixels;
    layer.dirty = true;
}

ImpastoState ImpastoState::of(const Layer& layer) {
    return {layer.wetness_updated_unix_ms, layer.impasto_depth, layer.impasto_angle, layer.impasto_altitude,
            layer.drying_half_life_secs};
}

// A map that appears or disappears counts as a change. The early returns also ensure that both
// optionals hold a value before they are dereferenced.
bool MapPair::unchanged() const {
    if (!before && !after) return true;
    if (before.has_value() != after.has_value()) return false;
    return *before == *after;
}

PixelEditCommand::PixelEditCommand(PixelEditHalf before, PixelEditHalf after, std::string label,
                                   std::optional<MapPair> wetness, std::optional<MapPair> heightmap,
                                   std::size_t index, std::optional<Rect> region)
    : before_(std::move(before)), after_(std::move(after)), label_(std::move(label)), wetness_(std::move(wetness)),
      heightmap_(std::move(heightmap)), index_(index), region_(region) {}

// Serves both directions: half carries the pixels, shapes and impasto values to write, and after
// picks the matching side of the two map pairs, so both arguments must name the same side.
void PixelEditCommand::apply(LayerList& layers, const PixelEditHalf& half, bool after) const {
    if (index_ >= layers.size()) return;
    Layer& layer = layers[index_];
    if (region_) {
        copy_region_rows(half.pixels, layer.pixels, layer.width, *region_, 4);
    } else {
        layer.pixels = half.pixels;
    }
    layer.dirty = true;
    if (half.shapes) layer.data = protocol::layer_data::Vector{*half.shapes};

    const std::uint64_t map_len = static_cast<std::uint64_t>(layer.width) * layer.height;
    auto apply_map = [&](const std::optional<MapPair>& pair, std::optional<Bytes>& map) {
        if (!pair) return;  // this edit did not record the map: leave it as it is
        const std::optional<Bytes>& snap = after ? pair->after : pair->before;
        // The edit did record this map, and it did not exist on this side, so the layer loses it.
        if (!snap) {
            map.reset();
            return;
        }
        if (region_) {
            // A patch needs a full-size map to land in, so a missing or wrongly sized one is first
            // replaced by zeros.
            if (!map || map->size() != map_len) map.emplace(map_len, 0);
            copy_region_rows(*snap, *map, layer.width, *region_, 1);
        } else if (map && map->size() == snap->size()) {
            // With equal sizes the bytes are overwritten in place, which spares an allocation.
            std::copy(snap->begin(), snap->end(), map->begin());
        } else {
            map = *snap;
        }
    };
    apply_map(wetness_, layer.wetness_map);
    apply_map(heightmap_, layer.heightmap);

    if (half.impasto) {
        layer.wetness_updated_unix_ms = half.impasto->wetness_updated_unix_ms;
        layer.impasto_depth = half.impasto->impasto_depth;
        layer.impasto_angle = half.impasto->impasto_angle;
        layer.impasto_altitude = half.impasto->impasto_altitude;
        layer.drying_half_life_secs = half.impasto->drying_half_life_secs;
    }
}

// The layer is found by id, so its position in the list does not matter here.
void put_adjustment(LayerList& layers, std::uint64_t id, const protocol::LayerAdjustmentState& state) {
    for (auto& layer : layers) {
        if (layer.id == id) {
            state.apply_to(layer);
            return;
        }
    }
}

void MaskEditCommand::apply(LayerList& layers, const Bytes& bytes) const {
    if (index_ >= layers.size()) return;
    Layer& layer = layers[index_];
    // A layer without a mask first gets one filled with 255, so a region patch has a target and
    // the pixels outside it read 255.
    if (!layer.mask) layer.mask.emplace(static_cast<std::size_t>(layer.width) * layer.height, 255);
    if (region_) {
        copy_region_rows(bytes, *layer.mask, layer.width, *region_, 1);
    } else {
        layer.mask = bytes;
    }
    layer.dirty = true;
    layer.effects_dirty = true;
}

MaskState MaskState::of(const Layer& layer) { return {layer.mask, layer.mask_bounds, layer.mask_default_color}; }

// Replaces the mask together with its bounds and default color; a state without a mask removes the
// layer's mask.
void put_mask_state(LayerList& layers, std::size_t index, const MaskState& state) {
    if (index >= layers.size()) return;
    Layer& layer = layers[index];
    layer.mask = state.mask;
    layer.mask_bounds = state.bounds;
    layer.mask_default_color = state.default_color;
    layer.dirty = true;
    layer.effects_dirty = true;
}

LayerProperties LayerProperties::of(const Layer& layer) { return {layer.name, layer.opacity, layer.blend_mode}; }

void put_layer_properties(LayerList& layers, std::uint64_t id, const LayerProperties& state) {
    for (Layer& layer : layers) {
        if (layer.id != id) continue;
        layer.name = state.name;
        layer.opacity = state.opacity;
        layer.blend_mode = state.blend_mode;
        layer.dirty = true;
        return;
    }
}

void TextEditCommand::apply(LayerList& layers, const Bytes& pixels, const protocol::LayerData& data) const {
    if (index_ >= layers.size()) return;
    Layer& layer = layers[index_];
    layer.pixels = pixels;
    layer.data = data;
    layer.dirty = true;
}

// --- whole-document edits -------------------------------------------------

void DocumentSnapshotCommand::undo(LayerList& layers) {
    // The selection snapshot also carries the canvas size, so the document can pick up the width
    // and height that fit these layers.
    layers = before_;
    if (shared_) shared_->store(selection_before_);
}

void DocumentSnapshotCommand::redo(LayerList& layers) {
    layers = after_;
    if (shared_) shared_->store(selection_after_);
}

namespace {

// Entries are judged one by one: a missing layer or a buffer of another size skips that entry, and
// the rest still apply.
void apply_entries(LayerList& layers, const std::vector<MultiLayerEntry>& entries, bool after) {
    for (const auto& e : entries) {
        if (e.index >= layers.size()) continue;
        Layer& layer = layers[e.index];
        // Only a buffer of the recorded size takes the stored pixels.
        if (layer.pixels.size() != e.before.size()) continue;
        const Bytes& src = after ? e.after : e.before;
        // The two sides may differ in length, and a longer source would be copied past the end of
        // the layer's buffer.
        if (src.size() != layer.pixels.size()) continue;
        std::copy(src.begin(), src.end(), layer.pixels.begin());
        layer.dirty = true;
    }
}

}  // namespace

void MultiLayerPixelEditCommand::undo(LayerList& layers) {
    apply_entries(layers, entries_, false);
    if (shared_) shared_->store(before_);
}

void MultiLayerPixelEditCommand::redo(LayerList& layers) {
    apply_entries(layers, entries_, true);
    if (shared_) shared_->store(after_);
}

}  // namespace mesk::document
