#pragma once
// The error of the layer-tree operations: which invariant of the postorder
// tree failed, and for which layer.

#include <cstdint>
#include <string>

namespace mesk::document {

struct DocumentError {
    // Numbered as documented; the texts are in message().
    enum class Kind : std::uint8_t {
        LayerNotFound = 0,
        DuplicateLayerId = 1,
        MissingParent = 2,
        NonGroupParent = 3,
        SelfParent = 4,
        HierarchyCycle = 5,
        NonContiguousSubtree = 6,
        NotAGroup = 7,
    };

    Kind kind = Kind::LayerNotFound;
    std::uint64_t id = 0;
    std::uint64_t parent_id = 0;  // MissingParent and NonGroupParent only

    static DocumentError layer_not_found(std::uint64_t id) { return {Kind::LayerNotFound, id, 0}; }
    static DocumentError duplicate_layer_id(std::uint64_t id) { return {Kind::DuplicateLayerId, id, 0}; }
    static DocumentError missing_parent(std::uint64_t id, std::uint64_t parent) {
        return {Kind::MissingParent, id, parent};
    }
    static DocumentError non_group_parent(std::uint64_t id, std::uint64_t parent) {
        return {Kind::NonGroupParent, id, parent};
    }
    static DocumentError self_parent(std::uint64_t id) { return {Kind::SelfParent, id, 0}; }
    static DocumentError hierarchy_cycle(std::uint64_t id) { return {Kind::HierarchyCycle, id, 0}; }
    static DocumentError non_contiguous_subtree(std::uint64_t id) { return {Kind::NonContiguousSubtree, id, 0}; }
    static DocumentError not_a_group(std::uint64_t id) { return {Kind::NotAGroup, id, 0}; }

    // "layer 7 was not found", "layer 3 references missing parent 9", ...
    std::string message() const;
    bool operator==(const DocumentError&) const = default;
};

}  // namespace mesk::document
