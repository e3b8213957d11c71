/*
 * Converts layer effects and the simpler layer styles into one form, whose blend modes are numbers
 * instead of names, and converts that form back into layer effects. A visit picks the conversion
 * for the kind held: effects are copied field by field, while styles are mapped one kind at a
 * time, with fixed values or defaults for what they don't supply. Building the list for a layer
 * runs both conversions and joins the results.
 */
#include "mesk/protocol/fx_effect.hpp"

#include <string>

#include "mesk/protocol/effect_blend.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"

namespace mesk::protocol {

namespace {

// The two overloads pick the direction from the argument type, so the same copying code serves
// both ways. An unknown name becomes mode 0, so a round trip returns the name of mode 0 and not
// the original text.
std::uint32_t blend_of(const std::string& text) { return blend_mode_from_name(text); }
std::string blend_of(std::uint32_t mode) { return std::string(effect_blend_name(mode)); }

// Field-by-field copies between the two forms; only the blend fields change type.
template <class To, class From>
auto rebind(const effect_kinds::DropShadow<From>& e) {
    // The values are matched to fields by position. The order must follow the declaration, since
    // two swapped floats, such as distance and size, would still compile.
    return effect_kinds::DropShadow<To>{e.enabled, blend_of(e.blend_mode), e.color, e.opacity, e.angle,
                                        e.distance, e.spread, e.size, e.noise, e.contour};
}
template <class To, class From>
auto rebind(const effect_kinds::InnerShadow<From>& e) {
    // Same layout as the drop shadow, with choke in the place of spread.
    return effect_kinds::InnerShadow<To>{e.enabled, blend_of(e.blend_mode), e.color, e.opacity, e.angle,
                                         e.distance, e.choke, e.size, e.noise, e.contour};
}
template <class To, class From>
auto rebind(const effect_kinds::OuterGlow<From>& e) {
    return effect_kinds::OuterGlow<To>{e.enabled, blend_of(e.blend_mode), e.color, e.opacity,
                                       e.spread,  e.size, e.noise, e.contour};
}
template <class To, class From>
auto rebind(const effect_kinds::InnerGlow<From>& e) {
    return effect_kinds::InnerGlow<To>{e.enabled, blend_of(e.blend_mode), e.color, e.opacity, e.choke,
                                       e.size, e.noise, e.contour, e.source};
}
template <class To, class From>
auto rebind(const effect_kinds::BevelEmboss<From>& e) {
    // This kind has two blend modes, one for the highlight and one for the shadow, and both need
    // converting.
    return effect_kinds::BevelEmboss<To>{e.enabled,
                                         e.style,
                                         e.technique,
                                         e.depth,
                                         e.direction,
                                         e.size,
                                         e.soften,
                                         e.angle,
                                         e.altitude,
                                         blend_of(e.highlight_blend),
                                         e.highlight_color,
                                         e.highlight_opacity,
                                         blend_of(e.shadow_blend),
                                         e.shadow_color,
                                         e.shadow_opacity,
                                         e.contour};
}
template <class To, class From>
auto rebind(const effect_kinds::Satin<From>& e) {
    return effect_kinds::Satin<To>{e.enabled, blend_of(e.blend_mode), e.color, e.opacity, e.angle,
                                   e.distance, e.size, e.invert, e.contour};
}
template <class To, class From>
auto rebind(const effect_kinds::ColorOverlay<From>& e) {
    return effect_kinds::ColorOverlay<To>{e.enabled, blend_of(e.blend_mode), e.color, e.opacity};
}
template <class To, class From>
auto rebind(const effect_kinds::GradientOverlay<From>& e) {
    return effect_kinds::GradientOverlay<To>{
        e.enabled, blend_of(e.blend_mode), e.opacity, e.angle, e.scale, e.gradient, e.reverse, e.align, e.dither};
}
template <class To, class From>
auto rebind(const effect_kinds::PatternOverlay<From>& e) {
    return effect_kinds::PatternOverlay<To>{e.enabled,    blend_of(e.blend_mode), e.opacity, e.scale,
                                            e.pattern_id, e.pattern_name,         e.phase_x, e.phase_y};
}
template <class To, class From>
auto rebind(const effect_kinds::Stroke<From>& e) {
    // The blend mode comes fourth here, after position and fill type, and not straight after the
    // enabled flag as in most other kinds.
    return effect_kinds::Stroke<To>{e.enabled, e.position, e.fill_type, blend_of(e.blend_mode),
                                    e.opacity, e.size,     e.color,     e.angle,
                                    e.scale,   e.gradient, e.reverse,   e.align,
                                    e.dither};
}

// The match is exact and case-sensitive; other text, including an empty string, falls back to
// InnerBevel.
BevelStyle bevel_style_from(const std::string& s) {
    if (s == "OuterBevel") return BevelStyle::OuterBevel;
    if (s == "Emboss") return BevelStyle::Emboss;
    if (s == "PillowEmboss") return BevelStyle::PillowEmboss;
    if (s == "StrokeEmboss") return BevelStyle::StrokeEmboss;
    return BevelStyle::InnerBevel;
}

// Unrecognised text falls back to Smooth.
BevelTechnique bevel_technique_from(const std::string& s) {
    if (s == "ChiselHard") return BevelTechnique::ChiselHard;
    if (s == "ChiselSoft") return BevelTechnique::ChiselSoft;
    return BevelTechnique::Smooth;
}

// Unrecognised text falls back to Outside.
StrokePosition stroke_position_from(const std::string& s) {
    if (s == "Inside") return StrokePosition::Inside;
    if (s == "Center") return StrokePosition::Center;
    return StrokePosition::Outside;
}

// Must stay equal to the number that the blend table gives this mode, because it is stored without
// a lookup by name.
constexpr std::uint32_t kMultiply = 3;

}  // namespace

// The lambda names its return type because each alternative yields a different type, and
// std::visit needs the same one from all of them.
FxEffect FxEffect::from_layer_effect(const LayerEffect& e) {
    return std::visit([](const auto& k) -> FxEffect { return rebind<std::uint32_t>(k); },
                      static_cast<const LayerEffect::variant&>(e));
}

LayerEffect FxEffect::to_layer_effect() const {
    return std::visit([](const auto& k) -> LayerEffect { return rebind<std::string>(k); },
                      static_cast<const variant&>(*this));
}

FxEffect FxEffect::from_style(const LayerStyle& s) {
    // One overload for each style kind; std::visit doesn't compile if a kind has none that accepts
    // it.
    struct Convert {
        FxEffect operator()(const style::DropShadow& st) const {
            // Noise is set to 0 and the contour left empty, as nothing in the style is read for
            // them.
            return fx::DropShadow{st.enabled, blend_of(st.blend_mode), st.color, st.opacity, st.angle,
                                  st.distance, st.spread, st.size, 0.0f, std::nullopt};
        }
        FxEffect operator()(const style::InnerShadow& st) const {
            // The style's spread value fills the choke field.
            return fx::InnerShadow{st.enabled, blend_of(st.blend_mode), st.color, st.opacity, st.angle,
                                   st.distance, st.spread, st.size, 0.0f, std::nullopt};
        }
        FxEffect operator()(const style::OuterGlow& st) const {
            return fx::OuterGlow{st.enabled, blend_of(st.blend_mode), st.color, st.opacity,
                                 st.spread,  st.size, 0.0f, std::nullopt};
        }
        FxEffect operator()(const style::InnerGlow& st) const {
            // Spread again becomes choke, and the final 0 is the glow's source.
            return fx::InnerGlow{st.enabled, blend_of(st.blend_mode), st.color, st.opacity, st.spread,
                                 st.size, 0.0f, std::nullopt, 0};
        }
        FxEffect operator()(const style::BevelEmboss& st) const {
            // Style, technique, direction and contour arrive as text. A direction other than
            // exactly "Down" counts as Up, and a contour name that isn't known leaves the contour
            // empty.
            return fx::BevelEmboss{st.enabled,
                                   bevel_style_from(st.style),
                                   bevel_technique_from(st.technique),
                                   st.depth,
                                   st.direction == "Down" ? BevelDirection::Down : BevelDirection::Up,
                                   st.size,
                                   st.soften,
                                   st.angle,
                                   st.altitude,
                                   blend_of(st.highlight_blend_mode),
                                   st.highlight_color,
                                   st.highlight_opacity,
                                   blend_of(st.shadow_blend_mode),
                                   st.shadow_color,
                                   st.shadow_opacity,
                                   contour_from_name(st.contour)};
        }
        FxEffect operator()(const style::Satin& st) const {
            // The style form has no blend field: satin always multiplies.
            return fx::Satin{st.enabled, kMultiply, st.color, st.opacity, st.angle,
                             st.distance, st.size, st.invert, std::nullopt};
        }
        FxEffect operator()(const style::ColorOverlay& st) const {
            return fx::ColorOverlay{st.enabled, blend_of(st.blend_mode), st.color, st.opacity};
        }
        FxEffect operator()(const style::GradientOverlay& st) const {
            // Angle and scale are written both into the gradient and into the overlay itself.
            // Fields not set here, and the overlay's reverse, align and dither, keep their
            // defaults.
            GradientDef g;
            g.midpoint = 0.5f;
            g.angle = st.angle;
            g.scale = st.scale;
            g.gradient_type = 0;
            return fx::GradientOverlay{st.enabled, blend_of(st.blend_mode), st.opacity, st.angle, st.scale,
                                       std::move(g)};
        }
        FxEffect operator()(const style::PatternOverlay& st) const {
            return fx::PatternOverlay{st.enabled, blend_of(st.blend_mode), st.opacity, st.scale, st.pattern_name};
        }
        FxEffect operator()(const style::Stroke& st) const {
            // A style stroke is converted as a plain colour fill, so the fields after the colour,
            // such as the gradient and its angle and scale, keep their defaults.
            return fx::Stroke{st.enabled, stroke_position_from(st.position), StrokeFillType::Color,
                              blend_of(st.blend_mode), st.opacity, st.size, st.color};
        }
    };
    return std::visit(Convert{}, static_cast<const LayerStyle::variant&>(s));
}

// Effects come first, then styles, each in their given order. Nothing is merged or dropped, and
// disabled entries are kept with their flag: two effects and three styles give five entries.
std::vector<FxEffect> build_fx_effects(std::span<const LayerEffect> effects, std::span<const LayerStyle> styles) {
    std::vector<FxEffect> out;
    out.reserve(effects.size() + styles.size());
    for (const LayerEffect& e : effects) out.push_back(FxEffect::from_layer_effect(e));
    for (const LayerStyle& s : styles) out.push_back(FxEffect::from_style(s));
    return out;
}

}  // namespace mesk::protocol
