#pragma once
// What one layer stores and draws, to compare a document with itself at
// another time (after undo and redo, after a save and an open). The effect
// cache and the dirty flags are the engine's bookkeeping; `collapsed` is how
// the Layers panel shows a group.

#include "dispatch_fixture.hpp"

#include <mesk/protocol/layer_style.hpp>

#include <optional>
#include <string>
#include <vector>

namespace mesk::ordra_gui::test {

struct LayerRecord {
    std::uint64_t id;
    std::string name;
    protocol::LayerType type;
    protocol::LayerData data;
    Pixels pixels;
    std::uint32_t width, height;
    bool visible, locked, clipping_mask;
    float opacity, fill_opacity;
    blend::BlendMode blend_mode;
    std::optional<std::uint64_t> parent_id;
    std::vector<protocol::LayerStyle> styles;
    std::vector<protocol::LayerEffect> effects;
    std::optional<protocol::Adjustment> adjustment;
    std::optional<Pixels> mask;
    std::optional<protocol::MaskBounds> mask_bounds;
    bool operator==(const LayerRecord&) const = default;
};

// The layers of the engine's document; vector and text layers are drawn
// from their shapes and text first.
inline std::vector<LayerRecord> layer_records(engine_api::Engine& engine) {
    engine.sync_dirty_tiles();
    std::vector<LayerRecord> out;
    for (const auto& l : engine.document.layers)
        out.push_back({l.id, l.name, l.layer_type, l.data, l.pixels, l.width, l.height, l.visible, l.locked,
                       l.clipping_mask, l.opacity, l.fill_opacity, l.blend_mode, l.parent_id, l.styles, l.effects,
                       l.adjustment, l.mask, l.mask_bounds});
    return out;
}

}  // namespace mesk::ordra_gui::test
