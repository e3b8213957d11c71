#pragma once
// The layer-effect renderer as the compositors call it.

#include <cstdint>
#include <span>
#include <vector>

#include "mesk/protocol/layer_fwd.hpp"

namespace mesk::fx {

// Returns a new RGBA8 buffer of width x height x 4 bytes: the layer's own
// pixels with the fill opacity applied (alpha = round(alpha x fill_opacity)
// when fill_opacity < 1; a NaN fill opacity leaves alpha alone) and the listed
// effects drawn over them. Never fails; the input is not changed.
std::vector<std::uint8_t> apply_effects(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                        std::uint32_t height, std::span<const protocol::FxEffect> effects,
                                        float fill_opacity);

}  // namespace mesk::fx
