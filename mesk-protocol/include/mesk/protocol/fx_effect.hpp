#pragma once
// The render-side form of one layer effect, as the effect renderer consumes it:
// the fields of LayerEffect with blend modes as numbers (0..27, BlendMode order).

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "mesk/protocol/effect_kinds.hpp"
#include "mesk/protocol/layer_fwd.hpp"

namespace mesk::protocol {

namespace fx {
using DropShadow = effect_kinds::DropShadow<std::uint32_t>;
using InnerShadow = effect_kinds::InnerShadow<std::uint32_t>;
using OuterGlow = effect_kinds::OuterGlow<std::uint32_t>;
using InnerGlow = effect_kinds::InnerGlow<std::uint32_t>;
using BevelEmboss = effect_kinds::BevelEmboss<std::uint32_t>;
using Satin = effect_kinds::Satin<std::uint32_t>;
using ColorOverlay = effect_kinds::ColorOverlay<std::uint32_t>;
using GradientOverlay = effect_kinds::GradientOverlay<std::uint32_t>;
using PatternOverlay = effect_kinds::PatternOverlay<std::uint32_t>;
using Stroke = effect_kinds::Stroke<std::uint32_t>;
}  // namespace fx

struct FxEffect : std::variant<fx::DropShadow, fx::InnerShadow, fx::OuterGlow, fx::InnerGlow, fx::BevelEmboss,
                               fx::Satin, fx::ColorOverlay, fx::GradientOverlay, fx::PatternOverlay, fx::Stroke> {
    using variant::variant;
    using variant::operator=;

    EffectKind kind() const { return static_cast<EffectKind>(index()); }
    bool enabled() const {
        return std::visit([](const auto& e) { return e.enabled; }, static_cast<const variant&>(*this));
    }

    // Copies every field; blend texts are read by blend_mode_from_name.
    static FxEffect from_layer_effect(const LayerEffect& e);
    // Builds the render form of a style entry. Every kind has one.
    static FxEffect from_style(const LayerStyle& s);
    // Copies every field back; blend numbers become their effect names.
    LayerEffect to_layer_effect() const;

    bool operator==(const FxEffect& o) const {
        return static_cast<const variant&>(*this) == static_cast<const variant&>(o);
    }
};

// The render list of one layer: every `effects` entry first, then every
// `styles` entry, each in list order.
std::vector<FxEffect> build_fx_effects(std::span<const LayerEffect> effects, std::span<const LayerStyle> styles);

}  // namespace mesk::protocol
