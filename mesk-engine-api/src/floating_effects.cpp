/*
 * Draws a layer's effects over pixels the caller supplies, cutting the work down to the part of
 * the canvas they can touch. The layer's effects and styles are joined into one list, which
 * decides whether anything is drawn and how far it reaches. The box around the visible pixels is
 * then grown by that reach, copied out and rendered, and the result carries its place on the
 * canvas. Nothing is kept between calls.
 */
#include "mesk/engine_api/floating_effects.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <variant>

#include "mesk/fx/apply_effects.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"

namespace mesk::engine_api {

namespace {

// The same list the compositor draws: the effects, then the styles; marker
// drop shadows are skipped by the renderer.
std::vector<protocol::FxEffect> effect_list(const protocol::Layer& layer) {
    std::vector<protocol::FxEffect> fx;
    for (const auto& e : layer.effects) fx.push_back(protocol::FxEffect::from_layer_effect(e));
    for (const auto& s : layer.styles) fx.push_back(protocol::FxEffect::from_style(s));
    return fx;
}

bool drawn(const protocol::FxEffect& e) { return e.enabled() && !fx::is_marker_effect(e); }

bool any_drawn(const std::vector<protocol::FxEffect>& fx) { return std::any_of(fx.begin(), fx.end(), drawn); }

// An effect whose look depends on where the pixels lie on the canvas (an
// overlay's ramp or pattern): the whole canvas is drawn for it.
bool placed_on_canvas(const protocol::FxEffect& e) {
    // A disabled overlay does not force the whole canvas.
    return drawn(e) && (std::holds_alternative<protocol::fx::GradientOverlay>(e) ||
                        std::holds_alternative<protocol::fx::PatternOverlay>(e));
}

}  // namespace

bool draws_layer_effects(const protocol::Layer& layer) { return any_drawn(effect_list(layer)); }

// No value means that the whole canvas has to be drawn, either for an overlay or because
// effect_reach gave the largest number; zero is an ordinary reach.
std::optional<std::uint32_t> layer_effects_reach(const protocol::Layer& layer) {
    const auto list = effect_list(layer);
    if (std::any_of(list.begin(), list.end(), placed_on_canvas)) return std::nullopt;
    const std::uint32_t reach = fx::effect_reach(list);
    if (reach == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return reach;
}

// Returns nullopt when no effect draws or the buffer is too small for the canvas, but an empty
// result when every pixel is transparent.
std::optional<DrawnEffects> draw_layer_effects(const protocol::Layer& layer, std::span<const std::uint8_t> pixels,
                                               std::uint32_t width, std::uint32_t height,
                                               std::span<const protocol::Pattern> patterns) {
    const auto fx = effect_list(layer);
    if (!any_drawn(fx) || pixels.size() < std::size_t{width} * height * 4) return std::nullopt;
    // Starts inside out, so the first visible pixel sets all four sides. The right and bottom
    // edges are exclusive: a single pixel at (5, 7) gives 5 to 6 and 7 to 8.
    std::uint32_t x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            if (pixels[(std::size_t{y} * width + x) * 4 + 3] != 0)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    DrawnEffects out;
    if (x1 <= x0) return out;
    if (const auto m = layer_effects_reach(layer); m && std::uint64_t{*m} < std::uint64_t{width} + height) {
        // Compared before subtracting, as unsigned values would wrap below zero. On a canvas 100
        // wide, a box from 10 to 90 with a reach of 20 becomes 0 to 100.
        x0 = x0 > *m ? x0 - *m : 0, y0 = y0 > *m ? y0 - *m : 0;
        x1 = std::uint32_t(std::min<std::uint64_t>(width, std::uint64_t{x1} + *m));
        y1 = std::uint32_t(std::min<std::uint64_t>(height, std::uint64_t{y1} + *m));
    } else {
        x0 = 0, y0 = 0, x1 = width, y1 = height;
    }
    out.x = x0, out.y = y0, out.width = x1 - x0, out.height = y1 - y0;
    std::vector<std::uint8_t> window(std::size_t{out.width} * out.height * 4);
    for (std::uint32_t y = 0; y < out.height; ++y)
        std::memcpy(window.data() + std::size_t{y} * out.width * 4,
                    pixels.data() + (std::size_t{y0 + y} * width + x0) * 4, std::size_t{out.width} * 4);
    out.pixels = fx::apply_effects(window, out.width, out.height, fx, layer.fill_opacity, patterns);
    return out;
}

}  // namespace mesk::engine_api
