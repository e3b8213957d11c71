#pragma once
// Which brush controls reach a stroke, by style, in one place. A control
// that would leave the strokes of the chosen style as they are is shown
// disabled by the Tool Settings section and the brush editor, with the
// reason this returns; every other control moves the stroke.

#include <mesk/brush_engine/brush_params.hpp>
#include <mesk/brush_engine/brush_style.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace mesk::ordra_gui {

enum class BrushControl : std::uint8_t {
    Flow,
    Hardness,
    Smudge,
    ColorMix,
    PaintThickness,
    ImpastoDepth,
    ImpastoAngle,
    ImpastoAltitude,
    WetnessDeposit,
    PickupRate,
    PigmentMix,
    StreakPreservation,
    DryingTime,
    DryLayer,
    ColorVariant,
    CyclicColor,
    Angle,
    Roundness,
    DrawingAngle,
    RotationRandom,
    Jitter,
    Scatter,
    Density,
};

// Why moving the control changes nothing in a stroke of the style with the
// live values `brush`; none when it acts.
std::optional<std::string> idle_brush_control(brush_engine::BrushStyle style, BrushControl control,
                                              const brush_engine::BrushParams& brush);

}  // namespace mesk::ordra_gui
