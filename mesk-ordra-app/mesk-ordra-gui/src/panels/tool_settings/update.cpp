// The tool-setting messages: each stores one value, clamped where its range
// needs it, and writes the settings at once; plus drying the wet paint,
// forgetting the Recolor source and resetting every tool setting.
#include "app/handlers.hpp"
#include "settings/control_ranges.hpp"
#include "document/document_tab.hpp"
#include "messages/tool_settings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mesk::ordra_gui::handlers {

namespace {

using brush_engine::BrushParams;

// Way L: the live field, then capture and write.
template <class T>
ui::Task live(App& app, T ToolState::*field, T v) {
    app.tool_state.*field = v;
    app.settings.capture_tool_settings(app.tool_state);
    app.save_settings();
    return app.finish_update();
}

// A parameter of the live brush.
template <class T>
ui::Task live(App& app, T BrushParams::*field, T v) {
    app.tool_state.brush.*field = v;
    app.settings.capture_tool_settings(app.tool_state);
    app.save_settings();
    return app.finish_update();
}

// Way S: the stored setting alone, then write.
template <class T>
ui::Task stored(App& app, T ToolSettings::*field, T v) {
    app.settings.tool_settings.*field = v;
    app.save_settings();
    return app.finish_update();
}

// Way B: both places, then write without a capture.
ui::Task both(App& app, float ToolState::*live_field, float ToolSettings::*stored_field, float v) {
    app.tool_state.*live_field = v;
    app.settings.tool_settings.*stored_field = v;
    app.save_settings();
    return app.finish_update();
}

// The same ways for a number, kept within its control's range (the table of
// settings/control_ranges.cpp).
template <class T>
ui::Task live_within(App& app, T BrushParams::*field, T v) {
    return live(app, field, within_control(field, v));
}
template <class T>
ui::Task stored_within(App& app, T ToolSettings::*field, T v) {
    return stored(app, field, within_control(field, v));
}

ui::Task setting(App& app, msg::SetBrushOpacity& m) { return live(app, &BrushParams::opacity, m.value); }
ui::Task setting(App& app, msg::SetBrushHardness& m) { return live(app, &BrushParams::hardness, m.value); }
ui::Task setting(App& app, msg::SetBrushFlow& m) {
    return live_within(app, &BrushParams::flow, m.value);
}
ui::Task setting(App& app, msg::SetBrushSpacing& m) {
    app.tool_state.brush.spacing = app.settings.tool_settings.brush.spacing = m.value;
    app.save_settings();
    return app.finish_update();
}
ui::Task setting(App& app, msg::SetBrushStabilizerSamples& m) {
    return stored(app, &ToolSettings::brush_stabilizer_samples, std::min<std::uint8_t>(m.value, 64));
}
ui::Task setting(App& app, msg::SetBrushVelocityPressure& m) {
    return stored(app, &ToolSettings::brush_velocity_pressure, m.value);
}
ui::Task setting(App& app, msg::SetBrushVelocityAmount& m) {
    return both(app, &ToolState::brush_velocity_amount, &ToolSettings::brush_velocity_amount,
                within_control(&ToolSettings::brush_velocity_amount, m.value));
}
ui::Task setting(App& app, msg::SetBrushColorVariant& m) { return live(app, &BrushParams::color_variant, m.value); }
ui::Task setting(App& app, msg::SetBrushVariantAmount& m) { return live(app, &BrushParams::variant_amount, m.value); }
ui::Task setting(App& app, msg::SetBrushAngle& m) { return live(app, &BrushParams::angle, m.value); }
// The Roundness control: the live tip's roundness, within the control's range.
ui::Task setting(App& app, msg::SetBrushSizeVariance& m) {
    return live(app, &BrushParams::roundness, std::isnan(m.value) ? 1.0f : std::clamp(m.value, 0.01f, 1.0f));
}
ui::Task setting(App& app, msg::SetBrushAngleVariance& m) { return live(app, &ToolState::brush_angle_variance, m.value); }
ui::Task setting(App& app, msg::SetBrushCyclicColor& m) {
    if (!app.documents.empty()) app.active_tab().engine.rainbow_enabled = m.value;
    return live(app, &ToolState::brush_cyclic_color, m.value);
}
ui::Task setting(App& app, msg::SetBrushCyclicSpeed& m) {
    // The engine gets the usable step; the setting keeps what was sent.
    if (!app.documents.empty()) app.active_tab().engine.rainbow_hue_step = controls::kCyclicSpeed.clamp(m.value);
    return live(app, &ToolState::brush_cyclic_speed, m.value);
}
ui::Task setting(App& app, msg::SetBrushJitter& m) {
    return live_within(app, &BrushParams::jitter_amount, m.value);
}
ui::Task setting(App& app, msg::SetBrushScatter& m) {
    return live_within(app, &BrushParams::scatter_amount, m.value);
}
ui::Task setting(App& app, msg::SetBrushDensity& m) {
    return live_within(app, &BrushParams::density, m.value);
}
ui::Task setting(App& app, msg::SetBrushDrawingAngle& m) { return live(app, &BrushParams::drawing_angle, m.value); }
ui::Task setting(App& app, msg::SetBrushRotationRandom& m) {
    return live_within(app, &BrushParams::rotation_random, m.value);
}
ui::Task setting(App& app, msg::SetBrushTimeEnabled& m) { return live(app, &BrushParams::time_enabled, m.value); }
ui::Task setting(App& app, msg::SetBrushTimeSizeStart& m) {
    return live_within(app, &BrushParams::time_size_start, m.value);
}
ui::Task setting(App& app, msg::SetBrushTimeSizeEnd& m) {
    return live_within(app, &BrushParams::time_size_end, m.value);
}
ui::Task setting(App& app, msg::SetBrushTimeOpacityStart& m) {
    return live_within(app, &BrushParams::time_opacity_start, m.value);
}
ui::Task setting(App& app, msg::SetBrushTimeOpacityEnd& m) {
    return live_within(app, &BrushParams::time_opacity_end, m.value);
}
ui::Task setting(App& app, msg::SetBrushTimeAngleStart& m) { return live(app, &BrushParams::time_angle_start, m.value); }
ui::Task setting(App& app, msg::SetBrushTimeAngleEnd& m) { return live(app, &BrushParams::time_angle_end, m.value); }
ui::Task setting(App& app, msg::SetBrushSmudgeRate& m) {
    return live_within(app, &BrushParams::smudge_rate, m.value);
}
ui::Task setting(App& app, msg::SetBrushColorRate& m) {
    return live_within(app, &BrushParams::color_rate, m.value);
}
ui::Task setting(App& app, msg::SetBrushPaintThickness& m) {
    return live_within(app, &BrushParams::paint_thickness, m.value);
}
ui::Task setting(App& app, msg::SetBrushImpastoDepth& m) {
    return live_within(app, &BrushParams::impasto_depth, m.value);
}
ui::Task setting(App& app, msg::SetBrushImpastoAngle& m) { return live(app, &BrushParams::impasto_angle, m.value); }
ui::Task setting(App& app, msg::SetBrushImpastoAltitude& m) {
    return live_within(app, &BrushParams::impasto_altitude, m.value);
}
ui::Task setting(App& app, msg::SetBrushWetnessDeposit& m) {
    return live_within(app, &BrushParams::wetness_deposit, m.value);
}
ui::Task setting(App& app, msg::SetBrushPickupRate& m) {
    return live_within(app, &BrushParams::pickup_rate, m.value);
}
ui::Task setting(App& app, msg::SetBrushPigmentMix& m) {
    return live_within(app, &BrushParams::pigment_mix, m.value);
}
ui::Task setting(App& app, msg::SetBrushStreakPreservation& m) {
    return live_within(app, &BrushParams::streak_preservation, m.value);
}
ui::Task setting(App& app, msg::SetBrushDryingHalfLife& m) {
    return live_within(app, &BrushParams::drying_half_life_secs, m.value);
}

ui::Task setting(App& app, msg::DryPaintLayer&) {
    if (!app.documents.empty()) {
        DocumentTab& tab = app.active_tab();
        if (tab.engine.dry_paint_layer()) {
            tab.note_change();
            tab.render_composite_region();
            tab.panel_cache_refresh();
            app.invalidate_panels();
        }
    }
    return app.finish_update();
}

ui::Task setting(App& app, msg::SetRecolorSize& m) {
    return stored_within(app, &ToolSettings::recolor_size, m.value);
}
ui::Task setting(App& app, msg::SetRecolorOpacity& m) {
    return stored_within(app, &ToolSettings::recolor_opacity, m.value);
}
ui::Task setting(App& app, msg::SetRecolorHardness& m) {
    return stored_within(app, &ToolSettings::recolor_hardness, m.value);
}
ui::Task setting(App& app, msg::SetRecolorTolerance& m) {
    return stored_within(app, &ToolSettings::recolor_tolerance, m.value);
}
ui::Task setting(App& app, msg::SetRecolorSampleSize& m) {
    // An odd side of 1..31: the sampled square has a centre pixel.
    return stored(app, &ToolSettings::recolor_sample_size, std::min<std::uint32_t>(m.value, 31) | 1u);
}
ui::Task setting(App& app, msg::SetRecolorPreserveAlpha& m) {
    return stored(app, &ToolSettings::recolor_preserve_alpha, m.value);
}
ui::Task setting(App& app, msg::SetRecolorSingleSample& m) {
    return stored(app, &ToolSettings::recolor_single_sample, m.value);
}
ui::Task setting(App& app, msg::SetRecolorCompletePartial& m) {
    return stored(app, &ToolSettings::recolor_complete_partial, m.value);
}
ui::Task setting(App& app, msg::SetRecolorMode& m) { return stored(app, &ToolSettings::recolor_mode, m.value); }
ui::Task setting(App& app, msg::SetRecolorContiguous& m) {
    return stored(app, &ToolSettings::recolor_contiguous, m.value);
}

ui::Task setting(App& app, msg::ClearRecolorSource&) {
    // What a locked-source session painted becomes its history entry before
    // the session is forgotten.
    app.finish_recolor_session();
    app.recolor_source.reset();
    app.drop_recolor_session();
    return app.finish_update();
}

ui::Task setting(App& app, msg::SetRedEyeSize& m) {
    const float v = within_control(&ToolSettings::red_eye_size, m.value);
    if (app.tool_state.tool.kind == protocol::ToolKind::RedEyeRemoval) app.tool_state.brush.size = v;
    return stored(app, &ToolSettings::red_eye_size, v);
}
ui::Task setting(App& app, msg::SetRedEyeOpacity& m) {
    return stored_within(app, &ToolSettings::red_eye_opacity, m.value);
}
ui::Task setting(App& app, msg::SetRedEyeTolerance& m) {
    // Wider than the slider's range: a tolerance sent past 0.5 is kept as
    // sent, and the loader brings it within the slider's range.
    return stored(app, &ToolSettings::red_eye_tolerance, clamp_keep_nan(m.value, controls::kRedEyeTolerance.min, 1.0f));
}
ui::Task setting(App& app, msg::SetSpotSize& m) {
    const float v = within_control(&ToolSettings::spot_size, m.value);
    if (app.tool_state.tool.kind == protocol::ToolKind::SpotRemoval) app.tool_state.brush.size = v;
    return stored(app, &ToolSettings::spot_size, v);
}
ui::Task setting(App& app, msg::SetSpotOpacity& m) {
    return stored_within(app, &ToolSettings::spot_opacity, m.value);
}

ui::Task setting(App& app, msg::ResetToolSettings&) {
    app.settings.capture_tool_settings(app.tool_state);
    app.settings.tool_settings.reset_to_defaults();
    app.text_size_input = format_trimmed_number(app.settings.tool_settings.text_size);
    app.text_angle_input = format_trimmed_number(app.settings.tool_settings.text_angle);
    app.settings.apply_tool_settings(app.tool_state);
    if (!app.documents.empty()) app.active_tab().engine.set_active_tool(app.tool_state.tool);
    app.apply_clone_settings_to_document();
    app.save_settings();
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task setting(App& app, msg::SetTolerance& m) {
    app.settings.tool_settings.flood_fill_tolerance = m.value;
    return stored(app, &ToolSettings::magic_wand_tolerance, static_cast<float>(m.value));
}
ui::Task setting(App& app, msg::SetFloodFillTolerance& m) {
    return stored(app, &ToolSettings::flood_fill_tolerance, static_cast<float>(m.value));
}
ui::Task setting(App& app, msg::SetMagicWandTolerance& m) {
    return stored(app, &ToolSettings::magic_wand_tolerance, static_cast<float>(m.value));
}
ui::Task setting(App& app, msg::SetSelectionContiguous& m) {
    return stored(app, &ToolSettings::selection_contiguous, m.value);
}
ui::Task setting(App& app, msg::SetSelectionAntiAlias& m) {
    return stored(app, &ToolSettings::selection_anti_alias, m.value);
}
ui::Task setting(App& app, msg::SetSelectFeather& m) { return stored(app, &ToolSettings::select_feather, m.value); }
ui::Task setting(App& app, msg::SetSprayParticleSize& m) {
    return stored(app, &ToolSettings::spray_particle_size, m.value);
}
ui::Task setting(App& app, msg::SetSprayDensity& m) { return stored(app, &ToolSettings::spray_density, m.value); }
ui::Task setting(App& app, msg::SetGradientType& m) { return stored(app, &ToolSettings::gradient_type, m.value); }
ui::Task setting(App& app, msg::SetGradientOpacity& m) {
    return stored_within(app, &ToolSettings::gradient_opacity, m.value);
}

}  // namespace

ui::Task handle(App& app, group::ToolSettings& m) {
    return std::visit([&](auto& message) { return setting(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
