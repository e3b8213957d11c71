/*
 * Keeps the state of a document and turns edits to it into history steps. Layers form a flat list
 * in post-order: a group's children come right before the group, so a subtree is one contiguous
 * run that ends at its root, and the methods that move or remove layers validate this before they
 * cut or rotate runs. History steps see just the layer list, so the active layer, selection and
 * color mode pass through three shared handles, which must be filled before a history walk and
 * read back after it.
 */
#include "mesk/document/document.hpp"
#include "mesk/document/joint_step.hpp"

#include "layer_tree_internal.hpp"
#include "mesk/document/layer_tree.hpp"
#include "mesk/protocol/layer_id.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/numeric.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace mesk::document {

namespace {

// Whether two pixel buffers hold the same bytes. A page neither buffer ever
// wrote is zero in both and is not read (reading would make it on some
// systems); a page only one wrote must be zero there.
bool same_pixels(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return false;
    // Page tracking is consulted just for buffers of kPagedBytes and up; smaller ones are compared
    // directly.
    if (a.size() < pixel_pages::kPagedBytes) return a == b;
    const pixel_pages::WrittenPages wa(a.data(), a.size()), wb(b.data(), b.size());
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < a.size(); at += kChunk) {
        // A size that is no multiple of 4096 ends in a shorter chunk, and len keeps that one
        // inside both buffers.
        const std::size_t len = std::min(kChunk, a.size() - at);
        const bool in_a = wa.maybe_set(at, len), in_b = wb.maybe_set(at, len);
        if (in_a && in_b) {
            if (std::memcmp(a.data() + at, b.data() + at, len) != 0) return false;
        } else if (in_a || in_b) {
            if (pixel_pages::any_set((in_a ? a : b).data() + at, len)) return false;
        }
    }
    return true;
}

}  // namespace

// Zero sides are tested first so that they get their own message. The size check counts 4 bytes
// per pixel, so a canvas of 1000 by 500 needs 2,000,000 bytes.
std::expected<void, std::string> check_canvas_size(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::unexpected("document dimensions must be greater than zero");
    if (!checked_buffer_size(width, height, 4, kMaxCanvasBytes)) return std::unexpected("pixel buffer size overflow");
    return {};
}

// A palette survives just for Indexed, where an existing one is kept as it is. The grey ramp is
// the fallback for an empty palette: entry 0 is {0, 0, 0}, entry 128 is {128, 128, 128} and entry
// 255 is {255, 255, 255}. Other modes get an empty palette.
Palette palette_after_conversion(ColorMode target, const Palette& current) {
    if (target != ColorMode::Indexed) return {};
    if (!current.empty()) return current;
    Palette greys(256);
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        greys[static_cast<std::size_t>(v)] = {b, b, b};
    }
    return greys;
}

// The handles are made once here and then shared with the history steps, which write to them on
// undo and redo. They have to exist before a step that uses them is pushed.
Document::Document()
    : shared_selection(std::make_shared<SharedSelectionState>()),
      shared_active_layer(std::make_shared<SharedActiveLayer>()),
      shared_color_mode(std::make_shared<SharedColorModeState>()) {}

std::expected<Document, std::string> Document::create(std::string name, std::uint32_t width, std::uint32_t height) {
    if (auto ok = check_canvas_size(width, height); !ok) return std::unexpected(ok.error());
    Document doc;
    doc.name = std::move(name);
    doc.width = width;
    doc.height = height;
    // Until these two stores the handles hold default-made state and not the size set above.
    doc.shared_selection->store(doc.selection_snapshot());
    doc.shared_color_mode->store(doc.color_mode_snapshot());
    return doc;
}

SelectionSnapshot Document::selection_snapshot() const {
    return {selection_mask, active_layer, selection_bounds, width, height, resolution_ppi, selection_active};
}

ColorModeSnapshot Document::color_mode_snapshot() const { return {palette, bits_per_channel, color_mode}; }

void Document::whole_canvas_dirty() { dirty_bounds = Rect{0, 0, width, height}; }

// active_layer is an index and may lie past the end, as it does in a document without layers; that
// case gives no id.
std::optional<std::uint64_t> Document::active_layer_id() const {
    if (active_layer < layers.size()) return layers[active_layer].id;
    return std::nullopt;
}

// --- layer tree ---------------------------------------------------------------

std::expected<void, DocumentError> Document::validate_hierarchy() const {
    // Maps each id to its list position. A failed emplace means that the id is already taken by an
    // earlier layer.
    std::unordered_map<std::uint64_t, std::size_t> index;
    index.reserve(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (!index.emplace(layers[i].id, i).second) return std::unexpected(DocumentError::duplicate_layer_id(layers[i].id));

    for (const auto& layer : layers) {
        if (!layer.parent_id) continue;
        const std::uint64_t p = *layer.parent_id;
        if (p == layer.id) return std::unexpected(DocumentError::self_parent(layer.id));
        auto it = index.find(p);
        if (it == index.end()) return std::unexpected(DocumentError::missing_parent(layer.id, p));
        if (layers[it->second].layer_type != protocol::LayerType::Group)
            return std::unexpected(DocumentError::non_group_parent(layer.id, p));
        // Climbs from the layer towards its root; meeting an id twice means a cycle. With A inside
        // B and B inside A, the walk goes A, B, A and fails there. The set is new for each layer,
        // since two layers may share ancestors without a cycle.
        std::unordered_set<std::uint64_t> seen;
        std::optional<std::uint64_t> current = layer.id;
        while (current) {
            if (!seen.insert(*current).second) return std::unexpected(DocumentError::hierarchy_cycle(*current));
            auto found = index.find(*current);
            // A missing ancestor just ends this climb. It is the main loop's business when it gets
            // to the layer that names it as parent.
            if (found == index.end()) break;
            current = layers[found->second].parent_id;
        }
    }

    // Rebuilds the order the list should have, taking the roots in list order and writing each
    // subtree children first. A group G holding a and b must be stored as a, b, G. The order a, G,
    // b fails at index 1, where b is expected, and the error names G.
    const ChildIndex children(layers);
    std::vector<std::uint64_t> expected;
    expected.reserve(layers.size());
    for (const auto& layer : layers)
        if (!layer.parent_id) children.postorder(layer.id, expected);
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (i >= expected.size() || expected[i] != layers[i].id)
            return std::unexpected(DocumentError::non_contiguous_subtree(layers[i].id));
    return {};
}

std::optional<std::uint64_t> Document::add_layer(std::string layer_name) {
    // A canvas set directly (a loader, a transform) is checked here too, so
    // an oversize one is refused rather than allocated.
    if (!checked_buffer_size(width, height, 4, kMaxCanvasBytes)) return std::nullopt;
    // Both refusals come before the document is changed, so a nullopt result leaves no half-added
    // layer behind.
    const auto id = protocol::allocate_layer_id(layers);
    if (!id) return std::nullopt;
    Layer layer;
    layer.id = *id;
    layer.name = layer_name;
    layer.width = width;
    layer.height = height;
    // The shown layer and the history's copy each get their zeros from the
    // large-buffer pool rather than one being copied from the other.
    Layer shown = layer.clone();
    // The cast comes first so that the product is taken in size_t and not in 32 bits.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    layer.pixels = large_buffer::make(bytes, 0);
    shown.pixels = large_buffer::make(bytes, 0);
    // Has to be read before active_layer moves to the new index, because undo puts this id back.
    const auto active_before = active_layer_id();
    // Appending keeps the post-order intact: no parent is set on the new layer, so it forms a run
    // of its own after the others.
    const std::size_t insert_index = layers.size();
    layers.push_back(std::move(shown));
    active_layer = insert_index;
    modified = true;
    composite_dirty = true;
    history.push(std::make_unique<AddLayerCommand>(std::move(layer), active_before, *id, "Add Layer: " + layer_name,
                                                   shared_active_layer, insert_index));
    return id;
}

std::expected<bool, DocumentError> Document::delete_layer(std::uint64_t id) { return remove_layer(id, true); }

// Same removal as delete_layer but without a history step, so the removed layers are gone once the
// call returns.
std::expected<bool, DocumentError> Document::discard_layer(std::uint64_t id) { return remove_layer(id, false); }

// Takes out the layer with its whole subtree, the run from s to k inclusive, and chooses the next
// active layer. Validation comes first because the erase relies on that run being contiguous.
std::expected<bool, DocumentError> Document::remove_layer(std::uint64_t id, bool record) {
    if (auto ok = validate_hierarchy(); !ok) return std::unexpected(ok.error());
    const auto k = find_layer_index(layers, id);
    if (!k) return std::unexpected(DocumentError::layer_not_found(id));
    const std::size_t s = subtree_start(layers, *k);
    const bool had_active = active_layer < layers.size();
    const auto active_before = active_layer_id();
    // The label and the active id are read now, since the layers are moved out of the list next.
    std::string label = "Delete Layer: " + layers[*k].name;

    LayerList removed(std::make_move_iterator(layers.begin() + static_cast<std::ptrdiff_t>(s)),
                      std::make_move_iterator(layers.begin() + static_cast<std::ptrdiff_t>(*k + 1)));
    layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(s), layers.begin() + static_cast<std::ptrdiff_t>(*k + 1));

    std::optional<std::uint64_t> active_after;
    if (!had_active) {
        active_layer = 0;
    } else if (active_layer >= s && active_layer <= *k) {
        if (layers.empty()) {
            active_layer = 0;
        } else {
            // The active layer was in the removed run, so the layer that slid into its place takes
            // over, or the last one if the run was at the end. Removing 3 and 4 from six layers
            // makes index 3 active, formerly 5; removing them from five layers makes index 2
            // active.
            active_layer = std::min(s, layers.size() - 1);
            active_after = layers[active_layer].id;
        }
    } else {
        // The same layer stays active, but its index drops by the length of the run if it came
        // after it: active 5 with layers 1 and 2 removed becomes 3.
        if (active_layer > *k) active_layer -= removed.size();
        active_after = active_before;
    }

    whole_canvas_dirty();
    modified = true;
    composite_dirty = true;
    if (record)
        history.push(std::make_unique<DeleteLayerCommand>(active_before, active_after, std::move(removed),
                                                          std::move(label), shared_active_layer, s));
    return true;
}

// Exchanges the layer's subtree with that of its next sibling. False means that the layer is
// already the last of its siblings and nothing was recorded.
std::expected<bool, DocumentError> Document::move_layer_up(std::uint64_t id) {
    if (auto ok = validate_hierarchy(); !ok) return std::unexpected(ok.error());
    const auto k = find_layer_index(layers, id);
    if (!k) return std::unexpected(DocumentError::layer_not_found(id));
    const auto siblings = sibling_ids(layers, layers[*k].parent_id);
    const auto pos = std::find(siblings.begin(), siblings.end(), id);
    if (pos == siblings.end() || pos + 1 == siblings.end()) return false;
    const std::uint64_t next = *(pos + 1);
    const std::size_t s = subtree_start(layers, *k);
    const auto n = find_layer_index(layers, next);
    if (!n) return std::unexpected(DocumentError::layer_not_found(next));

    LayerList before = layers;
    // Kept as an id, since the rotate may change the index of the active layer.
    const auto active = active_layer_id();
    // The next sibling's run begins at k + 1 and ends at n, so one rotate exchanges the two runs
    // whatever their lengths. In a, b, G, c, with a and b inside G, moving G up gives c, a, b, G.
    std::rotate(layers.begin() + static_cast<std::ptrdiff_t>(s), layers.begin() + static_cast<std::ptrdiff_t>(*k + 1),
                layers.begin() + static_cast<std::ptrdiff_t>(*n + 1));
    record_hierarchy_change(std::move(before), active, active, "Move Layer Up");
    return true;
}

// Counterpart of move_layer_up towards the start of the list; false means that the layer is
// already the first of its siblings.
std::expected<bool, DocumentError> Document::move_layer_down(std::uint64_t id) {
    if (auto ok = validate_hierarchy(); !ok) return std::unexpected(ok.error());
    const auto k = find_layer_index(layers, id);
    if (!k) return std::unexpected(DocumentError::layer_not_found(id));
    const auto siblings = sibling_ids(layers, layers[*k].parent_id);
    const auto pos = std::find(siblings.begin(), siblings.end(), id);
    if (pos == siblings.end() || pos == siblings.begin()) return false;
    const std::uint64_t prev = *(pos - 1);
    const std::size_t s = subtree_start(layers, *k);
    const auto p = find_layer_index(layers, prev);
    if (!p) return std::unexpected(DocumentError::layer_not_found(prev));
    const std::size_t t = subtree_start(layers, *p);

    LayerList before = layers;
    const auto active = active_layer_id();
    // The previous sibling's run goes from t to p, right up to s, so the rotate brings this run to
    // t. In a, b, G, c, with a and b inside G, moving c down gives c, a, b, G and does not split
    // the group.
    std::rotate(layers.begin() + static_cast<std::ptrdiff_t>(t), layers.begin() + static_cast<std::ptrdiff_t>(s),
                layers.begin() + static_cast<std::ptrdiff_t>(*k + 1));
    record_hierarchy_change(std::move(before), active, active, "Move Layer Down");
    return true;
}

// Dissolves a group by handing its direct children to the group's own parent and erasing the
// group. The children already sit right before it, so the post-order holds without moving them,
// and deeper layers keep their parents.
std::expected<bool, DocumentError> Document::ungroup(std::uint64_t id) {
    if (auto ok = validate_hierarchy(); !ok) return std::unexpected(ok.error());
    const auto g = find_layer_index(layers, id);
    if (!g) return std::unexpected(DocumentError::layer_not_found(id));
    if (layers[*g].layer_type != protocol::LayerType::Group) return std::unexpected(DocumentError::not_a_group(id));
    // Read before the parent ids change; afterwards the children could not be told from the
    // group's former siblings.
    const auto children = sibling_ids(layers, id);
    LayerList before = layers;
    const auto active_before = active_layer_id();
    const bool group_was_active = active_layer == *g;
    const auto outer = layers[*g].parent_id;

    for (auto& layer : layers)
        if (layer.parent_id == id) layer.parent_id = outer;
    layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(*g));

    // An active group passes the role to its last child. If it had no children, the layer now at
    // its old index takes over, clamped to the end, or none if the list is empty.
    std::optional<std::uint64_t> active_after = active_before;
    if (group_was_active) {
        if (!children.empty())
            active_after = children.back();
        else if (!layers.empty())
            active_after = layers[std::min(*g, layers.size() - 1)].id;
        else
            active_after.reset();
    }
    record_hierarchy_change(std::move(before), active_before, active_after, "Ungroup Group");
    return true;
}

// Lifts the layer's subtree out by one level and puts it right after its former group. False means
// that the layer had no parent.
std::expected<bool, DocumentError> Document::remove_from_group(std::uint64_t id) {
    if (auto ok = validate_hierarchy(); !ok) return std::unexpected(ok.error());
    const auto k = find_layer_index(layers, id);
    if (!k) return std::unexpected(DocumentError::layer_not_found(id));
    if (!layers[*k].parent_id) return false;
    const std::uint64_t parent = *layers[*k].parent_id;
    const auto p = find_layer_index(layers, parent);
    if (!p) return std::unexpected(DocumentError::layer_not_found(parent));
    const auto outer = layers[*p].parent_id;

    LayerList before = layers;
    const auto active = active_layer_id();
    const std::size_t s = subtree_start(layers, *k);
    LayerList run(std::make_move_iterator(layers.begin() + static_cast<std::ptrdiff_t>(s)),
                  std::make_move_iterator(layers.begin() + static_cast<std::ptrdiff_t>(*k + 1)));
    layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(s), layers.begin() + static_cast<std::ptrdiff_t>(*k + 1));
    // The last element of the run is the layer itself. Its descendants come before it and keep
    // their parents, so this is the one id to change.
    run.back().parent_id = outer;
    // Cutting out the run shifted the group, so its index has to be looked up again. In a, b, G,
    // taking out a leaves b, G; the group is now at 1, and a goes in at 2, giving b, G, a.
    const auto group_now = find_layer_index(layers, parent);
    const std::size_t at = group_now ? *group_now + 1 : layers.size();
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(run.begin()),
                  std::make_move_iterator(run.end()));
    record_hierarchy_change(std::move(before), active, active, "Remove Layer from Group");
    return true;
}

// Grows the dirty rectangle by a square around a point, which is first clamped to the canvas so
// that a point outside still marks the border. At x 10 with radius 3 on a canvas 100 wide, columns
// 7 to 13 are marked and x1 is 14.
void Document::expand_dirty_bounds(std::uint32_t x, std::uint32_t y, float radius) {
    // Signed 64-bit arithmetic lets cx - r fall below zero and cx + r + 1 pass the 32-bit range
    // before the clamping. A radius below 2 counts as 1, so the direct neighbours are included.
    std::int64_t r = saturating_cast<std::int32_t>(radius);
    if (r < 2) r = 1;
    const std::int64_t w = width, h = height;
    const std::int64_t cx = w == 0 ? 0 : std::min<std::int64_t>(x, w - 1);
    const std::int64_t cy = h == 0 ? 0 : std::min<std::int64_t>(y, h - 1);
    // The right and bottom ends are exclusive, so they may reach the canvas
    // size itself: clamping them one short would never refresh the last
    // column and row.
    const Rect rect{
        static_cast<std::uint32_t>(std::max<std::int64_t>(cx - r, 0)),
        static_cast<std::uint32_t>(std::max<std::int64_t>(cy - r, 0)),
        static_cast<std::uint32_t>(std::max<std::int64_t>(std::min(w, cx + r + 1), 0)),
        static_cast<std::uint32_t>(std::max<std::int64_t>(std::min(h, cy + r + 1), 0)),
    };
    if (!dirty_bounds) {
        dirty_bounds = rect;
    } else {
        dirty_bounds->x0 = std::min(dirty_bounds->x0, rect.x0);
        dirty_bounds->y0 = std::min(dirty_bounds->y0, rect.y0);
        dirty_bounds->x1 = std::max(dirty_bounds->x1, rect.x1);
        dirty_bounds->y1 = std::max(dirty_bounds->y1, rect.y1);
    }
}

// The pixels are copied next to the layer's index, so later edits to the layers do not change the
// result; each entry costs a full buffer.
std::vector<std::pair<std::size_t, Bytes>> Document::editable_raster_layers() const {
    std::vector<std::pair<std::size_t, Bytes>> out;
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].layer_type == protocol::LayerType::Raster && !layers[i].locked)
            out.emplace_back(i, layers[i].pixels);
    return out;
}

void Document::restore_layers(const LayerList& source) { layers = source; }

std::optional<protocol::LayerInfo> Document::layer_info(std::uint64_t id) const {
    for (const auto& layer : layers)
        if (layer.id == id) return protocol::LayerInfo::from_layer(layer);
    return std::nullopt;
}

std::vector<protocol::LayerInfo> Document::layer_infos() const {
    std::vector<protocol::LayerInfo> out;
    out.reserve(layers.size());
    for (const auto& layer : layers) out.push_back(protocol::LayerInfo::from_layer(layer));
    return out;
}

// --- history ----------------------------------------------------------------

void Document::clear_history() { history.clear(); }

// Called once the layers are in their new order, so callers must take the old list and the old
// active id before their change. The active id is turned back into an index here, with 0 when
// there is no id or no layer has it. The current list is copied as the step's redo side.
void Document::record_hierarchy_change(LayerList before, std::optional<std::uint64_t> active_before,
                                       std::optional<std::uint64_t> active_after, std::string label) {
    active_layer = 0;
    if (active_after)
        if (auto i = find_layer_index(layers, *active_after)) active_layer = *i;
    whole_canvas_dirty();
    modified = true;
    composite_dirty = true;
    history.push(std::make_unique<HierarchyChangeCommand>(active_before, active_after, std::move(before), layers,
                                                          std::move(label), shared_active_layer));
}

// A history step writes just to the handle it was given. Filling all three beforehand means that
// the untouched ones give back the present state when they are read after the walk.
void Document::publish_shared_state() {
    shared_active_layer->store(active_layer_id());
    shared_selection->store(selection_snapshot());
    shared_color_mode->store(color_mode_snapshot());
}

// Sets active_layer from the snapshot's index, which may not fit the layers after a walk. That is
// why reselect_shared_active_layer has to run after this and not before.
void Document::restore_shared_selection() {
    SelectionSnapshot s = shared_selection->load();
    width = s.width;
    height = s.height;
    resolution_ppi = s.resolution_ppi;
    active_layer = s.active_index;
    selection_mask = std::move(s.selection_mask);
    selection_active = s.selection_active;
    selection_bounds = s.selection_bounds;
    ColorModeSnapshot c = shared_color_mode->load();
    palette = std::move(c.palette);
    bits_per_channel = c.bits_per_channel;
    color_mode = c.color_mode;
}

// Resolves the id against the list as it is now, because an index from before the walk may belong
// to another layer. No id, or one that is gone, gives index 0.
void Document::reselect_shared_active_layer() {
    const auto id = shared_active_layer->load();
    active_layer = 0;
    if (id)
        if (auto i = find_layer_index(layers, *id)) active_layer = *i;
}

// The order matters: publish the present state, walk the steps, read the handles back, then find
// the active layer by id in the list that the walk has left.
void Document::jump_to_history(std::int32_t target) {
    publish_shared_state();
    history.walk_to(target, layers);
    restore_shared_selection();
    reselect_shared_active_layer();
    active_layer = std::min(active_layer, layers.empty() ? std::size_t{0} : layers.size() - 1);
    composite_dirty = true;
}

// --- recorders ------------------------------------------------------------------

namespace {

std::optional<Shapes> shapes_of(const Layer& layer) {
    if (const auto* s = layer.data.shapes()) return *s;
    return std::nullopt;
}

}  // namespace

// A vector layer is drawn from its shapes again whenever it is marked dirty,
// so a step that changes only its shapes keeps the two lists and no copy of
// its pixels (two copies of a canvas-sized buffer per shape otherwise).
void put_layer_shapes(LayerList& layers, std::size_t index, const Shapes& shapes) {
    if (index >= layers.size()) return;
    Layer& layer = layers[index];
    layer.data = protocol::layer_data::Vector{shapes};
    layer.dirty = true;
}

void Document::set_layer_visible(std::size_t index, bool visible) {
    // Setting the value the layer already has adds no step and does not mark the document as
    // modified.
    if (index >= layers.size() || layers[index].visible == visible) return;
    Layer& layer = layers[index];
    const bool old = layer.visible;
    layer.visible = visible;
    layer.dirty = true;
    modified = true;
    composite_dirty = true;
    history.push(std::make_unique<ToggleVisibilityCommand>(index, old, visible, "Toggle Visibility: " + layer.name));
}

// The layer must already hold the new pixels; before_pixels is the caller's copy from before the
// edit. Equal pixels record nothing even if the shapes differ, so a change to the shapes alone
// belongs in record_shape_edit.
void Document::record_pixel_edit(std::size_t index, Bytes before_pixels, std::optional<Shapes> before_shapes,
                                 std::string label) {
    if (index >= layers.size()) return;
    const Layer& layer = layers[index];
    if (same_pixels(before_pixels, layer.pixels)) return;
    PixelEditHalf before{std::move(before_pixels), std::move(before_shapes), std::nullopt};
    PixelEditHalf after{layer.pixels, shapes_of(layer), std::nullopt};
    modified = true;
    history.push(std::make_unique<PixelEditCommand>(std::move(before), std::move(after), std::move(label),
                                                    std::nullopt, std::nullopt, index, std::nullopt));
}

void Document::record_layer_buffer_edit(std::size_t index, LayerBufferState before, std::string label) {
    if (index >= layers.size()) return;
    const Layer& layer = layers[index];
    // The sizes are compared as well, because equal bytes do not prove an equal layout: 10 by 20
    // and 20 by 10 both make 800 bytes.
    if (before.width == layer.width && before.height == layer.height && same_pixels(before.pixels, layer.pixels)) return;
    LayerBufferState after{layer.width, layer.height, layer.pixels};
    modified = true;
    history.push(std::make_unique<LayerBufferCommand>(index, std::move(before), std::move(after), std::move(label)));
}

// With shapes on both sides, just the two lists are stored. Otherwise a pixel step is recorded
// with the current pixels in both halves. Nothing is compared, so each call with a valid index
// adds a step.
void Document::record_shape_edit(std::size_t index, std::optional<Shapes> before_shapes, std::string label) {
    if (index >= layers.size()) return;
    const Layer& layer = layers[index];
    if (before_shapes && layer.data.shapes()) {
        modified = true;
        history.push(std::make_unique<ShapeEditCommand>(index, std::move(*before_shapes), *layer.data.shapes(),
                                                        std::move(label)));
        return;
    }
    PixelEditHalf before{layer.pixels, std::move(before_shapes), std::nullopt};
    PixelEditHalf after{layer.pixels, shapes_of(layer), std::nullopt};
    modified = true;
    history.push(std::make_unique<PixelEditCommand>(std::move(before), std::move(after), std::move(label),
                                                    std::nullopt, std::nullopt, index, std::nullopt));
}

// before and after hold just the rows of region, packed back to back at 4 bytes per pixel, and the
// map pairs hold the same rows at one byte per pixel. Full buffers would be misread, since the
// step copies them back as region rows.
void Document::record_paint_edit(std::size_t index, Bytes before, Bytes after, Rect region, std::string label,
                                 std::optional<MapPair> wetness, std::optional<MapPair> heightmap,
                                 std::optional<ImpastoState> impasto_before,
                                 std::optional<ImpastoState> impasto_after) {
    if (index >= layers.size()) return;
    // An absent pair means that the map was not part of the edit, so it counts as unchanged.
    const bool pair_unchanged_w = !wetness || wetness->unchanged();
    const bool pair_unchanged_h = !heightmap || heightmap->unchanged();
    if (before == after && pair_unchanged_w && pair_unchanged_h) return;
    PixelEditHalf b{std::move(before), std::nullopt, impasto_before.value_or(ImpastoState{})};
    PixelEditHalf a{std::move(after), std::nullopt, impasto_after.value_or(ImpastoState{})};
    modified = true;
    history.push(std::make_unique<PixelEditCommand>(std::move(b), std::move(a), std::move(label), std::move(wetness),
                                                    std::move(heightmap), index, region));
}

// Validation runs before the layer is looked up or changed, so a rejected adjustment leaves no
// trace, and the value that validate returns replaces the one passed in. False means that there is
// no such layer or nothing to change.
std::expected<bool, protocol::AdjustmentError> Document::set_layer_adjustment(
    std::uint64_t id, std::optional<protocol::Adjustment> adj) {
    if (adj) {
        auto valid = protocol::Adjustment::validate(std::move(*adj));
        if (!valid) return std::unexpected(valid.error());
        adj = std::move(*valid);
    }
    const auto i = find_layer_index(layers, id);
    if (!i) return false;
    Layer& layer = layers[*i];
    // Leftover curve points or raw adjustment data count as a difference even when the adjustment
    // itself is equal, because the new state carries neither.
    if (layer.curve_points.empty() && !layer.adjustment_raw && layer.adjustment == adj) return false;
    auto before = protocol::LayerAdjustmentState::from_layer(layer);
    protocol::LayerAdjustmentState after{{}, std::nullopt, std::move(adj)};
    after.apply_to(layer);
    modified = true;
    composite_dirty = true;
    history.push(
        std::make_unique<AdjustmentEditCommand>(id, std::move(before), std::move(after), "Edit Layer Adjustment"));
    return true;
}

// Stores the full mask for both sides, reading the new one from the layer; record_mask_stroke is
// the variant that keeps just a region.
void Document::record_mask_edit(std::size_t index, Bytes before, std::string label) {
    if (index >= layers.size() || !layers[index].mask) return;
    const Bytes& after = *layers[index].mask;
    if (before == after) return;
    modified = true;
    history.push(std::make_unique<MaskEditCommand>(std::move(before), after, std::move(label), index, std::nullopt));
}

// For changes that mask bytes alone cannot express, such as adding or removing a mask or setting
// its bounds or default color. The two states are not compared, so each call with a valid index
// adds a step.
void Document::record_mask_change(std::size_t index, MaskState before, std::string label) {
    if (index >= layers.size()) return;
    modified = true;
    history.push(
        std::make_unique<MaskStateCommand>(index, std::move(before), MaskState::of(layers[index]), std::move(label)));
}

// With merge set, successive changes to one layer under the same label fold into one step:
// renaming A to B and then B to C leaves a single step from A to C. Otherwise each real change
// gets its own step.
void Document::record_layer_properties(std::size_t index, LayerProperties before, std::string label, bool merge) {
    if (index >= layers.size()) return;
    const Layer& layer = layers[index];
    LayerProperties after = LayerProperties::of(layer);
    // With redo steps pending, the newest step is not the one at the cursor. At the saved point,
    // replacing the newest step would change the very state that the saved mark stands for.
    if (merge && history.can_undo() && !history.can_redo() && !history.at_saved()) {
        const auto top = static_cast<std::size_t>(history.cursor());
        if (const auto* last = dynamic_cast<const LayerPropertiesCommand*>(&history.entry(top));
            last && last->target() == layer.id && last->name() == label) {
            // The older step's before side becomes the start of the merged one. If the run has
            // come back to it, as with A to B and then B to A, no change is left and the step is
            // dropped.
            before = last->before();
            if (before == after) {
                history.drop_newest();
                return;
            }
            history.replace_newest(
                std::make_unique<LayerPropertiesCommand>(layer.id, std::move(before), std::move(after), std::move(label)));
            modified = true;
            return;
        }
    }
    if (before == after) return;
    modified = true;
    history.push(std::make_unique<LayerPropertiesCommand>(layer.id, std::move(before), std::move(after), std::move(label)));
}

// before and after are the region's rows at one byte per pixel, not full masks. The layer's mask
// is not written here, so the stroke must already be in it.
void Document::record_mask_stroke(std::size_t index, Bytes before, Bytes after, Rect region, std::string label) {
    if (index >= layers.size() || before == after) return;
    modified = true;
    history.push(std::make_unique<MaskEditCommand>(std::move(before), std::move(after), std::move(label), index, region));
}

void Document::record_text_edit(std::size_t index, Bytes before_pixels, protocol::LayerData before_content,
                                std::string label) {
    if (index >= layers.size()) return;
    const Layer& layer = layers[index];
    // Both must match for the call to be dropped: changed content can draw the same pixels and
    // still has to be undoable.
    if (same_pixels(before_pixels, layer.pixels) && before_content == layer.data) return;
    modified = true;
    history.push(std::make_unique<TextEditCommand>(std::move(before_pixels), layer.pixels, std::move(label),
                                                   std::move(before_content), layer.data, index));
}

void Document::replace_document_state(LayerList new_layers, std::uint32_t new_width, std::uint32_t new_height,
                                      float new_resolution_ppi, std::optional<Bytes> new_selection_mask,
                                      std::string label) {
    // Both copies must be taken before the fields below are overwritten, since they are the undo
    // side of the step.
    SelectionSnapshot before = selection_snapshot();
    LayerList layers_before = layers;

    // The active index is kept where the new list allows it: active 4 with three new layers
    // becomes 2.
    const std::size_t new_active =
        std::min(active_layer, new_layers.empty() ? std::size_t{0} : new_layers.size() - 1);

    // Bounds of the non-zero bytes, largest values inclusive.
    std::optional<Rect> new_bounds;
    // The width test also guards the division in the row count.
    if (new_selection_mask && new_width > 0) {
        const Bytes& m = *new_selection_mask;
        // A mask shorter than width * height is scanned for its complete rows: 10 bytes at width 4
        // give 2 rows.
        const std::size_t rows = std::min<std::size_t>(new_height, m.size() / new_width);
        for (std::size_t y = 0; y < rows; ++y) {
            const std::uint8_t* row = m.data() + y * new_width;
            for (std::size_t x = 0; x < new_width; ++x) {
                if (!row[x]) continue;
                const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
                if (!new_bounds) {
                    // Both ends are inclusive here, unlike those of dirty_bounds, so a single set
                    // pixel gives x0 equal to x1 and y0 equal to y1.
                    new_bounds = Rect{ux, uy, ux, uy};
                } else {
                    new_bounds->x0 = std::min(new_bounds->x0, ux);
                    new_bounds->x1 = std::max(new_bounds->x1, ux);
                    // Rows are scanned in rising order, so y0 is already the smallest and uy is
                    // the largest so far. Just x needs comparing.
                    new_bounds->y1 = uy;
                }
            }
        }
    }

    layers = std::move(new_layers);
    width = new_width;
    height = new_height;
    resolution_ppi = new_resolution_ppi;
    active_layer = new_active;
    // Selections are kept as plain byte vectors.
    if (new_selection_mask)
        selection_mask.emplace(new_selection_mask->begin(), new_selection_mask->end());
    else
        selection_mask.reset();
    // An active selection is switched off when the new mask is absent or has no non-zero byte; an
    // inactive one is never switched on.
    selection_active = selection_active && new_bounds.has_value();
    selection_bounds = new_bounds;
    whole_canvas_dirty();
    modified = true;
    composite_dirty = true;

    // Taken once the fields are set, so that it holds the new size and selection. The handle and
    // the step's redo side get the same snapshot.
    SelectionSnapshot after = selection_snapshot();
    shared_selection->store(after);
    history.push(std::make_unique<DocumentSnapshotCommand>(std::move(layers_before), layers, std::move(label),
                                                           std::move(before), std::move(after), shared_selection));
}

// Switches the mode, bit depth and palette of the document. The pixel changes in entries are
// stored for undo and redo but not written to the layers here.
void Document::record_color_mode_conversion(std::vector<MultiLayerEntry> entries, ColorMode target,
                                            Palette converted_palette, std::string label) {
    // Undo needs the palette and bit depth as well as the mode, so the whole snapshot is taken
    // before the three fields change.
    ColorModeSnapshot before = color_mode_snapshot();
    color_mode = target;
    bits_per_channel = BitsPerChannel::Eight;
    palette = palette_after_conversion(target, palette);
    composite_dirty = true;
    ColorModeSnapshot after = color_mode_snapshot();
    shared_color_mode->store(after);
    if (entries.empty()) return;
    modified = true;
    history.push(std::make_unique<MultiLayerPixelEditCommand>(std::move(converted_palette), std::move(entries),
                                                              std::move(label), std::move(before), std::move(after),
                                                              shared_color_mode));
}

}  // namespace mesk::document
