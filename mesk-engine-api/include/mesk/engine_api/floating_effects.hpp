#pragma once
// A layer's styles and effects drawn on pixels that are not (yet) the
// layer's own: a floating box being moved shows the styles it will have
// once it is put down, as the compositor draws them on the layer.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/pattern.hpp"

namespace mesk::engine_api {

// The layer has an enabled style or effect the compositor draws.
bool draws_layer_effects(const protocol::Layer& layer);

// `pixels` (RGBA8, width x height, straight alpha) with the enabled styles
// and effects of `layer` drawn over and under them, its fill opacity
// applied; none when the layer has no enabled entry to draw.
std::optional<std::vector<std::uint8_t>> draw_layer_effects(const protocol::Layer& layer,
                                                            std::span<const std::uint8_t> pixels,
                                                            std::uint32_t width, std::uint32_t height,
                                                            std::span<const protocol::Pattern> patterns);

}  // namespace mesk::engine_api
