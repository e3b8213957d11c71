// Vector layers: adding, changing, reordering, combining and deleting the
// shapes of a layer. The pixels follow at the next tile sync, which redraws
// every dirty vector layer.

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "engine_internals.hpp"
#include "mesk/document/commands.hpp"
#include "mesk/document/joint_step.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/engine_api/vector_layers.hpp"
#include "mesk/protocol/layer_id.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/tile/tiled_layer.hpp"
#include "mesk/vector/path_boolean.hpp"
#include "mesk/vector/rasterize.hpp"

namespace mesk::engine_api {

using protocol::Layer;
using protocol::VectorShape;
namespace shape = protocol::shape;

namespace {

// Edits the shape lists of vector layers and keeps the undo history in step. A typical edit finds
// the layer, copies its list, changes a shape, marks the layer for redraw and the document for
// compositing, then records the old list under a label built from the shape's name or kind. The
// property setters share that path through edit_shape, which drops edits that change nothing. New
// layers are recorded as added layers instead, and an import of several becomes one joint undo
// step. Replacing a whole list or an SVG text records no history.
std::string kind_name(const VectorShape& s) {
    // Indexed by the number of the variant's alternative, so the names must keep the order of the
    // alternatives in VectorShape: index 0 reads Line and index 4 reads Star. A new kind needs an
    // entry here or a return before the lookup.
    static constexpr std::string_view kNames[] = {"Line",     "Rect",  "Circle",   "Arrow",  "Star",
                                                  "Polygon",  "Rhombus", "Cylinder", "Heart", "Bubble",
                                                  "Gear",     "Cross", "Crescent", "Bolt",   "Arrow4"};
    if (const auto* svg = std::get_if<shape::SvgShape>(&s)) return svg->kind;
    if (s.is_free_path()) return "Path";
    return std::string(kNames[s.index()]);
}

// The shape's name when it has one, else its kind name.
std::string shape_label(const VectorShape& s) {
    std::string name = s.name();
    return name.empty() ? kind_name(s) : name;
}

// Calls f once, with the shape as its concrete type, not once per field. That lets callers test at
// compile time whether a kind has a given member. The cast gives std::visit the variant that
// VectorShape is built on.
template <typename F>
void each_field(VectorShape& s, F&& f) {
    std::visit(f, static_cast<VectorShape::variant&>(s));
}

// The part of the canvas a shape's pixels can reach, for the kinds drawn
// within their box (turned about its centre): the box widened by the stroke
// on either side, its corners' joins and arrow heads, and its soft edge. None
// for the kinds that may reach further.
std::optional<document::Rect> shape_reach(const VectorShape& s, std::uint32_t width, std::uint32_t height) {
    // Kinds without a stroke member count as stroke 0.
    const float stroke = std::visit(
        [](const auto& v) -> float {
            if constexpr (requires { v.stroke; }) return v.stroke;
            else return 0.0f;
        },
        static_cast<const VectorShape::variant&>(s));
    float margin = 0.0f;
    switch (s.kind()) {
        case protocol::ShapeKind::Rect:
        case protocol::ShapeKind::Circle:
        case protocol::ShapeKind::Polygon:
        case protocol::ShapeKind::Rhombus:
        // A stroke of 4 gives a margin of 3 * 4 + 8 = 20 here and 6 * 4 + 8 = 32 for a line. A
        // negative stroke counts as 0, so the margin is never below 8.
        case protocol::ShapeKind::Star: margin = 3.0f * std::max(stroke, 0.0f) + 8.0f; break;
        case protocol::ShapeKind::Line: margin = 6.0f * std::max(stroke, 0.0f) + 8.0f; break;
        default: return std::nullopt;
    }
    const protocol::ShapeBox b = s.normalized_bounds();
    const float cx = (b.x1 + b.x2) / 2.0f, cy = (b.y1 + b.y2) / 2.0f;
    const float hw = (b.x2 - b.x1) / 2.0f, hh = (b.y2 - b.y1) / 2.0f;
    const float c = std::fabs(std::cos(s.angle())), n = std::fabs(std::sin(s.angle()));
    // Half the size of the upright box around the turned one. With half sizes 50 and 10, a quarter
    // turn and a margin of 20, rx is about 10 + 20 = 30 and ry about 50 + 20 = 70.
    const float rx = hw * c + hh * n + margin, ry = hw * n + hh * c + margin;
    // A NaN would pass through the clamp and an unsigned cast of it is undefined, so such a shape
    // has no known reach. This also catches a NaN stroke, which ends up in the margin.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry)) return std::nullopt;
    const auto clamp_to = [](float v, std::uint32_t limit) {
        // The clamp must come before the cast, because converting a negative float to an unsigned
        // integer is undefined.
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, static_cast<float>(limit)));
    };
    // The near edge rounds down and the far edge rounds up plus one pixel. With cx 100 and rx 30
    // the range is 70 to 131, cut to 120 on a canvas 120 wide. A shape wholly left of the canvas
    // gets 0 for both edges, an empty range.
    return document::Rect{clamp_to(std::floor(cx - rx), width), clamp_to(std::floor(cy - ry), height),
                          clamp_to(std::ceil(cx + rx) + 1.0f, width), clamp_to(std::ceil(cy + ry) + 1.0f, height)};
}

// Marks what a shape added to `layer` changes on the canvas: only its reach
// when that can be told and nothing asks for the whole canvas already (the
// layer's other shapes are drawn again as they were), else the whole canvas.
// Effects and styles of the layer reach beyond the shape.
void mark_added_shape(document::Document& doc, const Layer& layer, const VectorShape& s) {
    // A dirty composite without bounds means that the whole canvas is waiting. Setting bounds then
    // would shrink that request, so it is left whole. This has to be read before composite_dirty
    // is set below, or a clean document would look like a pending whole redraw.
    const bool whole_pending = doc.composite_dirty && !doc.dirty_bounds;
    const auto reach = shape_reach(s, doc.width, doc.height);
    if (!whole_pending && reach && layer.effects.empty() && layer.styles.empty()) {
        auto& d = doc.dirty_bounds;
        // Grows the pending area to hold both: 10 to 50 joined with 40 to 90 becomes 10 to 90.
        // With nothing pending, the shape's reach is taken alone.
        d = d ? document::Rect{std::min(d->x0, reach->x0), std::min(d->y0, reach->y0), std::max(d->x1, reach->x1),
                               std::max(d->y1, reach->y1)}
              : *reach;
    } else {
        doc.dirty_bounds.reset();
    }
    doc.composite_dirty = true;
}

}  // namespace

// The shape joins the active layer when that layer holds shapes. With any other active layer, or
// none, it gets a new vector layer of its own.
void Engine::add_vector_shape(VectorShape new_shape) {
    auto& doc = document;
    if (doc.active_layer < doc.layers.size()) {
        Layer& layer = doc.layers[doc.active_layer];
        if (auto* shapes = layer.data.shapes()) {
            // The label and the dirty area are both worked out from the shape, so they must come
            // before it is moved into the list.
            const std::string label = "Add Vector Shape (" + shape_label(new_shape) + ")";
            auto before = *shapes;
            mark_added_shape(doc, layer, new_shape);
            shapes->push_back(std::move(new_shape));
            layer.dirty = true;
            doc.modified = true;
            doc.record_shape_edit(doc.active_layer, std::move(before), label);
            return;
        }
    }
    add_vector_shape_in_new_layer(std::move(new_shape));
}

void Engine::add_vector_shape_in_new_layer(VectorShape new_shape) {
    const std::string label = "Add Vector Shape (" + shape_label(new_shape) + ")";
    auto& doc = document;
    // The size and the id are settled before a layer is built, so a failure returns with no layer
    // added and no history entry.
    const auto bytes = checked_buffer_size(doc.width, doc.height, 4);
    const auto id = protocol::allocate_layer_id(doc.layers);
    if (!bytes || !id) {
        log::error(kLogTarget, "add_vector_shape: no room for a new vector layer");
        return;
    }
    Layer layer;
    layer.id = *id;
    // Numbered by the layer count before the add: in a document of two layers the new one is
    // called Vector 2.
    layer.name = "Vector " + std::to_string(doc.layers.size());
    layer.width = doc.width;
    layer.height = doc.height;
    layer.pixels = large_buffer::make(*bytes, 0);
    layer.layer_type = protocol::LayerType::Vector;
    // Has to run before the next line, which moves the shape away.
    mark_added_shape(doc, layer, new_shape);
    layer.data = protocol::layer_data::Vector{{std::move(new_shape)}};
    // Read before active_layer changes, so that the history entry knows which layer was active
    // earlier.
    const auto active_before = doc.active_layer_id();
    const std::size_t insert_index = doc.layers.size();
    // The document gets a clone and the history entry takes the original, so later edits to the
    // layer do not alter what the entry holds.
    doc.layers.push_back(layer.clone());
    doc.active_layer = insert_index;
    editing_mask_ = false;
    doc.modified = true;
    doc.history.push(std::make_unique<document::AddLayerCommand>(std::move(layer), active_before, *id, label,
                                                                 doc.shared_active_layer, insert_index));
}

// For a layer that is already in the document. It is cloned as it stands now, so call this once
// its content is complete, with the active id read before the layer was added. An unknown id
// records nothing.
void Engine::record_added_layer(std::uint64_t id, std::optional<std::uint64_t> active_before, std::string label) {
    const auto i = find_layer(id);
    if (!i) return;
    auto& doc = document;
    doc.modified = true;
    doc.history.push(std::make_unique<document::AddLayerCommand>(doc.layers[*i].clone(), active_before, id,
                                                                 std::move(label), doc.shared_active_layer, *i));
}

// Takes pixels that are already drawn along with the shapes behind them. Returns the layer's id,
// or 0 when it could not be added.
std::uint64_t Engine::add_vector_layer(std::string name, Bytes pixels, std::uint32_t width, std::uint32_t height,
                                       std::vector<VectorShape> shapes,
                                       std::optional<std::vector<std::uint8_t>> source) {
    Layer layer;
    layer.name = std::move(name);
    layer.pixels = std::move(pixels);
    layer.width = width;
    layer.height = height;
    layer.layer_type = protocol::LayerType::Vector;
    layer.data = protocol::layer_data::Vector{std::move(shapes)};
    // The pixels already show the shapes, so the layer is not queued for a redraw at the next tile
    // sync.
    layer.dirty = false;
    const auto id = EngineInternals::add_filled_layer(*this, std::move(layer));
    if (id == 0) return 0;
    // The source is kept by layer id, not by position, so moving layers about does not detach it.
    if (source) layer_source_map.insert_or_assign(id, std::move(*source));
    // Relies on add_filled_layer having made the new layer the active one. The local layer was
    // moved away, so its pixels are read back from the document.
    const std::size_t index = document.active_layer;
    const Layer& added = document.layers[index];
    // Tiles are built at once from the finished pixels when a slot for this index exists;
    // otherwise the tile list is left alone.
    if (index < tile_layers.size())
        tile_layers[index] = tile::TiledLayer::from_pixels(added.pixels, added.width, added.height);
    return id;
}

// Works in three passes: add the layers one by one, attach them to their groups, then record
// everything as one undo step. Returns the new ids in order, which can be fewer than the layers
// passed in.
std::vector<std::uint64_t> add_vector_layers(Engine& engine, std::vector<Layer> layers,
                                             const std::vector<std::uint8_t>& source, std::string label) {
    auto& doc = engine.document;
    std::vector<std::uint64_t> ids;
    struct Added {
        // Used as an index again after all the adds, so a later add must not shift the layers
        // added before it.
        std::size_t at;
        std::optional<std::uint64_t> active_before;
        std::optional<std::uint64_t> parent;  // the import's id of its group
    };
    std::vector<Added> added;
    // The import's ids of the groups, to the ids they have in the document.
    std::unordered_map<std::uint64_t, std::uint64_t> group_ids;
    for (Layer& layer : layers) {
        // Taken anew in each round, because every add changes the active layer.
        const auto active_before = doc.active_layer_id();
        std::uint64_t id = 0;
        if (const auto* shapes = layer.data.shapes()) {
            // The shapes are copied while the pixels are moved, and each shape layer stores its
            // own copy of the source.
            id = engine.add_vector_layer(layer.name, std::move(layer.pixels), layer.width, layer.height, *shapes,
                                         source);
        } else if (layer.layer_type == protocol::LayerType::Group) {
            Layer group;
            group.name = layer.name;
            group.layer_type = protocol::LayerType::Group;
            group.width = layer.width;
            group.height = layer.height;
            // The group's pixels are kept only when they fill its size at four bytes a pixel, so 2
            // by 3 needs 24 bytes. Any other length is replaced by zeros. Starting from size_t
            // keeps the product out of 32-bit arithmetic.
            group.pixels = layer.pixels.size() == std::size_t{layer.width} * layer.height * 4
                               ? std::move(layer.pixels)
                               : large_buffer::make(std::size_t{layer.width} * layer.height * 4, 0);
            id = EngineInternals::add_filled_layer(engine, std::move(group));
            if (id != 0) group_ids.emplace(layer.id, id);
        } else {
            // Layers that are neither shapes nor groups are left out of the import.
            continue;
        }
        // A failed add ends the import, but the layers already in place stay and are still
        // recorded below.
        if (id == 0) break;
        // Each layer's own entry gives way to one entry for them all, which
        // keeps the layer as it stays, with its opacity and its group.
        const std::size_t at = doc.active_layer;
        doc.layers[at].opacity = layer.opacity;
        // Counts on the add just made having pushed one history entry. Without that, this would
        // drop an earlier step of the user's.
        doc.history.drop_newest();
        added.push_back({at, active_before, layer.parent_id});
        ids.push_back(id);
    }
    // A group comes after the layers it holds, so they join it once it is
    // there (each add has already marked the whole canvas for drawing again).
    for (const Added& a : added) {
        if (!a.parent) continue;
        // A parent that was not added as a group has no entry in the map, so the layer keeps the
        // parent it got when it was added.
        if (const auto group = group_ids.find(*a.parent); group != group_ids.end())
            doc.layers[a.at].parent_id = group->second;
    }
    std::vector<std::unique_ptr<document::HistoryCommand>> parts;
    // The clones are taken only now, after opacity and parent are set, so that redo restores the
    // layers with both.
    for (const Added& a : added)
        parts.push_back(std::make_unique<document::AddLayerCommand>(
            doc.layers[a.at].clone(), a.active_before, doc.layers[a.at].id, label, doc.shared_active_layer, a.at));
    // Undo takes the layers away newest first, redo brings them back in order.
    if (!parts.empty()) doc.history.push(std::make_unique<document::JointCommand>(std::move(parts), std::move(label)));
    return ids;
}

// Swaps the whole list and marks the layer for redraw. No undo step is recorded, and an unknown id
// or a layer without shapes is ignored.
void Engine::set_vector_shapes(std::uint64_t id, std::vector<VectorShape> shapes) {
    const auto i = find_layer(id);
    if (!i) return;
    Layer& layer = document.layers[*i];
    if (auto* list = layer.data.shapes()) {
        *list = std::move(shapes);
        layer.dirty = true;
    }
}

// An empty optional means that the active layer holds no shape list; a vector layer without shapes
// gives an empty list instead. The result is a copy, so changing it does not touch the layer.
std::optional<std::vector<VectorShape>> Engine::active_layer_vector_shapes() const {
    if (document.active_layer >= document.layers.size()) return std::nullopt;
    if (const auto* list = document.layers[document.active_layer].data.shapes()) return *list;
    return std::nullopt;
}

void Engine::delete_vector_shape(std::uint64_t id, std::size_t index) {
    const auto i = find_layer(id);
    if (!i) return;
    Layer& layer = document.layers[*i];
    auto* list = layer.data.shapes();
    if (!list) return;
    auto before = *list;
    std::string label = "Delete Vector Shape";
    if (index < list->size()) {
        // The label has to be built before the erase, which destroys the shape. The shapes after
        // it then move down by one index.
        label += " (" + shape_label((*list)[index]) + ")";
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
        layer.dirty = true;
        document.modified = true;
        document.composite_dirty = true;
    }
    document.record_shape_edit(*i, std::move(before), std::move(label));
}

void Engine::reorder_vector_shape(std::uint64_t id, std::size_t from, std::size_t to) {
    const auto i = find_layer(id);
    if (!i) return;
    Layer& layer = document.layers[*i];
    auto* list = layer.data.shapes();
    if (!list) return;
    auto before = *list;
    // The target is the shape's final index, counted after its removal. Moving index 0 to 2 in A,
    // B, C, D first leaves B, C, D and then gives B, C, A, D. Moving to the last index inserts at
    // the end of the shortened list, which is valid.
    if (from < list->size() && to < list->size()) {
        VectorShape moved = std::move((*list)[from]);
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(from));
        list->insert(list->begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
        layer.dirty = true;
        document.modified = true;
        document.composite_dirty = true;
    }
    document.record_shape_edit(*i, std::move(before), "Reorder Vector Shape");
}

// Replaces two shapes of a layer by one closed path made from their outlines. Returns false, with
// the list unchanged, for an unknown operation, a missing layer or shape, the same shape twice, or
// outlines that give no usable result.
bool Engine::path_boolean(std::uint64_t id, std::uint8_t op, std::size_t a, std::size_t b) {
    // Operations run from 0 to 3. The check guards the cast to the enum further down.
    if (op > 3) return false;
    const auto i = find_layer(id);
    if (!i) return false;
    Layer& layer = document.layers[*i];
    auto* list = layer.data.shapes();
    if (!list || a >= list->size() || b >= list->size() || a == b) return false;
    // Any figure filled within one outline takes part as that outline, as
    // it is drawn (turned by its angle).
    const auto pa = vector::filled_outline((*list)[a]);
    const auto pb = vector::filled_outline((*list)[b]);
    // Fewer than three points enclose no area, so such a shape cannot be an operand.
    if (pa.size() < 3 || pb.size() < 3) return false;
    const auto kind = static_cast<vector::PathBooleanOp>(op);
    auto result = vector::path_boolean(kind, pa, pb);
    // Tested before anything is removed, so an operation that leaves no area keeps both operands.
    if (result.size() <= 2) return false;
    shape::FreePath combined;
    combined.pts = std::move(result);
    combined.closed = true;
    // The look of the first operand.
    std::visit(
        [&](const auto& s) {
            combined.stroke = s.stroke;
            combined.color = s.color;
            combined.opacity = s.opacity;
            combined.hardness = s.hardness;
            // A first operand without a fill member leaves the new path's fill settings at their
            // defaults.
            if constexpr (requires { s.fill; }) {
                combined.fill_color = s.fill_color;
                combined.fill = s.fill;
            }
        },
        static_cast<const VectorShape::variant&>((*list)[a]));
    auto before = *list;
    // The higher index goes first so that the lower one still points at its shape. With a = 1 and
    // b = 3 in a list of five, 3 is erased, then 1, and the result is appended at index 3. The
    // look was copied above because shape a is gone after this.
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(std::max(a, b)));
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(std::min(a, b)));
    list->push_back(std::move(combined));
    layer.dirty = true;
    document.modified = true;
    document.composite_dirty = true;
    document.record_shape_edit(*i, std::move(before),
                               "Path Boolean (" + std::string(vector::path_boolean_name(kind)) + ")");
    return true;
}

void Engine::set_vector_shape_svg(std::uint64_t id, std::size_t index, std::string svg) {
    const auto i = find_layer(id);
    if (!i) return;
    Layer& layer = document.layers[*i];
    auto* list = layer.data.shapes();
    if (!list || index >= list->size()) return;
    // Other kinds of shape are left as they are. The new text marks the layer for redraw but
    // records no undo step.
    if (auto* s = std::get_if<shape::SvgShape>(&(*list)[index])) {
        s->svg = std::move(svg);
        layer.dirty = true;
        document.modified = true;
        document.composite_dirty = true;
    }
}


namespace {

// One shape-property edit: change the shape at `index` of a vector layer and
// record it under "<label> (<shape label>)". A value the shape already has
// changes nothing and records nothing.
template <typename Engine, typename F>
void edit_shape(Engine& engine, std::optional<std::size_t> i, std::size_t index, std::string_view label, F&& change) {
    // Takes the optional as it comes from find_layer, so the setters need no check of their own
    // for a missing layer.
    if (!i) return;
    auto& doc = engine.document;
    Layer& layer = doc.layers[*i];
    auto* list = layer.data.shapes();
    if (!list || index >= list->size()) return;
    // The whole list is copied because the history entry stores a list; the same copy serves for
    // the comparison below.
    auto before = *list;
    change((*list)[index]);
    // This is also how a setter skips a kind that lacks the property: the change does nothing, the
    // shapes compare equal, and neither flags nor history are touched.
    if ((*list)[index] == before[index]) return;
    layer.dirty = true;
    doc.modified = true;
    doc.composite_dirty = true;
    const std::string text = std::string(label) + " (" + shape_label((*list)[index]) + ")";
    doc.record_shape_edit(*i, std::move(before), text);
}

float clamp_unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// A line's caps are drawn and stored like any other property: a change is one
// history entry, so an undo or redo of another step never drops it.
void Engine::set_line_caps(std::uint64_t id, std::size_t index, protocol::LineCap start, protocol::LineCap end) {
    const auto i = find_layer(id);
    if (!i) return;
    Layer& layer = document.layers[*i];
    auto* list = layer.data.shapes();
    if (!list || index >= list->size()) return;
    const auto* line = std::get_if<shape::Line>(&(*list)[index]);
    if (!line || (line->cap_start == start && line->cap_end == end)) {
        layer.dirty = true;
        document.modified = true;
        document.composite_dirty = true;
        return;
    }
    edit_shape(*this, i, index, "Set Line Caps", [&](VectorShape& s) {
        // std::get throws on any other kind, but the check above has already returned for shapes
        // that are not lines.
        auto& l = std::get<shape::Line>(s);
        l.cap_start = start;
        l.cap_end = end;
    });
}

// Sets the given value and does not flip the old one. Free paths are excluded even though they
// have a fill, and kinds without one stay unchanged, so neither leaves a history entry.
void Engine::toggle_vector_shape_fill(std::uint64_t id, std::size_t index, bool fill) {
    edit_shape(*this, find_layer(id), index, "Toggle Fill", [&](VectorShape& s) {
        each_field(s, [&](auto& v) {
            if constexpr (requires { v.fill; } && !std::is_same_v<std::decay_t<decltype(v)>, shape::FreePath>)
                v.fill = fill;
        });
    });
}

// Changes the colour alone: a shape that is not filled stays so. Free paths are excluded here too.
void Engine::set_vector_shape_fill_color(std::uint64_t id, std::size_t index, std::uint32_t rgba) {
    edit_shape(*this, find_layer(id), index, "Set Fill Color", [&](VectorShape& s) {
        each_field(s, [&](auto& v) {
            if constexpr (requires { v.fill_color; } && !std::is_same_v<std::decay_t<decltype(v)>, shape::FreePath>)
                v.fill_color = protocol::unpack_color(rgba);
        });
    });
}

void Engine::set_vector_shape_stroke_color(std::uint64_t id, std::size_t index, std::uint32_t rgba) {
    edit_shape(*this, find_layer(id), index, "Set Stroke Color", [&](VectorShape& s) {
        // There is no compile-time test here, so every kind of shape must have a color member. The
        // same holds for stroke, opacity and hardness in the setters below.
        each_field(s, [&](auto& v) { v.color = protocol::unpack_color(rgba); });
    });
}

void Engine::set_vector_shape_stroke_width(std::uint64_t id, std::size_t index, float width) {
    // std::max with NaN as its first argument returns NaN, hence the separate test. A width of -3
    // becomes 0.
    const float w = std::isnan(width) ? 0.0f : std::max(width, 0.0f);
    edit_shape(*this, find_layer(id), index, "Set Stroke Width",
               [&](VectorShape& s) { each_field(s, [&](auto& v) { v.stroke = w; }); });
}

// Values outside 0 to 1 are clamped before the comparison in edit_shape, so asking for 1.5 on a
// fully opaque shape records nothing.
void Engine::set_vector_shape_opacity(std::uint64_t id, std::size_t index, float opacity) {
    edit_shape(*this, find_layer(id), index, "Set Shape Opacity",
               [&](VectorShape& s) { each_field(s, [&](auto& v) { v.opacity = clamp_unit(opacity); }); });
}

void Engine::set_vector_shape_hardness(std::uint64_t id, std::size_t index, float hardness) {
    edit_shape(*this, find_layer(id), index, "Set Shape Hardness",
               [&](VectorShape& s) { each_field(s, [&](auto& v) { v.hardness = clamp_unit(hardness); }); });
}

void Engine::rotate_vector_shape(std::uint64_t id, std::size_t index, float angle) {
    edit_shape(*this, find_layer(id), index, "Rotate Vector Shape", [&](VectorShape& s) {
        each_field(s, [&](auto& v) {
            if constexpr (requires { v.angle; }) v.angle = angle;
        });
    });
}

// The shape fits itself to the new box, since how its points follow depends on its kind. A resize
// that leaves it equal to before adds no undo step.
void Engine::resize_vector_shape(std::uint64_t id, std::size_t index, float x1, float y1, float x2, float y2) {
    edit_shape(*this, find_layer(id), index, "Resize Vector Shape",
               [&](VectorShape& s) { s.resize(x1, y1, x2, y2); });
}

}  // namespace mesk::engine_api
