#include "panels/layer_styles/style_edits.hpp"

#include <algorithm>
#include <string>
#include <type_traits>

namespace mesk::ordra_gui::layer_styles {

namespace st = protocol::style;

namespace {

using Variant = protocol::LayerStyle::variant;

template <class T>
concept HasBlendMode = requires(T t) { t.blend_mode; };
template <class T>
concept HasColor = requires(T t) { t.color; };

// The number fields each kind accepts, by name.
template <class T>
float* number_field(T& e, std::string_view f) {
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
    return nullptr;
}

}  // namespace

void set_number(protocol::LayerStyle& entry, std::string_view field, float value) {
    if (auto* b = std::get_if<st::BevelEmboss>(&entry); b && field == "opacity") {
        b->highlight_opacity = value;
        b->shadow_opacity = value;
        return;
    }
    std::visit(
        [&](auto& e) {
            if (float* f = number_field(e, field)) *f = value;
        },
        static_cast<Variant&>(entry));
}

void set_blend_mode(protocol::LayerStyle& entry, std::string_view mode) {
    std::visit(
        [&](auto& e) {
            using T = std::decay_t<decltype(e)>;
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
            if constexpr (std::is_same_v<T, st::BevelEmboss>)
                (bevel_shadow ? e.shadow_color : e.highlight_color) = color;
            else if constexpr (HasColor<T>)
                e.color = color;
        },
        static_cast<Variant&>(entry));
}

void set_bevel_text(protocol::LayerStyle& entry, std::string_view field, std::string_view value) {
    auto* b = std::get_if<st::BevelEmboss>(&entry);
    if (!b) return;
    std::string* target = field == "style"             ? &b->style
                          : field == "technique"       ? &b->technique
                          : field == "direction"       ? &b->direction
                          : field == "contour"         ? &b->contour
                          : field == "highlight_blend" ? &b->highlight_blend_mode
                          : field == "shadow_blend"    ? &b->shadow_blend_mode
                                                       : nullptr;
    if (target) *target = std::string(value);
}

std::array<float, 3> color_to_hsl(const std::array<std::uint8_t, 4>& color) {
    const float r = color[0] / 255.0f;
    const float g = color[1] / 255.0f;
    const float b = color[2] / 255.0f;
    const float mx = std::max({r, g, b});
    const float mn = std::min({r, g, b});
    const float l = (mx + mn) / 2.0f;
    if (mx == mn) return {0.0f, 0.0f, l};
    const float d = mx - mn;
    const float s = l > 0.5f ? d / (2.0f - mx - mn) : d / (mx + mn);
    float h = 0.0f;
    if (mx == r)
        h = ((g - b) / d + (g < b ? 6.0f : 0.0f)) / 6.0f * 360.0f;
    else if (mx == g)
        h = ((b - r) / d + 2.0f) / 6.0f * 360.0f;
    else
        h = ((r - g) / d + 4.0f) / 6.0f * 360.0f;
    return {h, s, l};
}

}  // namespace mesk::ordra_gui::layer_styles
