/*
 * Turns a flat layer list, linked by parent ids, into lists of child indices and finds the clip
 * base of each clipped layer. Parents are resolved first and cycles cut next; the child lists are
 * filled only then, so a walk down from the root ends. The clip bases come from the finished
 * lists, because a layer clips only to a sibling.
 */
#include "mesk/composite/group_tree.hpp"

#include <unordered_map>

#include "mesk/protocol/layer.hpp"

namespace mesk::composite {

bool is_group(const protocol::Layer& layer) {
    return layer.layer_type == protocol::LayerType::Group && !layer.is_section_divider;
}

std::optional<GroupTree> build_group_tree(std::span<const protocol::Layer> layers) {
    const std::size_t n = layers.size();
    // Candidate parents by id, in index order.
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> groups_by_id;
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!is_group(layers[i])) continue;
        any = true;
        groups_by_id[layers[i].id].push_back(i);
    }
    if (!any) return std::nullopt;

    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> parent(n, kNone);
    for (std::size_t i = 0; i < n; ++i) {
        if (!layers[i].parent_id) continue;
        const auto it = groups_by_id.find(*layers[i].parent_id);
        if (it == groups_by_id.end()) continue;
        // Ids may repeat: the first group with the id wins, except the layer itself. With groups
        // at indices 2 and 5 both using id 7, a layer naming 7 goes into 2, while group 2 naming 7
        // goes into 5.
        for (std::size_t candidate : it->second) {
            if (candidate != i) {
                parent[i] = candidate;
                break;
            }
        }
    }

    // Break parent cycles: a group whose chain of parents revisits a layer
    // moves to the root.
    std::vector<std::size_t> seen(n, 0);
    // Each walk has its own number, so marks of earlier walks need no clearing, and 0 means not
    // visited. If A and B name each other, the walk from A meets A again and moves it to the root;
    // B then keeps A as its parent.
    std::size_t walk = 0;
    for (std::size_t g = 0; g < n; ++g) {
        if (!is_group(layers[g])) continue;
        ++walk;
        seen[g] = walk;
        for (std::size_t cur = g; parent[cur] != kNone;) {
            const std::size_t p = parent[cur];
            if (seen[p] == walk) {
                parent[g] = kNone;
                break;
            }
            seen[p] = walk;
            cur = p;
        }
    }

    GroupTree tree;
    tree.layer_count = n;
    // The extra slot at index n holds the children of the root.
    tree.children.resize(n + 1);
    tree.clip_base.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (layers[i].is_section_divider) continue;
        tree.children[parent[i] == kNone ? n : parent[i]].push_back(i);
    }

    // Clip bases per list. A group neither becomes a base nor ends a run of
    // clipped layers.
    for (const auto& list : tree.children) {
        std::optional<std::size_t> base;
        for (std::size_t c : list) {
            // A clipped layer that comes before any base in its list is left without one.
            if (layers[c].clipping_mask) tree.clip_base[c] = base;
            else if (!is_group(layers[c])) base = c;
        }
    }
    return tree;
}

bool group_contains_adjustment(const GroupTree& tree, std::span<const protocol::Layer> layers, std::size_t group) {
    if (group >= tree.layer_count) return false;
    for (std::size_t c : tree.children[group]) {
        if (layers[c].adjustment) return true;
        if (is_group(layers[c]) && group_contains_adjustment(tree, layers, c)) return true;
    }
    return false;
}

}  // namespace mesk::composite
