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

// How far past the visible pixels the layer's drawn styles and effects may
// reach, in whole pixels (0 without any), as the compositor frames them;
// none when they depend on where the pixels lie on the canvas (an overlay's
// ramp or pattern) or reach too far to count, which takes the whole canvas.
std::optional<std::uint32_t> layer_effects_reach(const protocol::Layer& layer);

// A rectangle of the canvas (x, y, width x height) and its RGBA8 pixels.
struct DrawnEffects {
    std::vector<std::uint8_t> pixels;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// `pixels` (RGBA8, width x height, straight alpha) with the enabled styles
// and effects of `layer` drawn over and under them, its fill opacity
// applied, as the compositor would draw them over the whole canvas; only the
// part they can reach is drawn and returned (the visible pixels and the
// reach of the styles around them; empty when no pixel is visible). None
// when the layer has no enabled entry to draw.
std::optional<DrawnEffects> draw_layer_effects(const protocol::Layer& layer, std::span<const std::uint8_t> pixels,
                                               std::uint32_t width, std::uint32_t height,
                                               std::span<const protocol::Pattern> patterns);

}  // namespace mesk::engine_api
