/*
 * Answers questions about a layer hierarchy kept as a flat list in which a layer names its parent
 * by id. Subtree queries first build a map from parent id to child ids, then walk it children
 * before parent; the sibling, clipping and id lookups scan the list directly.
 */
#include "mesk/document/layer_tree.hpp"

#include "layer_tree_internal.hpp"

#include <unordered_set>

namespace mesk::document {

ChildIndex::ChildIndex(std::span<const Layer> layers) {
    for (const auto& l : layers)
        if (l.parent_id) children_[*l.parent_id].push_back(l.id);
}

const std::vector<std::uint64_t>& ChildIndex::children(std::uint64_t id) const {
    // Shared empty list, so the returned reference stays valid for an id without children.
    static const std::vector<std::uint64_t> kNone;
    auto it = children_.find(id);
    return it == children_.end() ? kNone : it->second;
}

void ChildIndex::postorder(std::uint64_t id, std::vector<std::uint64_t>& out) const {
    // Iterative so that deep nesting cannot exhaust the stack; a node met a
    // second time (a cycle in an unchecked list) is not walked again.
    struct Frame {
        std::uint64_t id;
        std::size_t next;
    };
    std::vector<Frame> stack{{id, 0}};
    std::unordered_set<std::uint64_t> entered{id};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const auto& kids = children(f.id);
        if (f.next < kids.size()) {
            // next is advanced before the push, since push_back may reallocate the stack and leave
            // f dangling.
            const std::uint64_t child = kids[f.next++];
            if (entered.insert(child).second) stack.push_back({child, 0});
            continue;
        }
        out.push_back(f.id);
        stack.pop_back();
    }
}

// An empty parent equals an empty parent_id, so it selects the top-level layers.
std::vector<std::uint64_t> sibling_ids(std::span<const Layer> layers, std::optional<std::uint64_t> parent) {
    std::vector<std::uint64_t> out;
    for (const auto& l : layers)
        if (l.parent_id == parent) out.push_back(l.id);
    return out;
}

void collect_subtree_postorder(std::span<const Layer> layers, std::uint64_t id, std::vector<std::uint64_t>& out) {
    ChildIndex(layers).postorder(id, out);
}

std::size_t subtree_start(std::span<const Layer> layers, std::size_t index) {
    if (index >= layers.size()) return index;
    std::vector<std::uint64_t> walk;
    ChildIndex(layers).postorder(layers[index].id, walk);
    const std::unordered_set<std::uint64_t> members(walk.begin(), walk.end());
    // Finds the first list position held by a subtree member: for children A and B followed by
    // their group G, index 2 gives 0. A layer without children gives its own index.
    for (std::size_t i = 0; i < index; ++i)
        if (members.contains(layers[i].id)) return i;
    return index;
}

bool clips_layers_above(std::span<const Layer> layers, std::size_t index) {
    if (index >= layers.size() || layers[index].clipping_mask) return false;
    const auto parent = layers[index].parent_id;
    for (std::size_t i = index + 1; i < layers.size(); ++i) {
        const Layer& l = layers[i];
        if (l.parent_id != parent || l.is_section_divider) continue;
        if (l.clipping_mask) return true;
        // An unclipped sibling group is passed over and the search goes on, while any other
        // unclipped sibling ends it.
        if (l.layer_type != protocol::LayerType::Group) return false;
    }
    return false;
}

std::optional<std::size_t> find_layer_index(std::span<const Layer> layers, std::uint64_t id) {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].id == id) return i;
    return std::nullopt;
}

}  // namespace mesk::document
