#include "shapes/hit_test.hpp"

#include <cmath>
#include <limits>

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
        const protocol::ShapeBox b = bounds_of(shapes[i]);
        if (b.x1 <= x && x <= b.x2 && b.y1 <= y && y <= b.y2) hits.push_back(first_index + i);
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
