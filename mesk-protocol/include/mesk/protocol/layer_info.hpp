#pragma once
// The summary of one layer that panels, scripts and the assistant read instead
// of copying whole layers.

#include <cstdint>
#include <optional>
#include <string>

#include "mesk/blend/blend_mode.hpp"
#include "mesk/protocol/layer.hpp"

namespace mesk::protocol {

struct LayerInfo {
    std::optional<std::uint64_t> parent_id{};
    std::string name{};
    std::uint64_t id = 0;
    std::size_t vector_shape_count = 0;  // shapes of a Vector content, else 0
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float opacity = 1.0f;
    bool visible = true;
    bool locked = false;
    bool clipping_mask = false;
    bool collapsed = false;
    bool is_vector = false;       // the content is Vector, whatever the layer type says
    bool has_effects = false;     // any style or effect entry, enabled or not
    bool has_adjustment = false;
    LayerType layer_type = LayerType::Raster;
    blend::BlendMode blend_mode = blend::BlendMode::Normal;

    static LayerInfo from_layer(const Layer& layer);
    bool operator==(const LayerInfo&) const = default;
};

}  // namespace mesk::protocol
