#include "mesk/kra/shape_layer.hpp"

#include "mesk/protocol/layer.hpp"
#include "mesk/svg/parse.hpp"
#include "mesk/vector/fill.hpp"
#include "mesk/vector/stroke.hpp"

#include <fmt/format.h>

#include <cmath>

namespace mesk::kra::kra_import {

namespace {

constexpr int kCurveSteps = 16;

struct Target {
    protocol::Layer& layer;
    float sx;
    float sy;
};

std::uint32_t pack(const svg::Rgb& c) {
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
           (static_cast<std::uint32_t>(c.b) << 16) | 0xFF000000u;
}

// Each subpath flattened to canvas points.
std::vector<std::pair<std::vector<protocol::PointF>, bool>> flatten(const svg::Path& path, float sx, float sy) {
    std::vector<std::pair<std::vector<protocol::PointF>, bool>> out;
    auto map = [&](svg::Point p) {
        const svg::Point d = path.abs_transform.apply(p);
        return protocol::PointF{d.x * sx, d.y * sy};
    };
    svg::Point cur{}, start{};
    for (const auto& seg : path.segments) {
        switch (seg.kind) {
            case svg::SegmentKind::MoveTo:
                out.push_back({{map(seg.p[0])}, false});
                cur = start = seg.p[0];
                break;
            case svg::SegmentKind::LineTo:
                if (out.empty()) out.push_back({{map(cur)}, false});
                out.back().first.push_back(map(seg.p[0]));
                cur = seg.p[0];
                break;
            case svg::SegmentKind::QuadTo:
            case svg::SegmentKind::CubicTo: {
                if (out.empty()) out.push_back({{map(cur)}, false});
                const bool quad = seg.kind == svg::SegmentKind::QuadTo;
                for (int i = 1; i <= kCurveSteps; ++i) {
                    const float t = static_cast<float>(i) / kCurveSteps;
                    const float u = 1.0f - t;
                    svg::Point p;
                    if (quad) {
                        p = {u * u * cur.x + 2 * u * t * seg.p[0].x + t * t * seg.p[1].x,
                             u * u * cur.y + 2 * u * t * seg.p[0].y + t * t * seg.p[1].y};
                    } else {
                        p = {u * u * u * cur.x + 3 * u * u * t * seg.p[0].x + 3 * u * t * t * seg.p[1].x +
                                 t * t * t * seg.p[2].x,
                             u * u * u * cur.y + 3 * u * u * t * seg.p[0].y + 3 * u * t * t * seg.p[1].y +
                                 t * t * t * seg.p[2].y};
                    }
                    out.back().first.push_back(map(p));
                }
                cur = seg.end();
                break;
            }
            case svg::SegmentKind::Close:
                if (!out.empty()) out.back().second = true;
                cur = start;
                break;
        }
    }
    return out;
}

void draw(const svg::Group& group, const Target& t) {
    for (const auto& node : group.children) {
        if (const auto* g = std::get_if<svg::Group>(&node)) {
            draw(*g, t);
            continue;
        }
        const auto& path = std::get<svg::Path>(node);
        const auto parts = flatten(path, t.sx, t.sy);
        if (path.fill && path.fill->color)
            for (const auto& [pts, closed] : parts) vector::fill_polygon(t.layer, pts, pack(*path.fill->color));
        if (path.stroke && path.stroke->paint.color && path.stroke->width > 0.0f) {
            // The stroke width follows the transform's average scale.
            const auto& m = path.abs_transform;
            const float det = std::sqrt(std::abs(m.sx * m.sy - m.kx * m.ky));
            const float width = path.stroke->width * det * std::sqrt(t.sx * t.sy);
            const std::uint32_t color = pack(*path.stroke->paint.color);
            for (const auto& [pts, closed] : parts) {
                for (std::size_t i = 1; i < pts.size(); ++i)
                    vector::stroke_segment(t.layer, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, color, width);
                if (closed && pts.size() > 2)
                    vector::stroke_segment(t.layer, pts.back().x, pts.back().y, pts[0].x, pts[0].y, color, width);
            }
        }
    }
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> rasterize_svg(std::span<const std::uint8_t> bytes,
                                                                    std::uint32_t width, std::uint32_t height) {
    auto doc = svg::parse(bytes);
    if (!doc) return std::unexpected(fmt::format("SVG parse error: {}", doc.error()));
    if (width == 0 || height == 0 || width > 536'870'911u)
        return std::unexpected(fmt::format("Failed to create {}x{} pixmap", width, height));
    protocol::Layer layer;
    layer.width = width;
    layer.height = height;
    layer.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // The SVG's own size is fitted to the canvas, as shape coordinates are.
    const float sx = doc->width > 0.0f ? static_cast<float>(width) / doc->width : 1.0f;
    const float sy = doc->height > 0.0f ? static_cast<float>(height) / doc->height : 1.0f;
    draw(doc->root, Target{layer, sx, sy});
    return std::move(layer.pixels);
}

}  // namespace mesk::kra::kra_import
