#pragma once
// Walks of the postorder layer tree stored as one flat list.

#include "mesk/document/layer_list.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mesk::document {

// Ids of the layers whose parent is `parent` (nothing: the top-level layers),
// in list order.
std::vector<std::uint64_t> sibling_ids(std::span<const Layer> layers, std::optional<std::uint64_t> parent);

// Appends the postorder walk of the subtree of `id`: each child's walk in
// list order, then `id` itself.
void collect_subtree_postorder(std::span<const Layer> layers, std::uint64_t id, std::vector<std::uint64_t>& out);

// The start s of the subtree run [s, index] of the layer at `index`: the
// smallest index at or below it holding the layer or one of its descendants.
std::size_t subtree_start(std::span<const Layer> layers, std::size_t index);

// Whether layers above the one at `index` are clipped to it: a clipped
// sibling follows it before the next unclipped sibling that is not a group
// (a group between them does not end the run, as the compositor reads it).
bool clips_layers_above(std::span<const Layer> layers, std::size_t index);

// Index of the first layer with the id.
std::optional<std::size_t> find_layer_index(std::span<const Layer> layers, std::uint64_t id);

}  // namespace mesk::document
