#include "mesk/engine_api/floating_effects.hpp"

#include <algorithm>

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

bool any_drawn(const std::vector<protocol::FxEffect>& fx) {
    return std::any_of(fx.begin(), fx.end(),
                       [](const protocol::FxEffect& e) { return e.enabled() && !fx::is_marker_effect(e); });
}

}  // namespace

bool draws_layer_effects(const protocol::Layer& layer) { return any_drawn(effect_list(layer)); }

std::optional<std::vector<std::uint8_t>> draw_layer_effects(const protocol::Layer& layer,
                                                            std::span<const std::uint8_t> pixels,
                                                            std::uint32_t width, std::uint32_t height,
                                                            std::span<const protocol::Pattern> patterns) {
    const auto fx = effect_list(layer);
    if (!any_drawn(fx) || pixels.size() < std::size_t{width} * height * 4) return std::nullopt;
    return fx::apply_effects(pixels, width, height, fx, layer.fill_opacity, patterns);
}

}  // namespace mesk::engine_api
