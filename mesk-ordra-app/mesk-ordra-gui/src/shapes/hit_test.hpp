#pragma once
// Lookups of the vector-shape tools: the shapes under the pointer when the
// VectorSelect tool is pressed, and the next layer that can take new content
// when a shape drawing is finished.

#include <mesk/protocol/layer_info.hpp>
#include <mesk/protocol/vector_shape.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace mesk::ordra_gui {

// Indices (first_index plus the position in the list), ascending, of the
// shapes whose unrotated bounding box contains (x, y), edges included. A
// FreePath's box is that of its points; one without points is never hit.
std::vector<std::size_t> shapes_at_point(std::span<const protocol::VectorShape> shapes, std::size_t first_index,
                                         float x, float y);

// Layer summaries in stored (postorder) order, consumed from the front.
struct EditableLayerInfos {
    std::vector<protocol::LayerInfo> infos;
    std::size_t next = 0;
};

// The next summary that is not locked and is a Raster or Text layer, or
// nothing when the list is exhausted; the entries passed over are dropped.
std::optional<protocol::LayerInfo> editable_layer_infos_next(EditableLayerInfos& remaining);

}  // namespace mesk::ordra_gui
