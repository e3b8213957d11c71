#include "panels/tool_settings/brush_section.hpp"
#include "settings/control_ranges.hpp"

#include "messages/brushes.hpp"
#include "messages/tool_settings.hpp"
#include "panels/tool_settings/section_controls.hpp"
#include "panels/tool_settings/widgets.hpp"
#include "tools/tool_settings.hpp"
#include "tools/tool_state.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>

namespace mesk::ordra_gui::panels::tool_settings {

using brush_engine::BrushStyle;

ui::Element brush_settings_section(const ToolState& t, const ToolSettings& s, const ThemePalette& p) {
    const BrushStyle style = brush_engine::style_for_type(static_cast<std::uint32_t>(t.brush_type));
    ui::Column column = ui::column(
        settings_section_header("Brush Settings", p),
        fine("Size", t.brush.size, controls::kSize.min, controls::kSize.max, p, [](float v) { return msg::SetToolSize{v}; }),
        fine("Stabilizer", static_cast<float>(s.brush_stabilizer_samples), 0.0f, 64.0f, p,
               [](float v) { return msg::SetBrushStabilizerSamples{round_to_u8(v)}; }),
        check<msg::SetBrushVelocityPressure>("Speed Dynamics", s.brush_velocity_pressure),
        percent<msg::SetBrushVelocityAmount>("Dynamics Amount", s.brush_velocity_amount, p),
        percent<msg::SetBrushOpacity>("Opacity", t.brush.opacity, p),
        percent<msg::SetBrushHardness>("Hardness", t.brush.hardness, p),
        percent<msg::SetBrushFlow>("Flow", s.brush.flow, p),
        fine("Spacing", t.brush.spacing * 100.0f, 1.0f, 100.0f, p, [](float v) { return msg::SetBrushSpacing{v / 100.0f}; }),
        percent<msg::SetBrushSmudgeRate>("Smudge", t.brush.smudge_rate, p),
        percent<msg::SetBrushColorRate>("Color Mix", t.brush.color_rate, p));
    if (brush_engine::lays_thick_paint(style)) {
        column.push(percent<msg::SetBrushPaintThickness>("Paint Thickness", t.brush.paint_thickness, p));
        column.push(percent<msg::SetBrushImpastoDepth>("Impasto Depth", t.brush.impasto_depth, p));
        column.push(fine("Impasto Angle", t.brush.impasto_angle, controls::kImpastoAngle.min, controls::kImpastoAngle.max, p,
                           [](float v) { return msg::SetBrushImpastoAngle{v}; }));
        column.push(fine("Impasto Altitude", t.brush.impasto_altitude, controls::kImpastoAltitude.min, controls::kImpastoAltitude.max, p,
                           [](float v) { return msg::SetBrushImpastoAltitude{v}; }));
    }
    if (brush_engine::is_wet_brush(style)) {
        column.push(percent<msg::SetBrushWetnessDeposit>("Wetness Deposit", t.brush.wetness_deposit, p));
        column.push(percent<msg::SetBrushPickupRate>("Pickup Rate", t.brush.pickup_rate, p));
        column.push(percent<msg::SetBrushPigmentMix>("Pigment Mix", t.brush.pigment_mix, p));
        column.push(percent<msg::SetBrushStreakPreservation>("Streak Preservation", t.brush.streak_preservation, p));
        column.push(fine("Drying Time", t.brush.drying_half_life_secs, controls::kDryingTime.min, controls::kDryingTime.max, p,
                           [](float v) { return msg::SetBrushDryingHalfLife{v}; }));
        column.push(ui::button(ui::text("Dry Layer Now").size(13.0f))
                        .padding(ui::Padding(4.0f, 8.0f))
                        .on_press(msg::DryPaintLayer{}));
    }
    column.push(check<msg::SetBrushColorVariant>("Color Variant", t.brush.color_variant));
    column.push(percent<msg::SetBrushVariantAmount>("Variant Amount", t.brush.variant_amount, p));
    column.push(check<msg::SetBrushCyclicColor>("Cyclic Color", t.brush_cyclic_color));
    column.push(fine("Cyclic Speed", controls::kCyclicSpeed.clamp(t.brush_cyclic_speed), controls::kCyclicSpeed.min, controls::kCyclicSpeed.max, p,
                       [](float v) { return msg::SetBrushCyclicSpeed{v}; }));
    return std::move(column).spacing(0.0f);
}

}  // namespace mesk::ordra_gui::panels::tool_settings
