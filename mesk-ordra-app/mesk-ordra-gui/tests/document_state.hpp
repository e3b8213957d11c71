#pragma once
// Everything of a document that a step may change, to compare a document
// before and after work that must leave it exactly as it was.

#include "document/document_tab.hpp"

#include <mesk/support/pixel_bytes.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mesk::ordra_gui::test {

// Its layers whole (pixels, masks, properties, ids, order), the active
// layer, the history with its redo tail, and the unsaved mark.
struct DocumentState {
    std::vector<std::string> layers;
    std::vector<PixelBytes> pixels;
    std::size_t active = 0;
    std::vector<std::string> history;
    std::int32_t cursor = 0;
    bool unsaved = false;
    bool operator==(const DocumentState&) const = default;
};

inline DocumentState state_of(const DocumentTab& tab) {
    DocumentState s;
    const auto& doc = tab.engine.document;
    for (const auto& l : doc.layers) {
        s.layers.push_back(fmt::format("{} {} {} {} {} {} {}x{} {}", l.id, l.name, l.opacity, l.visible,
                                       static_cast<int>(l.blend_mode), l.parent_id.value_or(0), l.width, l.height,
                                       l.mask ? l.mask->size() : 0));
        s.pixels.push_back(l.pixels);
    }
    s.active = doc.active_layer;
    s.history = doc.history.names();
    s.cursor = doc.history.cursor();
    s.unsaved = tab.unsaved();
    return s;
}

}  // namespace mesk::ordra_gui::test
