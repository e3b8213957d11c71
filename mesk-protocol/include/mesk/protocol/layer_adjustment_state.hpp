#pragma once
// The adjustment part of one layer, as undo and redo swap it.

#include <optional>
#include <vector>

#include "mesk/protocol/layer.hpp"

namespace mesk::protocol {

struct LayerAdjustmentState {
    std::vector<CurvePoint> curve_points{};
    std::optional<AdjustmentRaw> adjustment_raw{};
    std::optional<Adjustment> adjustment{};

    static LayerAdjustmentState from_layer(const Layer& layer);
    // Writes copies of the three parts into the layer and sets its dirty flag
    // (effects_dirty is left as it was).
    void apply_to(Layer& layer) const;
    bool operator==(const LayerAdjustmentState&) const = default;
};

}  // namespace mesk::protocol
