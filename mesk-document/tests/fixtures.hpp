#pragma once
// Small documents for the tests: layers with chosen ids, parents and kinds.

#include "mesk/document/document.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mesk::document::testing {

using protocol::LayerType;

// A layer of the given size filled with one byte value.
inline Layer make_layer(std::uint64_t id, std::optional<std::uint64_t> parent = std::nullopt,
                        LayerType type = LayerType::Raster, std::uint32_t w = 4, std::uint32_t h = 4,
                        std::uint8_t fill = 0) {
    Layer l;
    l.id = id;
    l.name = "L" + std::to_string(id);
    l.layer_type = type;
    l.parent_id = parent;
    l.width = w;
    l.height = h;
    l.pixels.assign(static_cast<std::size_t>(w) * h * 4, fill);
    return l;
}

inline Layer group(std::uint64_t id, std::optional<std::uint64_t> parent = std::nullopt) {
    return make_layer(id, parent, LayerType::Group);
}

inline Document make_document(std::uint32_t w = 4, std::uint32_t h = 4, LayerList layers = {}) {
    auto doc = Document::create("Test", w, h);
    EXPECT_TRUE(doc.has_value());
    doc->layers = std::move(layers);
    return std::move(*doc);
}

inline std::vector<std::uint64_t> ids(const LayerList& layers) {
    std::vector<std::uint64_t> out;
    for (const auto& l : layers) out.push_back(l.id);
    return out;
}

// Undo of the newest entry through the same protocol the engine uses.
inline void undo(Document& doc) { doc.jump_to_history(doc.history.cursor() - 1); }
inline void redo(Document& doc) { doc.jump_to_history(doc.history.cursor() + 1); }

}  // namespace mesk::document::testing
