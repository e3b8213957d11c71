#pragma once
// One entry of a layer's `effects` list: the typed stored form of a layer
// effect (enumerations typed, blend modes as lower-case texts).

#include <string>
#include <variant>

#include "mesk/protocol/effect_kinds.hpp"

namespace mesk::protocol {

namespace effect {
using DropShadow = effect_kinds::DropShadow<std::string>;
using InnerShadow = effect_kinds::InnerShadow<std::string>;
using OuterGlow = effect_kinds::OuterGlow<std::string>;
using InnerGlow = effect_kinds::InnerGlow<std::string>;
using BevelEmboss = effect_kinds::BevelEmboss<std::string>;
using Satin = effect_kinds::Satin<std::string>;
using ColorOverlay = effect_kinds::ColorOverlay<std::string>;
using GradientOverlay = effect_kinds::GradientOverlay<std::string>;
using PatternOverlay = effect_kinds::PatternOverlay<std::string>;
using Stroke = effect_kinds::Stroke<std::string>;
}  // namespace effect

struct LayerEffect
    : std::variant<effect::DropShadow, effect::InnerShadow, effect::OuterGlow, effect::InnerGlow,
                   effect::BevelEmboss, effect::Satin, effect::ColorOverlay, effect::GradientOverlay,
                   effect::PatternOverlay, effect::Stroke> {
    using variant::variant;
    using variant::operator=;
    LayerEffect() = default;
    // Copying, moving, comparing and freeing walk every alternative; they are
    // compiled once, in the library, rather than in every file that keeps one.
    LayerEffect(const LayerEffect&);
    LayerEffect(LayerEffect&&) noexcept;
    LayerEffect& operator=(const LayerEffect&);
    LayerEffect& operator=(LayerEffect&&) noexcept;
    ~LayerEffect();

    EffectKind kind() const { return static_cast<EffectKind>(index()); }
    bool enabled() const {
        return std::visit([](const auto& e) { return e.enabled; }, static_cast<const variant&>(*this));
    }

    bool operator==(const LayerEffect& o) const;
};

}  // namespace mesk::protocol
