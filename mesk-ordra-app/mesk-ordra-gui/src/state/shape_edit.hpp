#pragma once
// The shapes of a vector layer as they were before the tool settings first
// pushed a change into its selected shape: (layer id, shapes).

#include <mesk/protocol/vector_shape.hpp>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ordra_gui::state {

struct ShapeEdit {
    std::optional<std::pair<std::uint64_t, std::vector<protocol::VectorShape>>> shape_edit_snapshot;
};

}  // namespace mesk::ordra_gui::state
