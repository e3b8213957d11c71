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
#include <stdexcept>
#include <string_view>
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

// The shapes of one layer, drawn at the layer's opacity.
struct Run {
    std::vector<protocol::VectorShape> shapes;
    float opacity = 1.0f;
    std::string name{kLayerName};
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

// Whether the paths in the group can cover one another: two or more, or
// one that outlines its own fill. Counts up to two.
std::size_t overlapping_parts(const svg::Group& group, std::size_t seen = 0) {
    for (const auto& child : group.children) {
        if (seen >= 2) break;
        if (const auto* g = std::get_if<svg::Group>(&child)) seen = overlapping_parts(*g, seen);
        else if (const auto* p = std::get_if<svg::Path>(&child)) seen += outlined_fill(*p) ? 2 : 1;
    }
    return seen;
}

// Whether a node of that own opacity, drawn shape by shape, would show what
// the file means only as a layer of its own at that opacity.
bool needs_own_layer(float opacity, bool overlaps) { return opacity > 0.0f && opacity < 1.0f && overlaps; }

// A group's opacity applies to the group as a whole: drawn as one, its
// overlapping shapes do not show their overlap darker. One layer of shapes
// cannot hold that, so the outermost such group (or a translucent path that
// outlines its fill) becomes a layer of its own with that opacity, between
// the layers of what comes before and after it. Groups nested in it keep
// their opacity in their paints.
void collect_runs(const svg::Group& group, const Opacity& opacity, std::vector<Run>& runs, float lifted) {
    const bool in_own_layer = lifted < 1.0f;
    const auto own_layer = [&](float of, std::string name, const auto& draw) {
        runs.push_back(Run{{}, of, name.empty() ? std::string(kLayerName) : std::move(name)});
        draw();
        runs.push_back(Run{});
    };
    for (const auto& child : group.children) {
        if (const auto* g = std::get_if<svg::Group>(&child)) {
            const float own = opacity.of(*g);
            if (!in_own_layer && needs_own_layer(own, overlapping_parts(*g) >= 2))
                own_layer(own, g->id, [&] { collect_runs(*g, opacity, runs, own); });
            else collect_runs(*g, opacity, runs, lifted);
        } else if (const auto* p = std::get_if<svg::Path>(&child)) {
            const float own = opacity.of(*p);
            if (!in_own_layer && needs_own_layer(own, outlined_fill(*p)))
                own_layer(own, p->id, [&] { add_path(*p, runs.back().shapes, own); });
            else add_path(*p, runs.back().shapes, lifted);
        }
    }
}

std::expected<std::vector<protocol::Layer>, std::string> import(std::span<const std::uint8_t> bytes,
                                                                std::uint64_t picture_budget) {
    auto read = svg::parse_with_opacities(bytes);
    if (!read) return std::unexpected(read.error());
    const svg::Document* doc = &read->document;
    const Opacity opacity(doc->root, read->opacity);
    const auto width = saturating_cast<std::uint32_t>(std::ceil(doc->width));
    const auto height = saturating_cast<std::uint32_t>(std::ceil(doc->height));
    std::vector<Run> runs(1);
    // The root's own opacity is the whole picture's.
    const float root = opacity.of(doc->root);
    if (needs_own_layer(root, overlapping_parts(doc->root) >= 2)) {
        runs.front().opacity = root;
        collect_runs(doc->root, opacity, runs, root);
    } else {
        collect_runs(doc->root, opacity, runs, 1.0f);
    }
    std::erase_if(runs, [](const Run& r) { return r.shapes.empty(); });
    if (runs.empty()) return std::unexpected(std::string("SVG contains no convertible path elements"));
    // The layers' buffers are made where they are drawn: refuse sizes no buffer can hold.
    const auto bytes_needed = checked_buffer_size(width, height, 4);
    if (!bytes_needed) return std::unexpected(std::string("SVG has an invalid size"));
    memory::Budget budget(picture_budget);
    std::vector<protocol::Layer> out;
    for (Run& run : runs) {
        if (auto c = budget.charge_pixels(width, height); !c) return std::unexpected(c.error());
        protocol::Layer layer;
        layer.id = rng::thread_rng().next_u64();
        layer.name = std::move(run.name);
        layer.layer_type = protocol::LayerType::Vector;
        layer.data = protocol::LayerData(protocol::layer_data::Vector{std::move(run.shapes)});
        layer.width = width;
        layer.height = height;
        layer.opacity = run.opacity;
        out.push_back(std::move(layer));
    }
    {
        // The shapes are drawn once the layers join a document: weighed now,
        // together, before anything is allocated for them.
        vector::DrawMeter weigh(true);
        for (auto& layer : out) vector::rasterize_vector_shapes(layer);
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
