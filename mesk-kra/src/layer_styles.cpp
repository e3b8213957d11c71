/*
 * Turns a layer's effects into the matching layer styles, one style per effect and in the same
 * order. The public function walks the list and passes each effect to a visitor that picks the
 * branch for its concrete type at compile time. Numbers and colours are copied as they are, while
 * enum values become fixed names and blend modes become editor labels. No state is kept between
 * effects.
 */
#include "mesk/kra/layer_styles.hpp"

#include "mesk/protocol/effect_blend.hpp"

#include <string_view>
#include <type_traits>

namespace mesk::kra::kra_import {

namespace {

namespace e = protocol::effect;
namespace s = protocol::style;
using protocol::BevelDirection;
using protocol::BevelStyle;
using protocol::BevelTechnique;
using protocol::StrokePosition;

// Blend modes as the style editor lists them, not as the file spells them.
std::string label(const std::string& blend) { return std::string(protocol::effect_blend_label(blend)); }

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new one here. The return after it catches a value outside the enumerators, which then reads as
// "InnerBevel". The views point at string literals and so never dangle.
std::string_view name_of(BevelStyle v) {
    switch (v) {
        case BevelStyle::InnerBevel: return "InnerBevel";
        case BevelStyle::OuterBevel: return "OuterBevel";
        case BevelStyle::Emboss: return "Emboss";
        case BevelStyle::PillowEmboss: return "PillowEmboss";
        case BevelStyle::StrokeEmboss: return "StrokeEmboss";
    }
    return "InnerBevel";
}
std::string_view name_of(BevelTechnique v) {
    switch (v) {
        case BevelTechnique::Smooth: return "Smooth";
        case BevelTechnique::ChiselHard: return "ChiselHard";
        case BevelTechnique::ChiselSoft: return "ChiselSoft";
    }
    return "Smooth";
}
// Two-way choice: whatever is not Down is named "Up".
std::string_view name_of(BevelDirection v) { return v == BevelDirection::Down ? "Down" : "Up"; }
std::string_view name_of(StrokePosition v) {
    switch (v) {
        case StrokePosition::Inside: return "Inside";
        case StrokePosition::Center: return "Center";
        case StrokePosition::Outside: return "Outside";
    }
    return "Inside";
}

// The lambda's return type is spelled out because std::visit needs one common type from every
// branch, and each branch builds a different style.
protocol::LayerStyle convert(const protocol::LayerEffect& effect) {
    return std::visit(
        [](const auto& x) -> protocol::LayerStyle {
            using T = std::decay_t<decltype(x)>;
            // The braced lists here and below fill fields by position, so their order must follow
            // the style's declaration. It differs between kinds: the shadows and glows end with
            // the blend label, while the gradient and pattern overlays take it right after the
            // opacity.
            if constexpr (std::is_same_v<T, e::DropShadow>) {
                return s::DropShadow{x.enabled, x.opacity, x.angle, x.distance, x.spread, x.size, x.color, label(x.blend_mode)};
            } else if constexpr (std::is_same_v<T, e::InnerShadow>) {
                return s::InnerShadow{x.enabled, x.opacity, x.angle, x.distance, x.choke, x.size, x.color, label(x.blend_mode)};
            } else if constexpr (std::is_same_v<T, e::OuterGlow>) {
                return s::OuterGlow{x.enabled, x.opacity, x.spread, x.size, x.color, label(x.blend_mode)};
            } else if constexpr (std::is_same_v<T, e::InnerGlow>) {
                return s::InnerGlow{x.enabled, x.opacity, x.choke, x.size, x.color, label(x.blend_mode)};
            } else if constexpr (std::is_same_v<T, e::BevelEmboss>) {
                // Filled by field name instead of by position, as the bevel has many fields and
                // three of them pass through name_of.
                s::BevelEmboss b;
                b.enabled = x.enabled;
                b.depth = x.depth;
                b.size = x.size;
                b.angle = x.angle;
                b.altitude = x.altitude;
                b.highlight_opacity = x.highlight_opacity;
                b.shadow_opacity = x.shadow_opacity;
                b.direction = name_of(x.direction);
                b.style = name_of(x.style);
                b.technique = name_of(x.technique);
                b.soften = x.soften;
                b.highlight_blend_mode = label(x.highlight_blend);
                b.highlight_color = x.highlight_color;
                b.shadow_blend_mode = label(x.shadow_blend);
                b.shadow_color = x.shadow_color;
                // A fixed value, not read from the effect: every converted bevel gets the "Linear"
                // contour.
                b.contour = "Linear";
                return b;
            } else if constexpr (std::is_same_v<T, e::Satin>) {
                return s::Satin{x.enabled, x.opacity, x.angle, x.distance, x.size, x.color, x.invert};
            } else if constexpr (std::is_same_v<T, e::ColorOverlay>) {
                return s::ColorOverlay{x.enabled, x.opacity, x.color, label(x.blend_mode)};
            } else if constexpr (std::is_same_v<T, e::GradientOverlay>) {
                // Of the gradient itself, only its type is handed over here.
                return s::GradientOverlay{x.enabled, x.opacity, label(x.blend_mode), x.angle, x.scale,
                                          x.gradient.gradient_type};
            } else if constexpr (std::is_same_v<T, e::PatternOverlay>) {
                // A style names its pattern by id, as the effect does.
                return s::PatternOverlay{x.enabled, x.opacity, label(x.blend_mode), x.scale, x.pattern_id};
            } else {
                // The last branch takes whatever type no test above matched, so a new effect kind
                // needs its own branch before this one.
                s::Stroke st;
                st.enabled = x.enabled;
                st.size = x.size;
                st.position = name_of(x.position);
                st.opacity = x.opacity;
                st.color = x.color;
                st.blend_mode = label(x.blend_mode);
                return st;
            }
        },
        static_cast<const protocol::LayerEffect::variant&>(effect));
}

}  // namespace

// Disabled effects are converted too and keep their enabled flag, so index k of the result belongs
// to index k of the input. An empty list gives an empty list.
std::vector<protocol::LayerStyle> styles_from_effects(const std::vector<protocol::LayerEffect>& effects) {
    std::vector<protocol::LayerStyle> out;
    out.reserve(effects.size());
    for (const auto& fx : effects) out.push_back(convert(fx));
    return out;
}

}  // namespace mesk::kra::kra_import
