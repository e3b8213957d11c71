#include "mesk/kra/kra_import.hpp"

#include "mesk/fx/asl.hpp"
#include "mesk/io/codec.hpp"
#include "mesk/kra/adjustments.hpp"
#include "mesk/kra/composite_op.hpp"
#include "mesk/kra/kra_export.hpp"
#include "mesk/kra/layer_styles.hpp"
#include "mesk/kra/shape_layer.hpp"
#include "mesk/kra/tiles.hpp"
#include "mesk/kra/xml_reader.hpp"
#include "mesk/kra/zip_reader.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/rng.hpp"
#include "mesk/support/text.hpp"
#include "mesk/support/written_rows.hpp"
#include "mesk/vector/draw_meter.hpp"
#include "mesk/vector/rasterize.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <deque>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace mesk::kra::kra_import {

namespace {

constexpr std::string_view kLogTarget = "mesk_kra";
// Every layer buffer is canvas-sized; a hostile document with many layers on
// a huge canvas must not exhaust memory before it is refused. A buffer is
// made only when its node's data has been read, so a file that fails on the
// way allocates nothing of the canvas's size.
constexpr std::uint64_t kMaxCanvasBytes = 0xFFFFFFFFULL;
constexpr std::uint64_t kMaxDocumentEntryBytes = 256ULL << 20;
// A colour profile is a few kilobytes; one past this is not read.
constexpr std::uint64_t kMaxProfileBytes = 4ULL << 20;

template <typename T>
std::optional<T> parse_int(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    T v{};
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parse_float(std::string_view s) {
    s = text::trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// A value from 0 to 1; absent when it is not a number.
std::optional<float> unit_value(std::string_view s) {
    const auto v = parse_float(s);
    if (!v || std::isnan(*v)) return std::nullopt;
    return static_cast<float>(std::clamp(*v, 0.0, 1.0));
}

// Krita's inherit alpha limits a layer to the alpha of everything below it in
// its group; our clipping limits it to its base's own alpha. It is read as
// clipping where the two agree: in an isolated group (or the document) whose
// layers below it are inherit-alpha layers and, lowest, at most one base
// that is no group. Elsewhere the layer is read unclipped.
void read_inherited_clipping(std::vector<KraLayerNode>& nodes) {
    std::map<std::optional<std::string>, std::vector<std::size_t>> children;  // top first
    std::map<std::string, std::size_t, std::less<>> by_file;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].node_type == "transparencymask") continue;
        children[nodes[i].parent_filename].push_back(i);
        by_file.emplace(nodes[i].filename, i);
    }
    for (const auto& [parent, list] : children) {
        if (parent)
            if (auto it = by_file.find(*parent); it != by_file.end() && nodes[it->second].pass_through) continue;
        bool seen_base = false;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            KraLayerNode& n = nodes[*it];
            const bool group = n.node_type == "grouplayer";
            if (n.inherit_alpha && !group) {
                if (!n.clipping) n.clipping = true;
                continue;
            }
            if (n.inherit_alpha) continue;  // a group whose alpha adds nothing
            if (seen_base || group) break;
            seen_base = true;
        }
    }
}

// Our groups that hold a base and its clipped layers, for Krita to draw the
// clipping, are replaced by their layers, which keep their own attributes.
void unwrap_clip_groups(std::vector<KraLayerNode>& nodes) {
    std::set<std::string, std::less<>> mask_holders;
    for (const auto& n : nodes)
        if (n.node_type == "transparencymask" && n.parent_filename) mask_holders.insert(*n.parent_filename);
    // Document order: an outer group is met before the groups inside it.
    std::map<std::string, std::optional<std::string>, std::less<>> lifted;  // a group's layers go to its parent
    const auto parent_of = [&](const std::optional<std::string>& p) {
        if (!p) return p;
        const auto it = lifted.find(*p);
        return it == lifted.end() ? p : it->second;
    };
    std::erase_if(nodes, [&](const KraLayerNode& n) {
        if (!n.clip_group || n.node_type != "grouplayer" || mask_holders.contains(n.filename)) return false;
        lifted.insert_or_assign(n.filename, parent_of(n.parent_filename));
        return true;
    });
    if (lifted.empty()) return;
    for (auto& n : nodes) n.parent_filename = parent_of(n.parent_filename);
}

// Attribute values are taken with their entities resolved, so names that
// hold & < > " ' read back as written and never grow on each save. A value
// whose references cannot be resolved is kept as written.
std::string attr_value(const XmlAttribute& a) {
    if (!text::is_valid_utf8(a.raw_value)) return {};
    if (auto v = xml_unescape(a.raw_value)) return std::move(*v);
    return std::string(a.raw_value);
}

bool is_layer_element(std::string_view n) {
    return n == "layer" || n == "filllayer" || n == "paintlayer" || n == "shapelayer" || n == "grouplayer" ||
           n == "vectorlayer" || n == "filterlayer" || n == "adjustmentlayer";
}

protocol::Layer fresh_layer(const KraImportContext& ctx, const KraLayerNode& node) {
    protocol::Layer layer;
    layer.name = node.name;
    layer.width = ctx.canvas_width;
    layer.height = ctx.canvas_height;  // the pixels come when the node's data is read
    if (auto it = ctx.id_map.find(node.filename); it != ctx.id_map.end()) layer.id = it->second;
    if (node.parent_filename)
        if (auto it = ctx.id_map.find(*node.parent_filename); it != ctx.id_map.end()) layer.parent_id = it->second;
    layer.visible = node.visible;
    layer.opacity = node.exact_opacity.value_or(node.opacity);
    layer.fill_opacity = node.fill_opacity.value_or(1.0f);
    layer.clipping_mask = node.clipping.value_or(false);
    layer.locked = node.locked;
    layer.collapsed = node.collapsed;
    layer.blend_mode = blend_mode_from_composite_op(node.composite_op);
    return layer;
}

// The first entry in a "/layers/" folder whose name ends with `suffix`.
const std::string* find_entry(const KraImportContext& ctx, std::string_view suffix) {
    return ctx.archive->find_suffix(suffix, "/layers/");
}

// How a paint layer's tiles hold their pixels, by the colour space its node
// names (a node naming none is read by its tiles' pixel size); nothing for a
// space the tile reader cannot decode. Colour is linear light where the
// profile beside the tiles says so, and in Krita's float spaces without one.
std::optional<TileFormat> layer_tile_format(const KraImportContext& ctx, const KraLayerNode& node) {
    const auto colour = tile_colour(node.color_space);
    if (!colour) return std::nullopt;
    TileFormat format{*colour};
    if (*colour == TileColour::BySize) return format;
    format.linear = *colour != TileColour::Gray16;
    if (const std::string* icc = find_entry(ctx, node.filename + ".icc"))
        if (const auto bytes = ctx.archive->read(*icc, kMaxProfileBytes); bytes)
            format.linear = icc_tone_is_linear(*bytes).value_or(format.linear);
    return format;
}

// The text of a layer's pixels that do not fit the budget.
std::string pixels_of(const KraImportContext& ctx, std::string_view name) {
    return fmt::format("The pixels of layer '{}' on a {} × {} canvas", name, ctx.canvas_width, ctx.canvas_height);
}

// Books what a tile file will hold once decoded onto the canvas (a damaged
// header books nothing: decoding it fails).
std::expected<void, std::string> book_tiles(const KraImportContext& ctx, std::span<const std::uint8_t> bytes,
                                            std::int32_t x, std::int32_t y, std::optional<std::uint32_t> default_pixel,
                                            std::string_view what, TileFormat format = {}) {
    if (!ctx.budget) return {};
    const auto held = tiled_layer_bytes(bytes, ctx.canvas_width, ctx.canvas_height, x, y, default_pixel, format);
    return ctx.budget->charge(held.value_or(0), what);
}

// A canvas-sized mask of one byte a pixel; what it will hold is booked
// before it is decoded.
std::expected<PixelBytes, std::string> read_mask_tiles(const KraImportContext& ctx, std::span<const std::uint8_t> bytes,
                                                       std::int32_t x, std::int32_t y,
                                                       std::optional<std::uint32_t> default_pixel,
                                                       std::string_view name) {
    if (auto c = book_tiles(ctx, bytes, x, y, default_pixel, fmt::format("The mask '{}'", name)); !c)
        return std::unexpected(c.error());
    return read_tiled_layer(bytes, ctx.canvas_width, ctx.canvas_height, x, y, default_pixel);
}

void apply_style(const KraImportContext& ctx, const KraLayerNode& node, protocol::Layer& layer) {
    if (node.layer_style.empty()) return;
    auto it = ctx.style_map.find(node.layer_style);
    if (it == ctx.style_map.end()) return;
    layer.effects = it->second;
    layer.styles = styles_from_effects(layer.effects);
}

// An adjustment layer the reader cannot hold: the file's other layers open
// without it. `error` is what the open gives when nothing else of the
// document can be read; `why` is the reason the window shows. Past the
// memory budget (`whole_file`) the open fails whatever else it holds.
struct LeftOut {
    std::string error;
    std::string why;
    bool whole_file = false;
};

LeftOut left_out(std::string error, std::string why) { return {std::move(error), std::move(why), false}; }

std::expected<protocol::Layer, LeftOut> adjustment_layer(const KraImportContext& ctx, const KraLayerNode& node) {
    if (node.filter_name.empty())
        return std::unexpected(left_out(fmt::format("Malformed KRA adjustment layer '{}' has no filtername", node.name),
                                        "it names no filter"));
    struct Known { std::string_view name; std::int32_t version; };
    static constexpr Known kKnown[] = {
        {"hsvadjustment", 0}, {"perchannel", 1}, {"brightnesscontrast", 1}, {"gradientmap", 2}, {"invert", 0}};
    for (const auto& k : kKnown)
        if (node.filter_name == k.name && node.filter_version != k.version)
            return std::unexpected(
                left_out(fmt::format("Unsupported KRA adjustment filter '{}' version {} on layer '{}'",
                                     node.filter_name, node.filter_version, node.name),
                         fmt::format("Unsupported KRA adjustment filter '{}' version {}", node.filter_name,
                                     node.filter_version)));
    const std::string* cfg = find_entry(ctx, node.filename + ".filterconfig");
    if (!cfg)
        return std::unexpected(left_out(
            fmt::format("Malformed KRA adjustment layer '{}' is missing {}.filterconfig", node.name, node.filename),
            "the file holds no filter configuration for it"));
    auto bytes = ctx.archive->read(*cfg, kMaxDocumentEntryBytes);
    if (!bytes) return std::unexpected(left_out(bytes.error(), bytes.error()));
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!text::is_valid_utf8(text)) {
        std::string e = fmt::format("Archive entry '{}' is not valid UTF-8", *cfg);
        return std::unexpected(left_out(e, e));
    }
    auto adj = kra_adjustments::parse_filter_config(node.filter_name, text);
    if (!adj)
        return std::unexpected(
            left_out(fmt::format("KRA adjustment layer '{}': {}", node.name, adj.error()), adj.error()));
    protocol::Layer layer = fresh_layer(ctx, node);
    layer.adjustment = std::move(*adj);
    if (const std::string* sel = find_entry(ctx, node.filename + ".pixelselection")) {
        const auto unreadable = [&](std::string_view why, bool whole_file = false) {
            return std::unexpected(
                LeftOut{fmt::format("Malformed KRA adjustment selection for '{}': {}", node.name, why),
                        fmt::format("its selection could not be read ({})", why), whole_file});
        };
        auto sb = ctx.archive->read(*sel, ctx.max_layer_entry_bytes);
        if (!sb) return std::unexpected(left_out(sb.error(), sb.error()));
        const auto default_pixel = read_default_pixel(*ctx.archive, node.filename + ".pixelselection");
        if (auto c = book_tiles(ctx, *sb, node.x, node.y, default_pixel, fmt::format("The mask '{}'", node.name)); !c)
            return unreadable(c.error(), true);
        auto mask = read_tiled_layer(*sb, ctx.canvas_width, ctx.canvas_height, node.x, node.y, default_pixel);
        if (!mask) return unreadable(mask.error());
        // A selection of the whole canvas (what Krita gives every filter
        // layer) limits nothing: the layer has no mask.
        if (!std::all_of(mask->begin(), mask->end(), [](std::uint8_t v) { return v == 255; })) {
            layer.mask = std::move(*mask);
            layer.mask_bounds = protocol::MaskBounds{0, 0, static_cast<std::int32_t>(ctx.canvas_height),
                                                     static_cast<std::int32_t>(ctx.canvas_width)};
            layer.mask_default_color = static_cast<std::uint8_t>(default_pixel.value_or(0) & 0xFF);
        }
    }
    apply_style(ctx, node, layer);
    return layer;
}

void place_picture(protocol::Layer& layer, const io::RgbaImage& img, std::int32_t x, std::int32_t y) {
    for (std::uint32_t r = 0; r < img.height; ++r) {
        const std::int64_t ty = static_cast<std::int64_t>(y) + r;
        if (ty < 0 || ty >= layer.height) continue;
        const std::int64_t c0 = std::max<std::int64_t>(0, -static_cast<std::int64_t>(x));
        const std::int64_t c1 = std::min<std::int64_t>(img.width, static_cast<std::int64_t>(layer.width) - x);
        if (c1 <= c0) continue;
        const std::size_t src = (static_cast<std::size_t>(r) * img.width + static_cast<std::size_t>(c0)) * 4;
        const std::size_t dst =
            (static_cast<std::size_t>(ty) * layer.width + static_cast<std::size_t>(x + c0)) * 4;
        std::copy_n(img.pixels.data() + src, static_cast<std::size_t>(c1 - c0) * 4, layer.pixels.data() + dst);
    }
}

std::expected<std::optional<protocol::Layer>, std::string> data_layer(const KraImportContext& ctx,
                                                                      const KraLayerNode& node, std::string* warning) {
    auto entry = find_layer_entry(*ctx.archive, node.filename, node.node_type);
    if (!entry) {
        log::warn(kLogTarget, "KRA import: layer file not found for '{}' (filename={}, type={})", node.name,
                  node.filename, node.node_type);
        if (warning) *warning = fmt::format("layer '{}' was left out: the file holds no data for it", node.name);
        return std::nullopt;
    }
    protocol::Layer layer = fresh_layer(ctx, node);
    // Data that is there but cannot be used leaves the layer transparent (the
    // canvas it gets with the groups), and the user must hear of it: saved
    // so, the layer's content would be lost.
    const auto damaged = [&](std::string_view what, std::string_view why) -> std::optional<protocol::Layer> {
        log::warn(kLogTarget, "KRA import: {} failed for layer '{}': {}", what, node.name, why);
        if (warning) *warning = fmt::format("layer '{}' opened empty: its pixel data could not be read ({})", node.name, why);
        apply_style(ctx, node, layer);
        return std::move(layer);
    };
    auto bytes = ctx.archive->read(*entry, ctx.max_layer_entry_bytes);
    if (!bytes) return damaged("reading the layer data", bytes.error());
    const bool shape = node.node_type == "shapelayer" || node.node_type == "vectorlayer";
    if (shape) {
        if (ctx.budget) {
            // The pages the shapes draw on, at most the canvas; weighed before anything is drawn.
            const auto cost = svg_draw_cost(*bytes, ctx.canvas_width, ctx.canvas_height);
            if (!cost)
                return std::unexpected(
                    fmt::format("KRA shape layer '{}' cannot be drawn: {}", node.name, cost.error()));
            if (auto c = ctx.budget->charge(cost->written_bytes, pixels_of(ctx, node.name)); !c)
                return std::unexpected(c.error());
        }
        auto px = rasterize_svg(*bytes, ctx.canvas_width, ctx.canvas_height);
        if (!px) return std::unexpected(fmt::format("KRA shape layer '{}' cannot be drawn: {}", node.name, px.error()));
        layer.pixels = std::move(*px);
        const std::string_view svg(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        std::optional<protocol::layer_data::Text> text_record;
        if (text::is_valid_utf8(svg) && svg.find("<text") != std::string_view::npos)
            text_record = parse_text_elements(svg, ctx.text_ascent);
        if (text_record) {
            layer.layer_type = protocol::LayerType::Text;
            layer.data = std::move(*text_record);
        } else {
            layer.layer_type = protocol::LayerType::Vector;
            // Shapes use the same view-box-to-canvas scale as the pixels above.
            const auto [w, h] = read_svg_size(*bytes);
            const bool sized = w > 0.0f && h > 0.0f;
            const float sx = sized ? static_cast<float>(ctx.canvas_width) / w : 1.0f;
            const float sy = sized ? static_cast<float>(ctx.canvas_height) / h : 1.0f;
            layer.data = protocol::layer_data::Vector{parse_shape_layer_svg(*bytes, sx, sy)};
            layer.adjustment_raw = protocol::AdjustmentRaw{{'s', 'v', 'g', ' '}, *bytes};
            // The shapes are drawn again on every edit: they must be drawable.
            {
                vector::DrawMeter weigh(true);
                vector::rasterize_vector_shapes(layer);
                if (auto excess = weigh.excess(); !excess.empty())
                    return std::unexpected(fmt::format("KRA shape layer '{}' cannot be drawn: {}", node.name, excess));
            }
            // When the shapes hold all the file draws, the layer shows them as
            // every later edit draws them, so the picture does not shift at the
            // first edit; otherwise the file's own drawing keeps what the
            // shapes lack.
            if (svg_holds_only_shapes(*bytes)) {
                // A fresh buffer: its untouched pages cost nothing on a large canvas.
                layer.pixels = large_buffer::make(layer.pixels.size(), 0);
                vector::rasterize_vector_shapes(layer);
            }
        }
    } else if (bytes->size() >= 4 && std::equal(bytes->begin(), bytes->begin() + 4, "VERS")) {
        // Krita converts single layers to other colour spaces; tiles of one
        // this reader cannot decode would come out as noise.
        const auto format = layer_tile_format(ctx, node);
        if (!format)
            return damaged("VERS tile parse", fmt::format("its colour space {} cannot be read", node.color_space));
        const auto default_pixel = read_default_pixel(*ctx.archive, node.filename, *format);
        // Past the budget the whole open is refused: not a damaged layer.
        if (auto c = book_tiles(ctx, *bytes, node.x, node.y, default_pixel, pixels_of(ctx, node.name), *format); !c)
            return std::unexpected(c.error());
        auto px = read_tiled_layer(*bytes, ctx.canvas_width, ctx.canvas_height, node.x, node.y, default_pixel, *format);
        if (!px) return damaged("VERS tile parse", px.error());
        layer.pixels = std::move(*px);
    } else {
        auto img = io::decode_picture_guessed(*bytes);
        if (!img) return damaged("image decode", io::image_error_message(img.error()));
        if (ctx.budget) {
            // The picture's rows that land on the canvas.
            const std::int64_t x0 = std::max<std::int64_t>(node.x, 0), y0 = std::max<std::int64_t>(node.y, 0);
            const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{node.x} + img->width, ctx.canvas_width);
            const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{node.y} + img->height, ctx.canvas_height);
            const std::uint64_t held = x1 > x0 && y1 > y0
                                           ? memory::written_rows_bytes(std::uint64_t{ctx.canvas_width} * 4,
                                                                        static_cast<std::uint64_t>(x1 - x0) * 4,
                                                                        static_cast<std::uint64_t>(y1 - y0))
                                           : 0;
            if (auto c = ctx.budget->charge(held, pixels_of(ctx, node.name)); !c) return std::unexpected(c.error());
        }
        layer.pixels = large_buffer::make(static_cast<std::size_t>(ctx.canvas_width) * ctx.canvas_height * 4, 0);
        place_picture(layer, *img, node.x, node.y);
    }
    apply_style(ctx, node, layer);
    if (auto it = ctx.id_map.find(node.filename); it != ctx.id_map.end()) {
        const auto side = ctx.sidecar_ids.find(node.filename);
        const std::uint64_t id = side != ctx.sidecar_ids.end() ? side->second : it->second;
        memory::Budget unbounded(~std::uint64_t{0});
        if (auto ok = apply_sidecars(layer, *ctx.archive, id, node.filename, ctx.canvas_width, ctx.canvas_height,
                                     ctx.budget ? *ctx.budget : unbounded);
            !ok)
            return std::unexpected(ok.error());
    }
    return layer;
}

std::expected<void, std::string> attach_transparency_masks(
    const KraImportContext& ctx, const std::vector<KraLayerNode>& nodes,
    std::vector<std::pair<std::string, protocol::Layer>>& pairs) {
    // The first layer of each file name, found without a search per mask.
    std::unordered_map<std::string_view, std::size_t> owner;
    for (std::size_t i = 0; i < pairs.size(); ++i) owner.emplace(pairs[i].first, i);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const KraLayerNode& node = *it;
        if (node.node_type != "transparencymask" || !node.parent_filename) continue;
        const auto found = owner.find(*node.parent_filename);
        if (found == owner.end()) continue;  // a mask of no layer is dropped
        // The format keeps a transparency mask as a pixel selection; older files
        // of this program wrote it as a tile file of the mask's own name.
        std::string data_name = node.filename + ".pixelselection";
        std::optional<std::string> entry;
        if (const std::string* sel = find_entry(ctx, "/" + data_name)) entry = *sel;
        else if ((entry = find_layer_entry(*ctx.archive, node.filename, node.node_type))) data_name = node.filename;
        if (!entry) continue;
        const auto damaged = [&](std::string_view why) {
            return std::unexpected(fmt::format("KRA mask '{}' has damaged data: {}", node.name, why));
        };
        auto bytes = ctx.archive->read(*entry, ctx.max_layer_entry_bytes);
        if (!bytes) return damaged(bytes.error());
        if (bytes->empty()) continue;
        const auto default_pixel = read_default_pixel(*ctx.archive, data_name);
        auto mask = read_mask_tiles(ctx, *bytes, node.x, node.y, default_pixel, node.name);
        if (!mask) return damaged(mask.error());
        // Canvas-sized: the mask covers the whole canvas.
        protocol::Layer& layer = pairs[found->second].second;
        layer.mask = std::move(*mask);
        layer.mask_bounds = protocol::MaskBounds{0, 0, static_cast<std::int32_t>(ctx.canvas_height),
                                                 static_cast<std::int32_t>(ctx.canvas_width)};
        layer.mask_default_color = static_cast<std::uint8_t>(default_pixel.value_or(0) & 0xFF);
    }
    return {};
}

struct Walk {
    std::uint32_t width = 800;
    std::uint32_t height = 600;
    std::optional<float> resolution_ppi;
    std::vector<KraLayerNode> nodes;
};

std::expected<Walk, std::string> walk_document(std::string_view doc) {
    Walk w;
    std::vector<std::string> open;  // filenames of open recorded layer elements
    std::vector<bool> pushed;       // per open layer element: did it push a filename
    XmlReader reader(doc);
    for (;;) {
        auto ev = reader.next();
        if (!ev) {
            if (reader.last_error_was_attribute()) return std::unexpected(fmt::format("XML attr error: {}", ev.error()));
            return std::unexpected(fmt::format("XML parse error: {}", ev.error()));
        }
        if (ev->kind == XmlEvent::Kind::Eof) break;
        const bool start = ev->kind == XmlEvent::Kind::Start;
        const bool empty = ev->kind == XmlEvent::Kind::Empty;
        if (ev->kind == XmlEvent::Kind::End) {
            const std::string name = text::is_valid_utf8(ev->name) ? text::ascii_lower(ev->name) : std::string();
            if ((is_layer_element(name) || name == "mask") && !pushed.empty()) {
                if (pushed.back()) open.pop_back();
                pushed.pop_back();
            }
            continue;
        }
        if (!start && !empty) continue;
        const std::string name = text::is_valid_utf8(ev->name) ? text::ascii_lower(ev->name) : std::string();
        if (name == "image") {
            std::optional<std::string> colour, depth;
            for (const auto& a : ev->attributes) {
                if (a.name == "width") w.width = parse_int<std::uint32_t>(a.raw_value).value_or(800);
                else if (a.name == "height") w.height = parse_int<std::uint32_t>(a.raw_value).value_or(600);
                else if (a.name == "x-res") {
                    // Pixels per inch; a value below one is no resolution.
                    if (const auto v = parse_float(a.raw_value); v && std::isfinite(*v) && *v >= 1.0)
                        w.resolution_ppi = static_cast<float>(std::min(*v, 1e6));
                }
                else if (a.name == "channeldepth") depth = attr_value(a);
                else if (a.name == "colorspacename") colour = attr_value(a);
            }
            if (colour && *colour != "RGB" && *colour != "RGBA" && *colour != "RGB16" && *colour != "RGBA16")
                return std::unexpected(fmt::format(
                    "Unsupported KRA color space: '{}' (only RGBA/RGB/RGBA16/RGB16 is supported)", *colour));
            if (depth && *depth != "U8" && *depth != "U16")
                return std::unexpected(
                    fmt::format("Unsupported KRA channel depth: '{}' (only U8/U16 is supported)", *depth));
            continue;
        }
        const bool layer_el = is_layer_element(name);
        if (!layer_el && name != "mask") continue;
        KraLayerNode node;
        node.node_type = name;
        bool has_filename = false;
        bool clip_mask = false;  // ours, standing for the layer's clipping in Krita
        for (const auto& a : ev->attributes) {
            const std::string_view n = a.name;
            const std::string_view raw = a.raw_value;
            if (n == "x") node.x = parse_int<std::int32_t>(raw).value_or(0);
            else if (n == "y") node.y = parse_int<std::int32_t>(raw).value_or(0);
            else if (n == "name") node.name = attr_value(a);
            else if (n == "nodetype") node.node_type = attr_value(a);
            else if (n == "filename") { node.filename = attr_value(a); has_filename = true; }
            else if (n == "compositeop") node.composite_op = attr_value(a);
            else if (n == "filtername") node.filter_name = attr_value(a);
            else if (n == "colorspacename") node.color_space = attr_value(a);
            else if (n == "layerstyle") {
                std::string v = attr_value(a);
                const auto b = v.find_first_not_of("{}");
                const auto e = v.find_last_not_of("{}");
                node.layer_style = b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
            } else if (n == "opacity") {
                // 0..255; a value past either end (or not a number) is taken at the nearer end.
                auto v = parse_float(raw);
                node.opacity = v ? static_cast<float>(std::clamp(std::isnan(*v) ? 255.0 : *v, 0.0, 255.0) / 255.0) : 1.0f;
            } else if (n == "visible") node.visible = !(raw == "0" || text::ascii_lower(raw) == "false");
            else if (n == "locked") node.locked = !(raw == "false" || raw == "0");
            else if (n == "collapsed") node.collapsed = !(raw == "false" || raw == "0");
            else if (n == "passthrough") node.pass_through = !(raw == "false" || raw == "0");
            else if (n == "filterversion") node.filter_version = parse_int<std::int32_t>(raw).value_or(0);
            else if (n == "channelflags") node.inherit_alpha = raw.size() == 4 && raw[3] == '0';
            else if (n == "mesk-clipping") node.clipping = raw == "1";
            else if (n == kra_export::kClipGroupAttribute) node.clip_group = raw == "1";
            else if (n == kra_export::kClipMaskAttribute) clip_mask = raw == "1";
            else if (n == "mesk-fillopacity") node.fill_opacity = unit_value(raw);
            else if (n == "mesk-opacity") node.exact_opacity = unit_value(raw);
        }
        // Masks written as "mask" elements are read when they are transparency masks.
        const bool record = has_filename && !node.filename.empty() &&
                            (layer_el || (node.node_type == "transparencymask" && !clip_mask));
        if (record) {
            if (!open.empty()) node.parent_filename = open.back();
            if (start) open.push_back(node.filename);
            w.nodes.push_back(std::move(node));
        }
        if (start) pushed.push_back(record);
    }
    return w;
}

}  // namespace

std::optional<std::string> find_layer_entry(const ZipReader& archive, std::string_view filename,
                                            std::string_view node_type) {
    const std::string f(filename);
    // "/layers/name" ends with "/name" too.
    std::size_t best = archive.name_index(f);
    for (const std::string& suffix : {"/" + f, f + ".png", f + ".tiff", f + ".tif"})
        best = std::min(best, archive.suffix_index(suffix));
    if (best == archive.names().size() && (node_type == "vectorlayer" || node_type == "shapelayer"))
        best = archive.suffix_index(f + ".shapelayer/content.svg");
    if (best == archive.names().size()) return std::nullopt;
    return archive.names()[best];
}

std::expected<std::optional<protocol::Layer>, std::string> layer_from_node(const KraImportContext& ctx,
                                                                           const KraLayerNode& node,
                                                                           std::string* warning, std::string* refusal) {
    if (node.node_type == "grouplayer") {
        protocol::Layer layer = fresh_layer(ctx, node);
        layer.layer_type = protocol::LayerType::Group;
        if (node.pass_through) layer.blend_mode = blend::BlendMode::PassThrough;
        return layer;
    }
    if (node.node_type == "filterlayer" || node.node_type == "adjustmentlayer") {
        auto layer = adjustment_layer(ctx, node);
        if (layer) return std::move(*layer);
        if (layer.error().whole_file) return std::unexpected(std::move(layer.error().error));
        // Never drawn otherwise than the file means: the layer stays out, and
        // the user hears why.
        log::warn(kLogTarget, "KRA import: filter layer '{}' left out: {}", node.name, layer.error().error);
        if (warning) *warning = fmt::format("filter layer '{}' was left out: {}", node.name, layer.error().why);
        if (refusal) *refusal = std::move(layer.error().error);
        return std::nullopt;
    }
    if (node.node_type == "transparencymask") return std::nullopt;
    return data_layer(ctx, node, warning);
}

namespace {

// Contexts for the threads that read layers side by side, each with an
// archive handle of its own (a handle reads on one thread at a time): the
// first is the document's, the others are opened as they are needed.
class Handles {
public:
    explicit Handles(KraImportContext& first) : first_(first), free_{&first} {}
    std::expected<KraImportContext*, std::string> take() {
        {
            const std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                KraImportContext* c = free_.back();
                free_.pop_back();
                return c;
            }
        }
        auto reader = first_.archive->reopen();
        if (!reader) return std::unexpected(reader.error());
        const std::lock_guard lock(mutex_);
        ZipReader& r = readers_.emplace_back(std::move(*reader));
        KraImportContext& c = contexts_.emplace_back(first_);
        c.archive = &r;
        return &c;
    }
    void give(KraImportContext* c) {
        const std::lock_guard lock(mutex_);
        free_.push_back(c);
    }

private:
    KraImportContext& first_;
    std::mutex mutex_;
    std::vector<KraImportContext*> free_;
    std::deque<ZipReader> readers_;
    std::deque<KraImportContext> contexts_;
};

// Whether the node's data is a tile file of the canvas (a paint layer): the
// nodes whose pixels book_up_front weighs.
bool holds_tiles(const KraLayerNode& node) {
    return node.node_type != "grouplayer" && node.node_type != "filterlayer" && node.node_type != "adjustmentlayer" &&
           node.node_type != "transparencymask" && node.node_type != "shapelayer" && node.node_type != "vectorlayer";
}

// Refuses an open whose tile files hold more than the budget has room for
// before any layer is read: each one's rows under its stored tiles (its whole
// canvas when its default pixel is not zero), booked in the order the layers
// are read, on a budget of its own (the read books them again as it makes
// them). Only the tile headers are looked at, one entry a thread at a time;
// when every layer could hold its whole canvas within the room, nothing is.
std::expected<void, std::string> book_up_front(KraImportContext& ctx, const std::vector<KraLayerNode>& nodes,
                                               std::uint64_t canvas, Handles& handles) {
    if (!ctx.budget) return {};
    const std::uint64_t room = ctx.budget->limit() - std::min(ctx.budget->limit(), ctx.budget->used());
    std::uint64_t most = 0;
    if (__builtin_mul_overflow(std::uint64_t{nodes.size()}, canvas, &most)) most = ~std::uint64_t{0};
    if (most <= room) return {};
    const std::size_t n = nodes.size();
    std::vector<std::uint64_t> held(n, 0);
    std::vector<std::string> failed(n);
    parallel::parallel_for_each(0, n, [&](std::size_t k) {
        const KraLayerNode& node = nodes[n - 1 - k];
        if (!holds_tiles(node)) return;
        auto handle = handles.take();
        if (!handle) {
            failed[k] = handle.error();
            return;
        }
        const KraImportContext& c = **handle;
        // Data that cannot be read is the read's to report, layer by layer.
        if (const auto entry = find_layer_entry(*c.archive, node.filename, node.node_type)) {
            try {
                const auto bytes = c.archive->read(*entry, c.max_layer_entry_bytes);
                const auto format = layer_tile_format(c, node).value_or(TileFormat{});
                if (bytes && bytes->size() >= 4 && std::equal(bytes->begin(), bytes->begin() + 4, "VERS"))
                    held[k] = tiled_layer_bytes(*bytes, c.canvas_width, c.canvas_height, node.x, node.y,
                                                read_default_pixel(*c.archive, node.filename, format), format)
                                  .value_or(0);
            } catch (const std::bad_alloc&) {
                failed[k] = "Not enough memory to open the KRA file";
            }
        }
        handles.give(*handle);
    });
    memory::Budget weighed(ctx.budget->limit() - std::min(ctx.budget->limit(), ctx.budget->used()));
    for (std::size_t k = 0; k < n; ++k) {
        if (!failed[k].empty()) return std::unexpected(std::move(failed[k]));
        if (auto c = weighed.charge(held[k], pixels_of(ctx, nodes[n - 1 - k].name)); !c)
            return std::unexpected(c.error());
    }
    return {};
}

std::expected<KraDocument, std::string> read_document(ZipReader& archive, const KraLoadLimits& limits) {
    auto read_doc = [&](const std::string& name) -> std::optional<std::expected<std::vector<std::uint8_t>, std::string>> {
        const auto& names = archive.names();
        if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
        return archive.read(name, kMaxDocumentEntryBytes);
    };
    auto doc = read_doc("maindoc.xml");
    if (!doc) doc = read_doc("layers.xml");
    if (!doc) return KraDocument{};
    if (!*doc) return std::unexpected((*doc).error());
    const std::string_view text((const char*)(*doc)->data(), (*doc)->size());
    if (!text::is_valid_utf8(text)) return std::unexpected(std::string("Document entry is not valid UTF-8"));
    auto walk = walk_document(text);
    if (!walk) return std::unexpected(walk.error());
    unwrap_clip_groups(walk->nodes);
    read_inherited_clipping(walk->nodes);

    KraImportContext ctx;
    memory::Budget budget(limits.max_total_bytes);
    ctx.archive = &archive;
    ctx.budget = &budget;
    ctx.canvas_width = walk->width;
    ctx.canvas_height = walk->height;
    ctx.text_ascent = limits.text_ascent;
    if (const std::string* m = archive.find_suffix(kSidecarManifestName))
        ctx.sidecar_ids = sidecar_ids(read_sidecar_manifest(archive, *m));
    const auto canvas = checked_buffer_size(ctx.canvas_width, ctx.canvas_height, 4, kMaxCanvasBytes);
    if (!canvas || *canvas == 0)
        return std::unexpected(
            fmt::format("Unsupported KRA canvas size {}x{}", ctx.canvas_width, ctx.canvas_height));
    // Tiles covering the canvas at 16-bit depth, twice over for tiles that
    // overhang its edges; never less than a small archive may hold.
    ctx.max_layer_entry_bytes = std::clamp<std::uint64_t>(*canvas * 4 + (1u << 20), 4u << 20, kMaxKraEntryBytes);
    KraDocument out;
    out.resolution_ppi = walk->resolution_ppi;
    if (const std::string* lib = archive.find_suffix("layerstyles.asl")) {
        if (auto bytes = archive.read(*lib, kMaxKraEntryBytes)) {
            out.patterns = fx::asl_patterns(*bytes);
            if (auto styles = fx::parse_asl(*bytes)) {
                for (auto& st : *styles) {
                    std::vector<protocol::LayerEffect> effects;
                    for (const auto& fx : st.effects) effects.push_back(fx.to_layer_effect());
                    ctx.style_map.insert_or_assign(st.id, std::move(effects));
                }
            }
        }
    }
    for (const auto& n : walk->nodes)
        if (n.node_type != "transparencymask") ctx.id_map[n.filename] = rng::thread_rng().next_u64();
    // Every layer owns a canvas-sized buffer whose pages are made only where
    // something is written: each layer books what its data will hold as it is
    // read, before its buffer is made (groups and empty layers hold nothing).

    std::vector<std::pair<std::string, protocol::Layer>> pairs;
    std::vector<std::string> refusals;  // the open's error for each layer left out
    try {
        Handles handles(ctx);
        if (auto booked = book_up_front(ctx, walk->nodes, *canvas, handles); !booked)
            return std::unexpected(booked.error());
        // The layers are read side by side, each thread through an archive
        // handle of its own; the first failure in document order is the error.
        const std::size_t n = walk->nodes.size();
        std::vector<std::expected<std::optional<protocol::Layer>, std::string>> read(n);
        std::vector<std::string> warnings(n);
        refusals.assign(n, std::string());
        // A watched open reports layer by layer, and one stopped on request
        // reads no further layer.
        const progress::Handle watch = progress::here();
        std::atomic<std::size_t> done{0};
        parallel::parallel_for_each(0, n, [&](std::size_t k) {
            if (watch.stop_requested()) {
                read[k] = std::unexpected(std::string(progress::kStoppedText));
                return;
            }
            auto handle = handles.take();
            if (!handle) {
                read[k] = std::unexpected(handle.error());
                return;
            }
            try {
                read[k] = layer_from_node(**handle, walk->nodes[n - 1 - k], &warnings[k], &refusals[k]);
            } catch (const std::bad_alloc&) {
                read[k] = std::unexpected(std::string("Not enough memory to open the KRA file"));
            }
            handles.give(*handle);
            watch.report(++done, n);
        });
        pairs.reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            if (!read[k]) return std::unexpected(read[k].error());
            if (*read[k]) pairs.emplace_back(walk->nodes[n - 1 - k].filename, std::move(*read[k].value()));
        }
        // In document order, top first, as the layers panel lists them.
        for (std::size_t k = n; k-- > 0;)
            if (!warnings[k].empty()) out.warnings.push_back(std::move(warnings[k]));
        if (auto masks = attach_transparency_masks(ctx, walk->nodes, pairs); !masks)
            return std::unexpected(masks.error());
        // Groups, adjustment layers and layers whose data could not be read
        // get their empty canvas last, once the whole file has been read.
        for (auto& [filename, layer] : pairs)
            if (layer.pixels.empty()) layer.pixels = large_buffer::make(static_cast<std::size_t>(*canvas), 0);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Not enough memory to open the KRA file"));
    }
    if (pairs.empty()) {
        // A document of nothing but layers left out cannot be opened: the
        // first of them, in document order, says why.
        for (std::size_t k = refusals.size(); k-- > 0;)
            if (!refusals[k].empty()) return std::unexpected(std::move(refusals[k]));
        return std::unexpected(std::string("No valid layers found in maindoc.xml"));
    }
    out.layers.reserve(pairs.size());
    for (auto& p : pairs) out.layers.push_back(std::move(p.second));
    return out;
}

}  // namespace

std::expected<std::vector<protocol::Layer>, std::string> import_kra_archive(ZipReader& archive,
                                                                           const KraLoadLimits& limits) {
    auto read = read_document(archive, limits);
    if (!read) return std::unexpected(read.error());
    return std::move(read->layers);
}

namespace {

std::expected<KraDocument, std::string> open_archive(ZipReader& archive, const KraLoadLimits& limits) {
    auto read = read_document(archive, limits);
    if (!read) return std::unexpected(read.error());
    if (!read->layers.empty()) return read;
    const auto& names = archive.names();
    if (std::find(names.begin(), names.end(), "mergedimage.png") == names.end())
        return std::unexpected(std::string("No maindoc.xml or mergedimage.png found in KRA file"));
    auto bytes = archive.read("mergedimage.png", kMaxKraEntryBytes);
    if (!bytes) return std::unexpected(bytes.error());
    auto img = io::decode_picture(*bytes, io::ImageFormat::Png);
    if (!img) return std::unexpected(io::image_error_message(img.error()));
    protocol::Layer layer;
    layer.name = "Krita Import";
    layer.width = img->width;
    layer.height = img->height;
    layer.pixels = std::move(img->pixels);
    layer.id = rng::thread_rng().next_u64();
    KraDocument out;
    out.layers.push_back(std::move(layer));
    return out;
}

}  // namespace

namespace {

// Running out of memory anywhere in the read is the open's error, never an
// exception out of it.
template <typename Open>
std::expected<KraDocument, std::string> guarded(Open open) {
    try {
        return open();
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("Not enough memory to open the KRA file"));
    } catch (const std::length_error&) {
        return std::unexpected(std::string("Not enough memory to open the KRA file"));
    }
}

}  // namespace

std::expected<KraDocument, std::string> open_kra_document(const std::filesystem::path& path,
                                                         const KraLoadLimits& limits) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::unexpected(fmt::format("Cannot open '{}': {}", path.string(),
                                           ec ? ec.message() : std::string("No such file")));
    return guarded([&]() -> std::expected<KraDocument, std::string> {
        auto archive = ZipReader::open_file(path);
        if (!archive) return std::unexpected(archive.error());
        return open_archive(*archive, limits);
    });
}

std::expected<std::vector<protocol::Layer>, std::string> open_kra(const std::filesystem::path& path,
                                                                 const KraLoadLimits& limits) {
    auto read = open_kra_document(path, limits);
    if (!read) return std::unexpected(read.error());
    return std::move(read->layers);
}

std::expected<KraDocument, std::string> open_kra_document_memory(std::span<const std::uint8_t> bytes,
                                                                const KraLoadLimits& limits) {
    return guarded([&]() -> std::expected<KraDocument, std::string> {
        auto archive = ZipReader::open_memory(bytes);
        if (!archive) return std::unexpected(archive.error());
        return open_archive(*archive, limits);
    });
}

std::expected<std::vector<protocol::Layer>, std::string> open_kra_memory(std::span<const std::uint8_t> bytes,
                                                                        const KraLoadLimits& limits) {
    auto read = open_kra_document_memory(bytes, limits);
    if (!read) return std::unexpected(read.error());
    return std::move(read->layers);
}

}  // namespace mesk::kra::kra_import
