#include "shapes/hit_test.hpp"

#include <cmath>
#include <limits>
#include <variant>

namespace mesk::ordra_gui {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// (min x, min y, max x, max y); fmin/fmax skip a NaN operand.
protocol::ShapeBox bounds_of(const protocol::VectorShape& shape) {
    if (const auto* path = std::get_if<protocol::shape::FreePath>(&shape)) {
        protocol::ShapeBox b{kInf, kInf, -kInf, -kInf};
        for (const auto& p : path->pts) {
            b.x1 = std::fmin(b.x1, p.x), b.y1 = std::fmin(b.y1, p.y);
            b.x2 = std::fmax(b.x2, p.x), b.y2 = std::fmax(b.y2, p.y);
        }
        return b;
    }
    const protocol::ShapeBox c = shape.coords();
    return {std::fmin(c.x1, c.x2), std::fmin(c.y1, c.y2), std::fmax(c.x1, c.x2), std::fmax(c.y1, c.y2)};
}

}  // namespace

std::vector<std::size_t> shapes_at_point(std::span<const protocol::VectorShape> shapes, std::size_t first_index,
                                         float x, float y) {
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const protocol::VectorShape& shape = shapes[i];
        const protocol::ShapeBox b = bounds_of(shape);
        // The point in the shape's own frame: turned back about the box centre
        // by the shape's rotation, so the shape is hit where it is drawn.
        float px = x, py = y;
        const float angle = shape.angle();
        if (angle != 0.0f && std::isfinite(angle)) {
            const float cx = (b.x1 + b.x2) * 0.5f, cy = (b.y1 + b.y2) * 0.5f;
            const float c = std::cos(angle), s = std::sin(angle), dx = x - cx, dy = y - cy;
            px = c * dx + s * dy + cx;
            py = -s * dx + c * dy + cy;
        }
        // The outline's stroke is part of the shape: a straight line is hit
        // along its drawn width, not only on its exact row or column.
        const float stroke = std::visit([](const auto& k) { return k.stroke; },
                                        static_cast<const protocol::VectorShape::variant&>(shape));
        const float h = std::isfinite(stroke) && stroke > 0.0f ? stroke * 0.5f : 0.0f;
        if (b.x1 - h <= px && px <= b.x2 + h && b.y1 - h <= py && py <= b.y2 + h) hits.push_back(first_index + i);
    }
    return hits;
}

std::optional<protocol::LayerInfo> editable_layer_infos_next(EditableLayerInfos& remaining) {
    using protocol::LayerType;
    while (remaining.next < remaining.infos.size()) {
        protocol::LayerInfo& info = remaining.infos[remaining.next++];
        if (!info.locked && (info.layer_type == LayerType::Raster || info.layer_type == LayerType::Text))
            return std::move(info);
    }
    return std::nullopt;
}

}  // namespace mesk::ordra_gui
