#pragma once
// The shapes of a vector layer as they were before the tool settings first
// pushed a change into its selected shape: (layer id, shapes); and the two
// operands of the next path boolean (shape indices, one pair for every
// document).

#include <mesk/protocol/vector_shape.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::state {

struct ShapeEdit {
    std::optional<std::pair<std::uint64_t, std::vector<protocol::VectorShape>>> shape_edit_snapshot;
    std::optional<std::size_t> boolean_shape_a;
    std::optional<std::size_t> boolean_shape_b;
};

}  // namespace mesk::ordra_gui::state
