/*
 * Builds the column of brush controls from the live tool state and the stored settings, and
 * disables those the current brush style would ignore. The brush type is turned into an engine
 * style once; that style decides which groups are added and, through Gate, which controls react.
 * Gate remembers the last reason it wrote, so the order in which controls pass through it matters.
 * Changes leave as messages, and nothing is stored here.
 */
#include "panels/tool_settings/brush_section.hpp"
#include "settings/control_ranges.hpp"

#include "messages/brushes.hpp"
#include "messages/tool_settings.hpp"
#include "panels/tool_settings/section_controls.hpp"
#include "panels/tool_settings/widgets.hpp"
#include "tools/brush_controls.hpp"
#include "tools/tool_settings.hpp"
#include "tools/tool_state.hpp"
#include "widgets/plain_slider.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/checkbox.hpp>
#include <mesk/ui/flex.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <optional>
#include <string>

namespace mesk::ordra_gui::panels::tool_settings {

using brush_engine::BrushStyle;

namespace {

// Controls the chosen style would ignore are shown disabled. The reason is
// written once under the first control of a run that shares it.
class Gate {
public:
    // The brush and the palette are kept by reference, so both must outlive the gate. It is meant
    // as a local of one view build.
    Gate(BrushStyle style, const brush_engine::BrushParams& brush, const ThemePalette& p, float reason_size,
         float label_size)
        : style_(style), brush_(brush), p_(p), reason_size_(reason_size), label_size_(label_size) {}

    // Takes a finished slider and passes it through unchanged when the style uses the control.
    // Otherwise the slider is disabled and goes through with_reason.
    ui::Element operator()(ui::ValueSlider slider, BrushControl control) {
        const std::optional<std::string> why = idle_brush_control(style_, control, brush_);
        if (!why) {
            // A live control ends the run, so the next idle control writes its reason again even
            // if it is the same one.
            last_.reset();
            return slider;
        }
        return with_reason(std::move(slider).disabled(), *why);
    }

    // M is the message type sent with the new value. The toggle handler is attached only when the
    // control is in use; an idle box is returned without one and so sends nothing.
    template <class M>
    ui::Element check(std::string label, bool on, BrushControl control) {
        ui::Checkbox box = ui::checkbox(std::move(label), on).size(13.0f).spacing(8.0f).text_size(label_size_);
        const std::optional<std::string> why = idle_brush_control(style_, control, brush_);
        if (!why) {
            last_.reset();
            return std::move(box).on_toggle([](bool v) { return M{v}; });
        }
        return with_reason(std::move(box), *why);
    }

    // Works like check: the press message is attached only for a control in use, and is dropped
    // with the call otherwise.
    ui::Element button(std::string label, ui::Msg message, BrushControl control) {
        ui::Button b = ui::button(ui::text(std::move(label)).size(label_size_)).padding(ui::Padding(4.0f, 8.0f));
        const std::optional<std::string> why = idle_brush_control(style_, control, brush_);
        if (!why) {
            last_.reset();
            return std::move(b).on_press(std::move(message));
        }
        return with_reason(std::move(b), *why);
    }

private:
    // Adds the reason under the control unless the idle control before it gave the same one. Three
    // idle controls in a row with one shared reason show it once, under the first; a different
    // reason starts a new run and is written out.
    ui::Element with_reason(ui::Element control, const std::string& why) {
        if (last_ == why) return control;
        last_ = why;
        return ui::column(std::move(control), ui::text(why).size(reason_size_).color(p_.text_secondary)).spacing(2.0f);
    }

    BrushStyle style_;
    const brush_engine::BrushParams& brush_;
    const ThemePalette& p_;
    float reason_size_;
    float label_size_;
    // The reason of the current run of idle controls; empty at the start and after a control in
    // use.
    std::optional<std::string> last_;
};

}  // namespace

ui::Element brush_settings_section(const ToolState& t, const ToolSettings& s, const ThemePalette& p,
                                   const UiMetrics& m) {
    // The gate and both optional groups below go by this one style, so they cannot disagree about
    // the brush.
    const BrushStyle style = brush_engine::style_for_type(static_cast<std::uint32_t>(t.brush_type));
    // The reasons one size under the panel's small text: 11 at the default.
    Gate gate(style, t.brush, p, std::max(11.0f, m.small_text_size - 1.0f), check_text_size(m));
    using C = BrushControl;
    // Size, Stabilizer, the two dynamics controls, Opacity and Spacing bypass the gate and stay
    // live for all styles. Spacing is stored as a fraction but edited in percent: 0.25 is shown as
    // 25, and 25 is sent back as 25 / 100 = 0.25. The stabilizer is a whole number of samples, so
    // the slider's float is rounded before it is sent.
    ui::Column column =
        ui::column(settings_section_header("Brush Settings", p, m),
                   fine("Size", t.brush.size, controls::kSize.min, controls::kSize.max, p, m,
                        [](float v) { return msg::SetToolSize{v}; }),
                   fine("Stabilizer", static_cast<float>(s.brush_stabilizer_samples), 0.0f, 64.0f, p, m,
                        [](float v) { return msg::SetBrushStabilizerSamples{round_to_u8(v)}; }),
                   check<msg::SetBrushVelocityPressure>("Speed Dynamics", s.brush_velocity_pressure, m),
                   percent<msg::SetBrushVelocityAmount>("Dynamics Amount", s.brush_velocity_amount, p, m),
                   percent<msg::SetBrushOpacity>("Opacity", t.brush.opacity, p, m),
                   gate(percent<msg::SetBrushHardness>("Hardness", t.brush.hardness, p, m), C::Hardness),
                   gate(percent<msg::SetBrushFlow>("Flow", s.brush.flow, p, m), C::Flow),
                   fine("Spacing", t.brush.spacing * 100.0f, 1.0f, 100.0f, p, m,
                        [](float v) { return msg::SetBrushSpacing{v / 100.0f}; }),
                   gate(percent<msg::SetBrushSmudgeRate>("Smudge", t.brush.smudge_rate, p, m), C::Smudge),
                   gate(percent<msg::SetBrushColorRate>("Color Mix", t.brush.color_rate, p, m), C::ColorMix));
    // The group is left out altogether for styles that lay no thick paint. Its controls still pass
    // the gate, since idle_brush_control also looks at the brush's own values. Each push is a
    // separate statement, so the gate meets these controls in the order they are shown.
    if (brush_engine::lays_thick_paint(style)) {
        column.push(gate(percent<msg::SetBrushPaintThickness>("Paint Thickness", t.brush.paint_thickness, p, m),
                         C::PaintThickness));
        column.push(
            gate(percent<msg::SetBrushImpastoDepth>("Impasto Depth", t.brush.impasto_depth, p, m), C::ImpastoDepth));
        column.push(gate(fine("Impasto Angle", t.brush.impasto_angle, controls::kImpastoAngle.min,
                              controls::kImpastoAngle.max, p, m, [](float v) { return msg::SetBrushImpastoAngle{v}; }),
                         C::ImpastoAngle));
        column.push(
            gate(fine("Impasto Altitude", t.brush.impasto_altitude, controls::kImpastoAltitude.min,
                      controls::kImpastoAltitude.max, p, m, [](float v) { return msg::SetBrushImpastoAltitude{v}; }),
                 C::ImpastoAltitude));
    }
    // Tested independently of the thick-paint group, so a style for which both tests hold gets
    // both groups, impasto first.
    if (brush_engine::is_wet_brush(style)) {
        column.push(gate(percent<msg::SetBrushWetnessDeposit>("Wetness Deposit", t.brush.wetness_deposit, p, m),
                         C::WetnessDeposit));
        column.push(gate(percent<msg::SetBrushPickupRate>("Pickup Rate", t.brush.pickup_rate, p, m), C::PickupRate));
        column.push(gate(percent<msg::SetBrushPigmentMix>("Pigment Mix", t.brush.pigment_mix, p, m), C::PigmentMix));
        column.push(
            gate(percent<msg::SetBrushStreakPreservation>("Streak Preservation", t.brush.streak_preservation, p, m),
                 C::StreakPreservation));
        column.push(gate(fine("Drying Time", t.brush.drying_half_life_secs, controls::kDryingTime.min,
                              controls::kDryingTime.max, p, m, [](float v) { return msg::SetBrushDryingHalfLife{v}; }),
                         C::DryingTime));
        // An action rather than a setting: it sends DryPaintLayer with no value, and only while
        // the gate finds the control in use.
        column.push(gate.button("Dry Layer Now", msg::DryPaintLayer{}, C::DryLayer));
    }
    column.push(gate.check<msg::SetBrushColorVariant>("Color Variant", t.brush.color_variant, C::ColorVariant));
    // Asks the gate about the same control as the checkbox above, so when both are idle the shared
    // reason stands once, under the checkbox. The gate does not look at whether this box is ticked
    // except through the brush it was given.
    column.push(
        gate(percent<msg::SetBrushVariantAmount>("Variant Amount", t.brush.variant_amount, p, m), C::ColorVariant));
    column.push(gate.check<msg::SetBrushCyclicColor>("Cyclic Color", t.brush_cyclic_color, C::CyclicColor));
    // The speed is clamped before it is shown, so a value outside the control's range cannot put
    // the slider beyond its ends. The clamp affects the display only; the tool state keeps its
    // value until the slider is moved. It shares its gate control with the Cyclic Color checkbox.
    column.push(
        gate(fine("Cyclic Speed", controls::kCyclicSpeed.clamp(t.brush_cyclic_speed), controls::kCyclicSpeed.min,
                  controls::kCyclicSpeed.max, p, m, [](float v) { return msg::SetBrushCyclicSpeed{v}; }),
             C::CyclicColor));
    return std::move(column).spacing(0.0f);
}

}  // namespace mesk::ordra_gui::panels::tool_settings
