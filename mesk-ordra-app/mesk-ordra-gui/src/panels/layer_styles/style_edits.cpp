/*
 * Edits one layer style by field name and carries such edits over to the stored layer effect. The
 * setters visit the style variant and write only fields the current kind has, so a name that does
 * not fit the kind leaves the entry as it was. For the stored effect, the edited style is
 * converted to effect form, and a merge overload per kind copies just those fields whose style
 * value differs before and after the edit. Everything else in the stored effect stays, including
 * details the style form cannot express. The colour conversion at the end stands apart from this
 * path.
 */
#include "panels/layer_styles/style_edits.hpp"

#include <mesk/protocol/fx_effect.hpp>

#include <algorithm>
#include <string>
#include <type_traits>

namespace mesk::ordra_gui::layer_styles {

namespace st = protocol::style;
namespace ef = protocol::effect;

namespace {

using Variant = protocol::LayerStyle::variant;

// These two concepts let one generic visitor compile for every kind: where a kind lacks the
// member, the assignment is dropped at compile time and the call does nothing.
template <class T>
concept HasBlendMode = requires(T t) { t.blend_mode; };
template <class T>
concept HasColor = requires(T t) { t.color; };

// The number fields each kind accepts, by name.
template <class T>
float* number_field(T& e, std::string_view f) {
    // The branches are chosen at compile time, so each instantiation names only members its own
    // type has. A number field added to a style must be listed here as well, or set_number will
    // ignore it.
    if constexpr (std::is_same_v<T, st::DropShadow> || std::is_same_v<T, st::InnerShadow>) {
        if (f == "opacity") return &e.opacity;
        if (f == "angle") return &e.angle;
        if (f == "distance") return &e.distance;
        if (f == "spread") return &e.spread;
        if (f == "size") return &e.size;
    } else if constexpr (std::is_same_v<T, st::OuterGlow> || std::is_same_v<T, st::InnerGlow>) {
        if (f == "opacity") return &e.opacity;
        if (f == "spread") return &e.spread;
        if (f == "size") return &e.size;
    } else if constexpr (std::is_same_v<T, st::BevelEmboss>) {
        // Bevel has no single opacity; set_number handles that name before it gets here.
        if (f == "depth") return &e.depth;
        if (f == "size") return &e.size;
        if (f == "angle") return &e.angle;
        if (f == "altitude") return &e.altitude;
        if (f == "soften") return &e.soften;
        if (f == "highlight_opacity") return &e.highlight_opacity;
        if (f == "shadow_opacity") return &e.shadow_opacity;
    } else if constexpr (std::is_same_v<T, st::Satin>) {
        if (f == "opacity") return &e.opacity;
        if (f == "angle") return &e.angle;
        if (f == "distance") return &e.distance;
        if (f == "size") return &e.size;
    } else if constexpr (std::is_same_v<T, st::ColorOverlay>) {
        if (f == "opacity") return &e.opacity;
    } else if constexpr (std::is_same_v<T, st::GradientOverlay>) {
        if (f == "opacity") return &e.opacity;
        if (f == "angle") return &e.angle;
        if (f == "scale") return &e.scale;
    } else if constexpr (std::is_same_v<T, st::PatternOverlay>) {
        if (f == "opacity") return &e.opacity;
        if (f == "scale") return &e.scale;
    } else if constexpr (std::is_same_v<T, st::Stroke>) {
        if (f == "opacity") return &e.opacity;
        if (f == "size") return &e.size;
    }
    // Reached for a name the kind does not accept, such as "scale" on a stroke; the caller takes
    // null as nothing to write.
    return nullptr;
}

}  // namespace

void set_number(protocol::LayerStyle& entry, std::string_view field, float value) {
    // A bevel holds two opacities, so the plain name "opacity" sets both: 0.4 makes highlight and
    // shadow 0.4 each. The separate names still reach them one at a time through number_field.
    if (auto* b = std::get_if<st::BevelEmboss>(&entry); b && field == "opacity") {
        b->highlight_opacity = value;
        b->shadow_opacity = value;
        return;
    }
    std::visit(
        [&](auto& e) {
            // The value is stored as given, without clamping, so any range limit has to be applied
            // by the caller.
            if (float* f = number_field(e, field)) *f = value;
        },
        static_cast<Variant&>(entry));
}

void set_blend_mode(protocol::LayerStyle& entry, std::string_view mode) {
    std::visit(
        [&](auto& e) {
            using T = std::decay_t<decltype(e)>;
            // For a bevel this sets the highlight mode only, unlike "opacity", which sets both
            // sides. The shadow mode is reached through set_bevel_text with "shadow_blend".
            if constexpr (std::is_same_v<T, st::BevelEmboss>)
                e.highlight_blend_mode = std::string(mode);
            else if constexpr (HasBlendMode<T>)
                e.blend_mode = std::string(mode);
        },
        static_cast<Variant&>(entry));
}

void set_color(protocol::LayerStyle& entry, const std::array<std::uint8_t, 4>& color, bool bevel_shadow) {
    std::visit(
        [&](auto& e) {
            using T = std::decay_t<decltype(e)>;
            // The bevel_shadow flag picks between the two bevel colours and has no effect on any
            // other kind.
            if constexpr (std::is_same_v<T, st::BevelEmboss>)
                (bevel_shadow ? e.shadow_color : e.highlight_color) = color;
            else if constexpr (HasColor<T>)
                e.color = color;
        },
        static_cast<Variant&>(entry));
}

// Writes the value verbatim, so style and technique need the stored text, not the label. Storing
// "Chisel Hard" instead of "ChiselHard" would match no option in bevel_technique_label and show as
// "Smooth".
void set_bevel_text(protocol::LayerStyle& entry, std::string_view field, std::string_view value) {
    auto* b = std::get_if<st::BevelEmboss>(&entry);
    if (!b) return;
    // The blend names here are shorter than the members they select, and an unknown name leaves
    // the bevel unchanged.
    std::string* target = field == "style"             ? &b->style
                          : field == "technique"       ? &b->technique
                          : field == "direction"       ? &b->direction
                          : field == "contour"         ? &b->contour
                          : field == "highlight_blend" ? &b->highlight_blend_mode
                          : field == "shadow_blend"    ? &b->shadow_blend_mode
                                                       : nullptr;
    if (target) *target = std::string(value);
}

namespace {

// One stored effect `to`, its listed form before and after an edit, and
// `from`, the effect the edited form converts to.
template <class S, class E>
struct Changes {
    // These are references, so a Changes object must not outlive the effects and styles it was
    // built from; the merges use it within a single expression. It also lets the const take write
    // through `to`.
    E& to;
    const E& from;
    const S& before;
    const S& after;

    // The effect field `e` follows when the style field `s` was changed.
    template <class SF, class EF>
    const Changes& take(SF S::* s, EF E::* e) const {
        // The test compares the two style values, never the effect values. If opacity goes from
        // 0.75 to 0.5 and the angle is untouched, only opacity is copied, even when the converted
        // angle differs from the stored one. Because comparison stays on the style side and
        // copying on the effect side, the two fields may have different types.
        if (!(before.*s == after.*s)) to.*e = from.*e;
        return *this;
    }
};

template <class S, class E>
Changes<S, E> changes(E& to, const protocol::LayerEffect& from, const protocol::LayerStyle& before,
                      const protocol::LayerStyle& after) {
    // std::get throws when a variant holds another alternative, so all three must be of the kind
    // being merged. S has to be named by the caller, while E is deduced from `to`.
    return {to, std::get<E>(from), std::get<S>(before), std::get<S>(after)};
}

using Before = const protocol::LayerStyle&;
using After = const protocol::LayerStyle&;
using From = const protocol::LayerEffect&;

// std::visit in apply_style_changes picks among these overloads by the stored effect's type, so
// each effect kind needs one. A style field left out of its chain would never reach the stored
// effect.
void merge(ef::DropShadow& to, From from, Before b, After a) {
    using S = st::DropShadow;
    using E = ef::DropShadow;
    changes<S>(to, from, b, a)
        .take(&S::enabled, &E::enabled)
        .take(&S::opacity, &E::opacity)
        .take(&S::angle, &E::angle)
        .take(&S::distance, &E::distance)
        .take(&S::spread, &E::spread)
        .take(&S::size, &E::size)
        .take(&S::color, &E::color)
        .take(&S::blend_mode, &E::blend_mode);
}

// The style calls this field spread for both shadows, but the inner shadow effect keeps it as
// choke.
void merge(ef::InnerShadow& to, From from, Before b, After a) {
    using S = st::InnerShadow;
    using E = ef::InnerShadow;
    changes<S>(to, from, b, a)
        .take(&S::enabled, &E::enabled)
        .take(&S::opacity, &E::opacity)
        .take(&S::angle, &E::angle)
        .take(&S::distance, &E::distance)
        .take(&S::spread, &E::choke)
        .take(&S::size, &E::size)
        .take(&S::color, &E::color)
        .take(&S::blend_mode, &E::blend_mode);
}

void merge(ef::OuterGlow& to, From from, Before b, After a) {
    using S = st::OuterGlow;
    using E = ef::OuterGlow;
    changes<S>(to, from, b, a)
        .take(&S::enabled, &E::enabled)
        .take(&S::opacity, &E::opacity)
        .take(&S::spread, &E::spread)
        .take(&S::size, &E::size)
        .take(&S::color, &E::color)
        .take(&S::blend_mode, &E::blend_mode);
}

// As with the inner shadow, spread maps to choke here, while the outer glow keeps the name spread.
void merge(ef::InnerGlow& to, From from, Before b, After a) {
    using S = st::InnerGlow;
    using E = ef::InnerGlow;
    changes<S>(to, from, b, a)
        .take(&S::enabled, &E::enabled)
        .take(&S::opacity, &E::opacity)
        .take(&S::spread, &E::choke)
        .take(&S::size, &E::size)
        .take(&S::color, &E::color)
        .take(&S::blend_mode, &E::blend_mode);
}

// Direction, style and technique are compared as the style's texts, but what is copied is the
// converted effect value.
void merge(ef::BevelEmboss& to, From from, Before b, After a) {
    using S = st::BevelEmboss;
    using E = ef::BevelEmboss;
    changes<S>(to, from, b, a)
        .take(&S::enabled, &E::enabled)
        .take(&S::depth, &E::depth)
        .take(&S::size, &E::size)
        .take(&S::angle, &E::angle)
        .take(&S::altitude, &E::altitude)
        .take(&S::highlight_opacity, &E::highlight_opacity)
        .take(&S::shadow_opacity, &E::shadow_opacity)
        .take(&S::direction, &E::direction)
        .take(&S::style, &E::style)
        .take(&S::technique, &E::technique)
        .take(&S::soften, &E::soften)
        .take(&S::highlight_blend_mode, &E::highlight_blend)
        .take(&S::highlight_color, &E::highlight_color)
        .take(&S::shadow_blend_mode, &E::shadow_blend)
        .take(&S::shadow_color, &E::shadow_color)
        .take(&S::contour, &E::contour);
}

void merge(ef::Satin& to, From from, Before b, After a) {
    using S = st::Satin;
    using E = ef::Satin;
    changes<S>(to, from, b, a)
        .take(&S::enabled, &E::enabled)
        .take(&S::opacity, &E::opacity)
        .take(&S::angle, &E::angle)
        .take(&S::distance, &E::distance)
        .take(&S::size, &E::size)
        .take(&S::color, &E::color)
        .take(&S::invert, &E::invert);
}

void merge(ef::ColorOverlay& to, From from, Before b, After a) {
    using S = st::ColorOverlay;
    using E = ef::ColorOverlay;
    changes<S>(to, from, b, a)
        .take(&S::enabled, &E::enabled)
        .take(&S::opacity, &E::opacity)
        .take(&S::color, &E::color)
        .take(&S::blend_mode, &E::blend_mode);
}

void merge(ef::GradientOverlay& to, From from, Before b, After a) {
    using S = st::GradientOverlay;
    using E = ef::GradientOverlay;
    changes<S>(to, from, b, a)
        .take(&S::enabled, &E::enabled)
        .take(&S::opacity, &E::opacity)
        .take(&S::blend_mode, &E::blend_mode)
        .take(&S::angle, &E::angle)
        .take(&S::scale, &E::scale);
    // The style's converted form has no gradient of its own: only the shape
    // code is taken, the stops stay.
    const auto& before = std::get<S>(b);
    // The shape code is read from the edited style itself, not from the converted effect, and only
    // that one member of the stored gradient is written.
    const auto& after = std::get<S>(a);
    if (before.gradient_type != after.gradient_type) to.gradient.gradient_type = after.gradient_type;
}

void merge(ef::PatternOverlay& to, From from, Before b, After a) {
    using S = st::PatternOverlay;
    using E = ef::PatternOverlay;
    changes<S>(to, from, b, a)
        .take(&S::enabled, &E::enabled)
        .take(&S::opacity, &E::opacity)
        .take(&S::blend_mode, &E::blend_mode)
        .take(&S::scale, &E::scale)
        .take(&S::pattern_name, &E::pattern_id);  // a style names its pattern by id
}

void merge(ef::Stroke& to, From from, Before b, After a) {
    using S = st::Stroke;
    using E = ef::Stroke;
    // Position is text in the style, such as "Outside"; a change of that text brings over the
    // converted setting.
    changes<S>(to, from, b, a)
        .take(&S::enabled, &E::enabled)
        .take(&S::size, &E::size)
        .take(&S::position, &E::position)
        .take(&S::opacity, &E::opacity)
        .take(&S::color, &E::color)
        .take(&S::blend_mode, &E::blend_mode);
}

}  // namespace

void apply_style_changes(protocol::LayerEffect& effect, const protocol::LayerStyle& before,
                         const protocol::LayerStyle& after) {
    // The merges read all the variants as one kind, so a mismatch returns with the effect
    // untouched. Comparing an effect index with a style index works only while both variants list
    // their alternatives in the same order.
    if (effect.index() != before.index() || before.index() != after.index()) return;
    // The edited style in the effect's form: blend modes as the files name
    // them, bevel and stroke settings typed, a contour name as its curve.
    const protocol::LayerEffect from = protocol::FxEffect::from_style(after).to_layer_effect();
    // The converted effect is not assigned as a whole, since that would overwrite stored details
    // the style never held, such as gradient stops.
    std::visit([&](auto& to) { merge(to, from, before, after); }, static_cast<protocol::LayerEffect::variant&>(effect));
}

// Returns hue in degrees and saturation and lightness from 0 to 1; alpha is ignored. The default
// glow colour 255, 255, 190 has maximum 1 and minimum about 0.745, which gives hue 60, saturation
// 1 and lightness about 0.87.
std::array<float, 3> color_to_hsl(const std::array<std::uint8_t, 4>& color) {
    const float r = color[0] / 255.0f;
    const float g = color[1] / 255.0f;
    const float b = color[2] / 255.0f;
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    const float l = (mx + mn) / 2.0f;
    // Greys leave here with hue and saturation 0, because the spread between the channels is 0 and
    // the hue formulas divide by it. This also keeps black and white from dividing by zero in the
    // saturation.
    if (mx == mn) return {0.0f, 0.0f, l};
    const float d = mx - mn;
    const float s = l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
    float h = 0.0f;
    // Exact comparison works since the maximum is one of the three values, and red wins a tie.
    // Adding 6 when green is below blue keeps the hue from going negative: 255, 0, 128 gives about
    // 5.5 sixths of the circle, or 330 degrees. The offsets 2 and 4 below put pure green at 120
    // and pure blue at 240.
    if (mx == r)
        h = ((g - b) / d + (g < b ? 6.0f : 0.0f)) / 6.0f * 360.0f;
    else if (mx == g)
        h = ((b - r) / d + 2.0f) / 6.0f * 360.0f;
    else
        h = ((r - g) / d + 4.0f) / 6.0f * 360.0f;
    return {h, s, l};
}

}  // namespace mesk::ordra_gui::layer_styles
