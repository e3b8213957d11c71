#pragma once
// Children of every group, built once per walk so that walking a whole tree
// stays linear in the number of layers.

#include "mesk/document/layer_list.hpp"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace mesk::document {

class ChildIndex {
public:
    explicit ChildIndex(std::span<const Layer> layers);
    // Direct children of `id`, in list order.
    const std::vector<std::uint64_t>& children(std::uint64_t id) const;
    // Appends the postorder walk of the subtree of `id`.
    void postorder(std::uint64_t id, std::vector<std::uint64_t>& out) const;

private:
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> children_;
};

}  // namespace mesk::document
