#pragma once
// The layer tree of a flat, postorder layer list: each group's direct
// children and each clipped layer's clip base.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "mesk/protocol/layer_fwd.hpp"

namespace mesk::composite {

struct GroupTree {
    // layer_count + 1 lists of layer indices, bottom to top: list g holds the
    // children of the group at index g, the last list is the root. Section
    // dividers appear in no list.
    std::vector<std::vector<std::size_t>> children;
    // For each layer with clipping_mask set, the layer whose alpha limits it.
    std::vector<std::optional<std::size_t>> clip_base;
    std::size_t layer_count = 0;

    const std::vector<std::size_t>& root() const { return children[layer_count]; }
    // The child list of `group`, or the root's when absent.
    const std::vector<std::size_t>& list(std::optional<std::size_t> group) const {
        return children[group ? *group : layer_count];
    }
};

// Nothing when the slice holds no group layer that is not a section divider.
// Unknown parents put a layer at the root; a parent cycle is broken at the
// group where it is found.
std::optional<GroupTree> build_group_tree(std::span<const protocol::Layer> layers);

// Whether any layer in the subtree of `group` is an adjustment layer
// (visibility does not matter).
bool group_contains_adjustment(const GroupTree& tree, std::span<const protocol::Layer> layers, std::size_t group);

// A group layer that is not a section divider.
bool is_group(const protocol::Layer& layer);

}  // namespace mesk::composite
