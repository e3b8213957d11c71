#pragma once
// The ten effect kinds shared by the stored typed form (LayerEffect, blend
// modes as texts) and the render form (FxEffect, blend modes as numbers). Both
// forms have the same fields in the same order; only the blend type differs.

#include <cstdint>
#include <optional>
#include <string>

#include "mesk/protocol/color.hpp"
#include "mesk/protocol/contour_curve.hpp"
#include "mesk/protocol/gradient_def.hpp"

namespace mesk::protocol {

// Numbered as stored, and in the order of the effect kinds of both lists.
enum class EffectKind : std::uint8_t {
    DropShadow = 0,
    InnerShadow = 1,
    OuterGlow = 2,
    InnerGlow = 3,
    BevelEmboss = 4,
    Satin = 5,
    ColorOverlay = 6,
    GradientOverlay = 7,
    PatternOverlay = 8,
    Stroke = 9,
};

inline constexpr std::size_t kEffectKindCount = 10;

enum class BevelStyle : std::uint8_t { InnerBevel = 0, OuterBevel = 1, Emboss = 2, PillowEmboss = 3, StrokeEmboss = 4 };
enum class BevelTechnique : std::uint8_t { Smooth = 0, ChiselHard = 1, ChiselSoft = 2 };
enum class BevelDirection : std::uint8_t { Up = 0, Down = 1 };
enum class StrokePosition : std::uint8_t { Inside = 0, Center = 1, Outside = 2 };
enum class StrokeFillType : std::uint8_t { Color = 0, Gradient = 1, Pattern = 2 };

namespace effect_kinds {

template <class Blend>
struct DropShadow {
    bool enabled = false;
    Blend blend_mode{};
    Color color{};
    float opacity = 0.0f;
    float angle = 0.0f;
    float distance = 0.0f;
    float spread = 0.0f;
    float size = 0.0f;
    float noise = 0.0f;
    std::optional<ContourCurve> contour{};
    bool operator==(const DropShadow&) const = default;
};

template <class Blend>
struct InnerShadow {
    bool enabled = false;
    Blend blend_mode{};
    Color color{};
    float opacity = 0.0f;
    float angle = 0.0f;
    float distance = 0.0f;
    float choke = 0.0f;
    float size = 0.0f;
    float noise = 0.0f;
    std::optional<ContourCurve> contour{};
    bool operator==(const InnerShadow&) const = default;
};

template <class Blend>
struct OuterGlow {
    bool enabled = false;
    Blend blend_mode{};
    Color color{};
    float opacity = 0.0f;
    float spread = 0.0f;
    float size = 0.0f;
    float noise = 0.0f;
    std::optional<ContourCurve> contour{};
    bool operator==(const OuterGlow&) const = default;
};

template <class Blend>
struct InnerGlow {
    bool enabled = false;
    Blend blend_mode{};
    Color color{};
    float opacity = 0.0f;
    float choke = 0.0f;
    float size = 0.0f;
    float noise = 0.0f;
    std::optional<ContourCurve> contour{};
    std::uint32_t source = 0;
    bool operator==(const InnerGlow&) const = default;
};

template <class Blend>
struct BevelEmboss {
    bool enabled = false;
    BevelStyle style = BevelStyle::InnerBevel;
    BevelTechnique technique = BevelTechnique::Smooth;
    float depth = 0.0f;
    BevelDirection direction = BevelDirection::Up;
    float size = 0.0f;
    float soften = 0.0f;
    float angle = 0.0f;
    float altitude = 0.0f;
    Blend highlight_blend{};
    Color highlight_color{};
    float highlight_opacity = 0.0f;
    Blend shadow_blend{};
    Color shadow_color{};
    float shadow_opacity = 0.0f;
    std::optional<ContourCurve> contour{};
    bool operator==(const BevelEmboss&) const = default;
};

template <class Blend>
struct Satin {
    bool enabled = false;
    Blend blend_mode{};
    Color color{};
    float opacity = 0.0f;
    float angle = 0.0f;
    float distance = 0.0f;
    float size = 0.0f;
    bool invert = false;
    std::optional<ContourCurve> contour{};
    bool operator==(const Satin&) const = default;
};

template <class Blend>
struct ColorOverlay {
    bool enabled = false;
    Blend blend_mode{};
    Color color{};
    float opacity = 0.0f;
    bool operator==(const ColorOverlay&) const = default;
};

template <class Blend>
struct GradientOverlay {
    bool enabled = false;
    Blend blend_mode{};
    float opacity = 0.0f;
    float angle = 0.0f;
    float scale = 0.0f;
    GradientDef gradient{};
    // Runs the ramp from the last stop to the first.
    bool reverse = false;
    // Spans the ramp over the bounds of the layer's visible pixels; otherwise
    // over the whole canvas.
    bool align = true;
    // Scatters the ramp's steps with noise so that long ramps show no bands.
    bool dither = false;
    bool operator==(const GradientOverlay&) const = default;
};

template <class Blend>
struct PatternOverlay {
    bool enabled = false;
    Blend blend_mode{};
    float opacity = 0.0f;
    float scale = 0.0f;
    std::string pattern_id{};  // names one of the document's patterns
    std::string pattern_name{};
    // Where the tiling starts, in canvas pixels.
    float phase_x = 0.0f;
    float phase_y = 0.0f;
    bool operator==(const PatternOverlay&) const = default;
};

template <class Blend>
struct Stroke {
    bool enabled = false;
    StrokePosition position = StrokePosition::Inside;
    StrokeFillType fill_type = StrokeFillType::Color;
    Blend blend_mode{};
    float opacity = 0.0f;
    float size = 0.0f;
    Color color{};
    // The ramp of a gradient fill, kept with the stroke whatever `fill_type`
    // names; the fields mean what they mean for a gradient overlay.
    float angle = 90.0f;
    float scale = 100.0f;
    GradientDef gradient{};
    bool reverse = false;
    bool align = true;
    bool dither = false;
    bool operator==(const Stroke&) const = default;
};

}  // namespace effect_kinds

}  // namespace mesk::protocol
