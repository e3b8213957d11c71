/*
 * Turns a document error into readable text, picking the sentence by the error's kind and filling
 * in the layer id, plus the parent id for the two kinds that concern another layer as parent.
 */
#include "mesk/document/document_error.hpp"

#include <fmt/format.h>

namespace mesk::document {

std::string DocumentError::message() const {
    switch (kind) {
        case Kind::LayerNotFound: return fmt::format("layer {} was not found", id);
        case Kind::DuplicateLayerId: return fmt::format("layer ID {} is duplicated", id);
        case Kind::MissingParent: return fmt::format("layer {} references missing parent {}", id, parent_id);
        case Kind::NonGroupParent: return fmt::format("layer {} has non-group parent {}", id, parent_id);
        case Kind::SelfParent: return fmt::format("layer {} is its own parent", id);
        case Kind::HierarchyCycle: return fmt::format("layer hierarchy contains a cycle at {}", id);
        case Kind::NonContiguousSubtree:
            return fmt::format("layer subtree containing {} is not contiguous postorder", id);
        case Kind::NotAGroup: return fmt::format("layer {} is not a group", id);
    }
    // Reached when kind matches no case above, so such an error gives an empty string.
    return {};
}

}  // namespace mesk::document
