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

namespace mesk::io {

namespace {

using protocol::PointF;

// Curves are flattened into eight points each.
constexpr int kCurveSteps = 8;

PointF to_point(svg::Point p) { return {p.x, p.y}; }

void add_path(const svg::Path& path, std::vector<protocol::VectorShape>& shapes) {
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
    auto colour = [](const svg::Paint& p) {
        const svg::Rgb c = p.color.value_or(svg::Rgb{0, 0, 0});
        const float a = std::round(std::clamp(p.opacity, 0.0f, 1.0f) * 255.0f);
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

std::expected<std::vector<protocol::Layer>, std::string> import(std::span<const std::uint8_t> bytes,
                                                                std::uint64_t picture_budget) {
    auto doc = svg::parse(bytes);
    if (!doc) return std::unexpected(doc.error());
    const auto width = saturating_cast<std::uint32_t>(std::ceil(doc->width));
    const auto height = saturating_cast<std::uint32_t>(std::ceil(doc->height));
    std::vector<protocol::VectorShape> shapes;
    collect_svg_shapes(doc->root, shapes);
    if (shapes.empty()) return std::unexpected(std::string("SVG contains no convertible path elements"));
    // The layer's buffer is made where it is drawn: refuse sizes no buffer can hold.
    const auto bytes_needed = checked_buffer_size(width, height, 4);
    if (!bytes_needed) return std::unexpected(std::string("SVG has an invalid size"));
    memory::Budget budget(picture_budget);
    if (auto c = budget.charge_pixels(width, height); !c) return std::unexpected(c.error());
    protocol::Layer layer;
    layer.id = rng::thread_rng().next_u64();
    layer.name = "SVG Import";
    layer.layer_type = protocol::LayerType::Vector;
    layer.data = protocol::LayerData(protocol::layer_data::Vector{std::move(shapes)});
    layer.width = width;
    layer.height = height;
    {
        // The shapes are drawn once the layer joins a document: weighed now,
        // before anything is allocated for them.
        vector::DrawMeter weigh(true);
        vector::rasterize_vector_shapes(layer);
        if (auto excess = weigh.excess(); !excess.empty())
            return std::unexpected(fmt::format("SVG cannot be drawn: {}", excess));
    }
    std::vector<protocol::Layer> out;
    out.push_back(std::move(layer));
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
