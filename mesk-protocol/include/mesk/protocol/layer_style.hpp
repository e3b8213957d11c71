#pragma once
// One entry of a layer's `styles` list: the text-valued form the editor's own
// style editing works on (blend modes, bevel settings, stroke position and the
// contour held as names).

#include <cstdint>
#include <string>
#include <variant>

#include "mesk/protocol/color.hpp"
#include "mesk/protocol/effect_kinds.hpp"

namespace mesk::protocol {

namespace style {

struct DropShadow {
    bool enabled = false;
    float opacity = 0.0f;
    float angle = 0.0f;
    float distance = 0.0f;
    float spread = 0.0f;
    float size = 0.0f;
    Color color{};
    std::string blend_mode{};
    bool operator==(const DropShadow&) const = default;
};

struct InnerShadow {
    bool enabled = false;
    float opacity = 0.0f;
    float angle = 0.0f;
    float distance = 0.0f;
    float spread = 0.0f;  // the choke
    float size = 0.0f;
    Color color{};
    std::string blend_mode{};
    bool operator==(const InnerShadow&) const = default;
};

struct OuterGlow {
    bool enabled = false;
    float opacity = 0.0f;
    float spread = 0.0f;
    float size = 0.0f;
    Color color{};
    std::string blend_mode{};
    bool operator==(const OuterGlow&) const = default;
};

struct InnerGlow {
    bool enabled = false;
    float opacity = 0.0f;
    float spread = 0.0f;  // the choke
    float size = 0.0f;
    Color color{};
    std::string blend_mode{};
    bool operator==(const InnerGlow&) const = default;
};

struct BevelEmboss {
    bool enabled = false;
    float depth = 0.0f;
    float size = 0.0f;
    float angle = 0.0f;
    float altitude = 0.0f;
    float highlight_opacity = 0.0f;
    float shadow_opacity = 0.0f;
    std::string direction{};  // "Up", "Down"
    std::string style{};      // "InnerBevel", "OuterBevel", "Emboss", "PillowEmboss", "StrokeEmboss"
    std::string technique{};  // "Smooth", "ChiselHard", "ChiselSoft"
    float soften = 0.0f;
    std::string highlight_blend_mode{};
    Color highlight_color{};
    std::string shadow_blend_mode{};
    Color shadow_color{};
    std::string contour{};  // a contour name
    bool operator==(const BevelEmboss&) const = default;
};

struct Satin {
    bool enabled = false;
    float opacity = 0.0f;
    float angle = 0.0f;
    float distance = 0.0f;
    float size = 0.0f;
    Color color{};
    bool invert = false;
    bool operator==(const Satin&) const = default;
};

struct ColorOverlay {
    bool enabled = false;
    float opacity = 0.0f;
    Color color{};
    std::string blend_mode{};
    bool operator==(const ColorOverlay&) const = default;
};

struct GradientOverlay {
    bool enabled = false;
    float opacity = 0.0f;
    std::string blend_mode{};
    float angle = 0.0f;
    float scale = 0.0f;
    std::uint32_t gradient_type = 0;
    bool operator==(const GradientOverlay&) const = default;
};

struct PatternOverlay {
    bool enabled = false;
    float opacity = 0.0f;
    std::string blend_mode{};
    float scale = 0.0f;
    std::string pattern_name{};
    bool operator==(const PatternOverlay&) const = default;
};

struct Stroke {
    bool enabled = false;
    float size = 0.0f;
    std::string position{};  // "Inside", "Center", "Outside"
    float opacity = 0.0f;
    Color color{};
    std::string blend_mode{};
    bool operator==(const Stroke&) const = default;
};

}  // namespace style

struct LayerStyle
    : std::variant<style::DropShadow, style::InnerShadow, style::OuterGlow, style::InnerGlow, style::BevelEmboss,
                   style::Satin, style::ColorOverlay, style::GradientOverlay, style::PatternOverlay, style::Stroke> {
    using variant::variant;
    using variant::operator=;
    LayerStyle() = default;
    // Copying, moving, comparing and freeing walk every alternative; they are
    // compiled once, in the library, rather than in every file that keeps one.
    LayerStyle(const LayerStyle&);
    LayerStyle(LayerStyle&&) noexcept;
    LayerStyle& operator=(const LayerStyle&);
    LayerStyle& operator=(LayerStyle&&) noexcept;
    ~LayerStyle();

    EffectKind kind() const { return static_cast<EffectKind>(index()); }
    bool enabled() const {
        return std::visit([](const auto& e) { return e.enabled; }, static_cast<const variant&>(*this));
    }

    bool operator==(const LayerStyle& o) const;
};

}  // namespace mesk::protocol
