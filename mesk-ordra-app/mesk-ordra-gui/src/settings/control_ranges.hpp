#pragma once
// The range of every control that sets a stored number, written once: the
// sliders show it, the handlers keep what they store within it, and the
// settings loader brings every numeric setting within it. A settings file is
// written by the editor, but nothing keeps a person or another program from
// editing it: a value past its control (a star of four billion points) would
// reach builders and allocations unchecked.

#include <algorithm>
#include <type_traits>
#include <utility>

namespace mesk::brush_engine {
struct BrushParams;
}

namespace mesk::ordra_gui {

struct AppSettings;
struct ToolSettings;

struct ControlRange {
    float min = 0;
    float max = 0;

    constexpr std::pair<float, float> pair() const { return {min, max}; }
    // Within the range; NaN passes through, as the handlers store it and the
    // loader replaces it by the default.
    constexpr float clamp(float v) const { return v != v ? v : std::clamp(v, min, max); }
};

namespace controls {
// The Size of every painting tool and of the brush, in pixels.
inline constexpr ControlRange kSize{1.0f, 500.0f};
// Opacities, hardness, rates and amounts, shown as percentages.
inline constexpr ControlRange kFraction{0.0f, 1.0f};
inline constexpr ControlRange kCyclicSpeed{0.01f, 5.0f};
inline constexpr ControlRange kRedEyeTolerance{0.01f, 0.5f};
inline constexpr ControlRange kBrushSpacing{0.01f, 1.0f};
inline constexpr ControlRange kBrushDensity{0.2f, 3.0f};
inline constexpr ControlRange kTimeSize{0.01f, 3.0f};
inline constexpr ControlRange kImpastoAngle{0.0f, 360.0f};
inline constexpr ControlRange kImpastoAltitude{0.0f, 90.0f};
inline constexpr ControlRange kDryingTime{0.0f, 120.0f};
inline constexpr ControlRange kSprayParticleSize{1.0f, 20.0f};
inline constexpr ControlRange kSelectFeather{0.0f, 250.0f};
// Text sizes in points.
inline constexpr ControlRange kTextSize{4.0f, 200.0f};
// Angles shown in degrees: text, shapes and the brush tip.
inline constexpr ControlRange kAngleDegrees{-180.0f, 180.0f};
inline constexpr ControlRange kStrokeWidth{0.0f, 50.0f};
inline constexpr ControlRange kCornerRadius{0.0f, 100.0f};
}  // namespace controls

// The range of the control that sets a stored field; null for a field no
// control limits.
const ControlRange* control_range(float ToolSettings::*field);
const ControlRange* control_range(float brush_engine::BrushParams::*field);

// `v` within the range of the control that sets the field; as it is for a
// field no control limits.
template <class Record, class T>
T within_control(T Record::*field, T v) {
    if constexpr (std::is_same_v<T, float>) {
        if (const ControlRange* range = control_range(field)) return range->clamp(v);
    }
    return v;
}

// Clamps each numeric field to its control's range; a value that is not a
// finite number becomes the field's default.
void clamp_to_controls(AppSettings& settings);

}  // namespace mesk::ordra_gui
