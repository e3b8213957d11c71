#include "mesk/io/svg_import.hpp"

#include <fmt/format.h>

#include "mesk/support/numeric.hpp"
#include "mesk/support/rng.hpp"
#include "mesk/svg/parse.hpp"
#include "mesk/vector/draw_meter.hpp"
#include "mesk/vector/rasterize.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace mesk::io {

namespace {

using protocol::PointF;

// Curves are flattened into eight points each.
constexpr int kCurveSteps = 8;

PointF to_point(svg::Point p) { return {p.x, p.y}; }

// `lifted` is the opacity of the group (or path) drawn as a layer of its own
// that holds the path: the layer applies it, so it is taken out of the paints.
void add_path(const svg::Path& path, std::vector<protocol::VectorShape>& shapes, float lifted = 1.0f) {
    if (path.segments.empty()) return;
    const svg::Transform& t = path.abs_transform;
    std::vector<PointF> pts;
    bool closed = false;
    // Where the current subpath begins in the list: a close returns there, so
    // the way out to the next subpath and back cancels and a hole stays clean.
    std::size_t subpath = 0;
    for (const auto& seg : path.segments) {
        switch (seg.kind) {
            case svg::SegmentKind::MoveTo:
                subpath = pts.size();
                pts.push_back(to_point(t.apply(seg.p[0])));
                break;
            case svg::SegmentKind::LineTo: pts.push_back(to_point(t.apply(seg.p[0]))); break;
            case svg::SegmentKind::QuadTo: {
                const svg::Point e = t.apply(seg.p[1]);
                if (pts.empty()) {
                    pts.push_back(to_point(e));
                    break;
                }
                const PointF p0 = pts.back();
                const svg::Point p1 = t.apply(seg.p[0]);
                for (int j = 1; j <= kCurveSteps; ++j) {
                    const float s = static_cast<float>(j) * 0.125f;
                    const float u = 1.0f - s;
                    pts.push_back({u * u * p0.x + 2.0f * u * s * p1.x + s * s * e.x,
                                   u * u * p0.y + 2.0f * u * s * p1.y + s * s * e.y});
                }
                break;
            }
            case svg::SegmentKind::CubicTo: {
                const svg::Point e = t.apply(seg.p[2]);
                if (pts.empty()) {
                    pts.push_back(to_point(e));
                    break;
                }
                const PointF p0 = pts.back();
                const svg::Point p1 = t.apply(seg.p[0]);
                const svg::Point p2 = t.apply(seg.p[1]);
                for (int j = 1; j <= kCurveSteps; ++j) {
                    const float s = static_cast<float>(j) * 0.125f;
                    const float u = 1.0f - s;
                    pts.push_back({u * u * u * p0.x + 3.0f * u * u * s * p1.x + 3.0f * u * s * s * p2.x + s * s * s * e.x,
                                   u * u * u * p0.y + 3.0f * u * u * s * p1.y + 3.0f * u * s * s * p2.y + s * s * s * e.y});
                }
                break;
            }
            case svg::SegmentKind::Close:
                closed = true;
                if (subpath < pts.size()) pts.push_back(pts[subpath]);
                break;
        }
    }
    if (pts.size() < 2) return;
    protocol::shape::FreePath shape;
    shape.pts = std::move(pts);
    shape.closed = closed;
    // Exactly the file's paint: no stroke where it has none (a transparent
    // outline of width 0), and each paint's own opacity.
    auto colour = [lifted](const svg::Paint& p) {
        const svg::Rgb c = p.color.value_or(svg::Rgb{0, 0, 0});
        const float own = lifted > 0.0f ? p.opacity / lifted : p.opacity;
        const float a = std::round(std::clamp(own, 0.0f, 1.0f) * 255.0f);
        return protocol::Color{c.r, c.g, c.b, static_cast<std::uint8_t>(a)};
    };
    shape.stroke = path.stroke ? path.stroke->width : 0.0f;
    shape.color = path.stroke ? colour(path.stroke->paint) : protocol::Color{0, 0, 0, 0};
    shape.fill_color = path.fill ? colour(*path.fill) : protocol::Color{0, 0, 0, 64};
    shape.fill = path.fill.has_value();
    shape.opacity = 1.0f;
    shape.hardness = 1.0f;
    shapes.emplace_back(std::move(shape));
}

}  // namespace

void collect_svg_shapes(const svg::Group& group, std::vector<protocol::VectorShape>& shapes) {
    for (const auto& child : group.children) {
        if (const auto* g = std::get_if<svg::Group>(&child)) collect_svg_shapes(*g, shapes);
        else if (const auto* p = std::get_if<svg::Path>(&child)) add_path(*p, shapes);
    }
}

namespace {

constexpr std::string_view kLayerName = "SVG Import";

// One layer of the import: the shapes of a vector layer drawn at the layer's
// opacity, or a group of layers. Each lies in the group numbered `parent`
// (none at the top); a group's own entry comes after those it holds.
struct Run {
    std::vector<protocol::VectorShape> shapes;
    float opacity = 1.0f;
    std::string name{kLayerName};
    std::optional<std::size_t> parent;
    std::optional<std::size_t> group;  // the group's number, on a group's own entry
    bool sealed = false;               // a layer of one node of its own: what follows goes elsewhere
};

// The own opacity of each group and path of the document.
struct Opacity {
    std::unordered_map<const svg::Group*, float> groups;
    std::unordered_map<const svg::Path*, float> paths;

    // Takes them in the order the reader gave them: each group after its children.
    Opacity(const svg::Group& root, const std::vector<float>& own) {
        std::size_t next = 0;
        const auto take = [&] { return next < own.size() ? own[next++] : 1.0f; };
        const auto walk = [&](const auto& self, const svg::Group& g) -> void {
            for (const auto& child : g.children) {
                if (const auto* inner = std::get_if<svg::Group>(&child)) self(self, *inner);
                else if (const auto* p = std::get_if<svg::Path>(&child)) paths.emplace(p, take());
            }
            groups.emplace(&g, take());
        };
        walk(walk, root);
    }
    float of(const svg::Group& g) const { return groups.contains(&g) ? groups.at(&g) : 1.0f; }
    float of(const svg::Path& p) const { return paths.contains(&p) ? paths.at(&p) : 1.0f; }
};

// A path whose outline lies over its own fill.
bool outlined_fill(const svg::Path& p) {
    return p.fill && p.fill->opacity > 0.0f && p.stroke && p.stroke->paint.opacity > 0.0f && p.stroke->width > 0.0f;
}

// Whether a node of that own opacity, drawn shape by shape, would show what
// the file means only as a layer of its own at that opacity.
bool needs_own_layer(float opacity, bool overlaps) { return opacity > 0.0f && opacity < 1.0f && overlaps; }

// Which nodes of the document need a layer of their own, and which groups
// hold such a node, found in one walk (the walk of the layers asks again
// at every level of a deep file).
class Layering {
public:
    explicit Layering(const svg::Group& root, const std::vector<float>& own) : opacity(root, own) { walk(root); }

    const Opacity opacity;

    bool needs_own_layer(const svg::Group& g) const { return groups_.contains(&g) && groups_.at(&g).needs; }
    bool needs_own_layer(const svg::Path& p) const { return io::needs_own_layer(opacity.of(p), outlined_fill(p)); }
    // Whether anything inside the group needs a layer of its own.
    bool holds_own_layer(const svg::Group& g) const { return groups_.contains(&g) && groups_.at(&g).holds; }

private:
    struct Facts {
        std::size_t parts = 0;  // paths that can cover one another, counted up to two
        bool needs = false;
        bool holds = false;
    };

    const Facts& walk(const svg::Group& group) {
        Facts facts;
        for (const auto& child : group.children) {
            if (const auto* g = std::get_if<svg::Group>(&child)) {
                const Facts& inner = walk(*g);
                facts.parts += inner.parts;
                facts.holds = facts.holds || inner.needs || inner.holds;
            } else if (const auto* p = std::get_if<svg::Path>(&child)) {
                facts.parts += outlined_fill(*p) ? 2 : 1;
                facts.holds = facts.holds || needs_own_layer(*p);
            }
            facts.parts = std::min<std::size_t>(facts.parts, 2);
        }
        // A group's paths can cover one another when there are two or more,
        // or one that outlines its own fill.
        facts.needs = io::needs_own_layer(opacity.of(group), facts.parts >= 2);
        return groups_.insert_or_assign(&group, facts).first->second;
    }

    std::unordered_map<const svg::Group*, Facts> groups_;
};

// Every path of the group into one list, each paint without the opacity
// `lifted` that the layers holding it apply.
void add_all(const svg::Group& group, std::vector<protocol::VectorShape>& shapes, float lifted) {
    for (const auto& child : group.children) {
        if (const auto* g = std::get_if<svg::Group>(&child)) add_all(*g, shapes, lifted);
        else if (const auto* p = std::get_if<svg::Path>(&child)) add_path(*p, shapes, lifted);
    }
}

// A group's opacity applies to the group as a whole: drawn as one, its
// overlapping shapes do not show their overlap darker. One layer of shapes
// cannot hold that, so such a group (or a translucent path that outlines its
// fill) becomes a layer of its own with that opacity, between the layers of
// what comes before and after it. When something inside it needs a layer of
// its own as well, it becomes a group of layers, which draws them as one.
// Groups that need no layer keep their opacity in their paints.
class Collector {
public:
    explicit Collector(const Layering& layering) : layering_(layering) {}

    std::vector<Run> runs;

    // The node as a layer of its own (or a group of them) at its opacity,
    // inside the group `parent`; `lifted` is what the layers around it apply.
    template <typename Node>
    void own_layer(const Node& node, float own, std::string name, std::optional<std::size_t> parent, float lifted) {
        if (name.empty()) name = kLayerName;
        if constexpr (std::is_same_v<Node, svg::Group>) {
            if (layering_.holds_own_layer(node)) {
                const std::size_t number = groups_++;
                walk(node, number, lifted * own);
                runs.push_back(Run{{}, own, std::move(name), parent, number});
                return;
            }
        }
        runs.push_back(Run{{}, own, std::move(name), parent, std::nullopt, true});
        if constexpr (std::is_same_v<Node, svg::Group>) add_all(node, runs.back().shapes, lifted * own);
        else add_path(node, runs.back().shapes, lifted * own);
    }

    // The group's children into the group `parent`.
    void walk(const svg::Group& group, std::optional<std::size_t> parent, float lifted) {
        for (const auto& child : group.children) {
            if (const auto* g = std::get_if<svg::Group>(&child)) {
                if (layering_.needs_own_layer(*g)) own_layer(*g, layering_.opacity.of(*g), g->id, parent, lifted);
                else walk(*g, parent, lifted);
            } else if (const auto* p = std::get_if<svg::Path>(&child)) {
                if (layering_.needs_own_layer(*p)) own_layer(*p, layering_.opacity.of(*p), p->id, parent, lifted);
                else add_path(*p, open(parent), lifted);
            }
        }
    }

private:
    // The vector layer the next shapes of the group `parent` go to.
    std::vector<protocol::VectorShape>& open(std::optional<std::size_t> parent) {
        if (runs.empty() || runs.back().sealed || runs.back().group || runs.back().parent != parent)
            runs.push_back(Run{{}, 1.0f, std::string(kLayerName), parent});
        return runs.back().shapes;
    }

    const Layering& layering_;
    std::size_t groups_ = 0;
};

// Drops layers without shapes and groups left without layers (a group's
// entry comes after its own, so one pass sees each group's layers first).
void drop_empty(std::vector<Run>& runs) {
    std::vector<Run> kept;
    for (Run& run : runs) {
        const bool holds = run.group && std::ranges::any_of(kept, [&](const Run& r) { return r.parent == run.group; });
        if (holds || (!run.group && !run.shapes.empty())) kept.push_back(std::move(run));
    }
    runs = std::move(kept);
}

std::expected<std::vector<protocol::Layer>, std::string> import(std::span<const std::uint8_t> bytes,
                                                                std::uint64_t picture_budget) {
    auto read = svg::parse_with_opacities(bytes);
    if (!read) return std::unexpected(read.error());
    const svg::Document* doc = &read->document;
    const Layering layering(doc->root, read->opacity);
    const auto width = saturating_cast<std::uint32_t>(std::ceil(doc->width));
    const auto height = saturating_cast<std::uint32_t>(std::ceil(doc->height));
    Collector collect(layering);
    // The root's own opacity is the whole picture's.
    if (layering.needs_own_layer(doc->root))
        collect.own_layer(doc->root, layering.opacity.of(doc->root), {}, std::nullopt, 1.0f);
    else collect.walk(doc->root, std::nullopt, 1.0f);
    std::vector<Run> runs = std::move(collect.runs);
    drop_empty(runs);
    if (runs.empty()) return std::unexpected(std::string("SVG contains no convertible path elements"));
    // The layers' buffers are made where they are drawn: refuse sizes no buffer can hold.
    const auto bytes_needed = checked_buffer_size(width, height, 4);
    if (!bytes_needed) return std::unexpected(std::string("SVG has an invalid size"));
    memory::Budget budget(picture_budget);
    std::unordered_map<std::size_t, std::uint64_t> group_ids;
    for (const Run& run : runs)
        if (run.group) group_ids.emplace(*run.group, rng::thread_rng().next_u64());
    std::vector<protocol::Layer> out;
    for (Run& run : runs) {
        if (auto c = budget.charge_pixels(width, height); !c) return std::unexpected(c.error());
        protocol::Layer layer;
        layer.name = std::move(run.name);
        if (run.group) {
            layer.id = group_ids.at(*run.group);
            layer.layer_type = protocol::LayerType::Group;
        } else {
            layer.id = rng::thread_rng().next_u64();
            layer.layer_type = protocol::LayerType::Vector;
            layer.data = protocol::LayerData(protocol::layer_data::Vector{std::move(run.shapes)});
        }
        if (run.parent) layer.parent_id = group_ids.at(*run.parent);
        layer.width = width;
        layer.height = height;
        layer.opacity = run.opacity;
        out.push_back(std::move(layer));
    }
    {
        // The shapes are drawn once the layers join a document: weighed now,
        // together, before anything is allocated for them.
        vector::DrawMeter weigh(true);
        for (auto& layer : out)
            if (layer.data.shapes()) vector::rasterize_vector_shapes(layer);
        if (auto excess = weigh.excess(); !excess.empty())
            return std::unexpected(fmt::format("SVG cannot be drawn: {}", excess));
    }
    return out;
}

}  // namespace

std::expected<std::vector<protocol::Layer>, std::string> import_svg(std::span<const std::uint8_t> bytes,
                                                                   std::uint64_t picture_budget) {
    try {
        return import(bytes, picture_budget);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("SVG import ran out of memory"));
    } catch (const std::length_error&) {
        return std::unexpected(std::string("SVG import ran out of memory"));
    }
}

}  // namespace mesk::io
