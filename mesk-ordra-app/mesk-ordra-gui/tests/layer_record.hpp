#pragma once
// What one layer stores and draws, to compare a document with itself at
// another time (after undo and redo, after a save and an open). The effect
// cache and the dirty flags are the engine's bookkeeping; `collapsed` is how
// the Layers panel shows a group; the wetness map dries with the clock. The
// default colour of a mask means nothing without one (a file keeps none).

#include "dispatch_fixture.hpp"

#include <mesk/protocol/layer_style.hpp>

#include <array>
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
    std::uint8_t mask_default_color;
    std::optional<Pixels> heightmap;
    std::array<float, 3> impasto;  // depth, angle, altitude
    std::vector<protocol::CurvePoint> curve_points;
    std::optional<protocol::AdjustmentRaw> adjustment_raw;
    bool is_section_divider;
    bool operator==(const LayerRecord&) const = default;
};

// The layers of the engine's document; vector and text layers are drawn
// from their shapes and text first.
inline std::vector<LayerRecord> layer_records(engine_api::Engine& engine) {
    engine.sync_dirty_tiles();
    std::vector<LayerRecord> out;
    for (const auto& l : engine.document.layers) {
        const std::uint8_t mask_default = l.mask ? l.mask_default_color : 0;
        const std::array<float, 3> impasto{l.impasto_depth, l.impasto_angle, l.impasto_altitude};
        out.push_back({l.id,        l.name,         l.layer_type,   l.data,           l.pixels,
                       l.width,     l.height,       l.visible,      l.locked,         l.clipping_mask,
                       l.opacity,   l.fill_opacity, l.blend_mode,   l.parent_id,      l.styles,
                       l.effects,   l.adjustment,   l.mask,         l.mask_bounds,    mask_default,
                       l.heightmap, impasto,        l.curve_points, l.adjustment_raw, l.is_section_divider});
    }
    return out;
}

}  // namespace mesk::ordra_gui::test
