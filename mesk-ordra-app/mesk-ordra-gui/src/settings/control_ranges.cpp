#include "settings/control_ranges.hpp"

#include "settings/app_settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace mesk::ordra_gui {

namespace {

using brush_engine::BrushParams;

template <class Record, class T>
struct Range {
    T Record::*field;
    T min;
    T max;
};

constexpr float kPi = std::numbers::pi_v<float>;

// The ranges of the sliders and choices of the Tool Settings panel, the
// toolbar, the brush editor and the Properties panel. Fractions shown as
// percentages are 0..1 here; brush angles are stored in radians.
constexpr Range<ToolSettings, float> kToolFloats[] = {
    {&ToolSettings::clone_size, 1.0f, 500.0f},
    {&ToolSettings::clone_opacity, 0.0f, 1.0f},
    {&ToolSettings::clone_hardness, 0.0f, 1.0f},
    {&ToolSettings::clone_smooth, 0.0f, 1.0f},
    {&ToolSettings::clone_color_variation_amount, 0.0f, 1.0f},
    {&ToolSettings::brush_velocity_amount, 0.0f, 1.0f},
    {&ToolSettings::brush_angle_variance, 0.0f, 1.0f},
    {&ToolSettings::brush_cyclic_speed, 0.01f, 5.0f},
    {&ToolSettings::eraser_size, 1.0f, 500.0f},
    {&ToolSettings::eraser_opacity, 0.0f, 1.0f},
    {&ToolSettings::pen_size, 1.0f, 500.0f},
    {&ToolSettings::pen_opacity, 0.0f, 1.0f},
    {&ToolSettings::spray_radius, 1.0f, 500.0f},
    {&ToolSettings::spray_opacity, 0.0f, 1.0f},
    {&ToolSettings::recolor_size, 1.0f, 500.0f},
    {&ToolSettings::recolor_opacity, 0.0f, 1.0f},
    {&ToolSettings::recolor_hardness, 0.0f, 1.0f},
    {&ToolSettings::recolor_tolerance, 0.0f, 1.0f},
    {&ToolSettings::red_eye_size, 1.0f, 500.0f},
    {&ToolSettings::red_eye_opacity, 0.0f, 1.0f},
    {&ToolSettings::red_eye_tolerance, 0.01f, 0.5f},
    {&ToolSettings::spot_size, 1.0f, 500.0f},
    {&ToolSettings::spot_opacity, 0.0f, 1.0f},
    {&ToolSettings::gradient_opacity, 0.0f, 1.0f},
    {&ToolSettings::flood_fill_tolerance, 0.0f, 255.0f},
    {&ToolSettings::magic_wand_tolerance, 0.0f, 255.0f},
    {&ToolSettings::select_feather, 0.0f, 250.0f},
    {&ToolSettings::text_size, 4.0f, 200.0f},
    {&ToolSettings::vector_stroke_width, 0.0f, 50.0f},
    {&ToolSettings::vector_opacity, 0.0f, 1.0f},
    {&ToolSettings::vector_radius, 0.0f, 100.0f},
    {&ToolSettings::spray_particle_size, 1.0f, 20.0f},
    {&ToolSettings::text_angle, -180.0f, 180.0f},
    {&ToolSettings::vector_angle, -180.0f, 180.0f},
};

// The brush's parameters, stored under the tool settings' brush_ keys. The
// roundness keeps 0 within range: files written before the Roundness control
// drove the tip hold 0 there, which the tool state reads as a round tip.
constexpr Range<BrushParams, float> kBrushFloats[] = {
    {&BrushParams::size, 1.0f, 500.0f},
    {&BrushParams::opacity, 0.0f, 1.0f},
    {&BrushParams::hardness, 0.0f, 1.0f},
    {&BrushParams::flow, 0.0f, 1.0f},
    {&BrushParams::spacing, 0.01f, 1.0f},
    {&BrushParams::variant_amount, 0.0f, 1.0f},
    {&BrushParams::angle, -kPi, kPi},
    {&BrushParams::roundness, 0.0f, 1.0f},
    {&BrushParams::jitter_amount, 0.0f, 1.0f},
    {&BrushParams::scatter_amount, 0.0f, 1.0f},
    {&BrushParams::density, 0.2f, 3.0f},
    {&BrushParams::rotation_random, 0.0f, 1.0f},
    {&BrushParams::time_size_start, 0.01f, 3.0f},
    {&BrushParams::time_size_end, 0.01f, 3.0f},
    {&BrushParams::time_opacity_start, 0.0f, 1.0f},
    {&BrushParams::time_opacity_end, 0.0f, 1.0f},
    {&BrushParams::time_angle_start, -kPi, kPi},
    {&BrushParams::time_angle_end, -kPi, kPi},
    {&BrushParams::smudge_rate, 0.0f, 1.0f},
    {&BrushParams::color_rate, 0.0f, 1.0f},
    {&BrushParams::paint_thickness, 0.0f, 1.0f},
    {&BrushParams::impasto_depth, 0.0f, 1.0f},
    {&BrushParams::impasto_angle, 0.0f, 360.0f},
    {&BrushParams::impasto_altitude, 0.0f, 90.0f},
    {&BrushParams::wetness_deposit, 0.0f, 1.0f},
    {&BrushParams::pickup_rate, 0.0f, 1.0f},
    {&BrushParams::pigment_mix, 0.0f, 1.0f},
    {&BrushParams::streak_preservation, 0.0f, 1.0f},
    {&BrushParams::drying_half_life_secs, 0.0f, 120.0f},
};

constexpr Range<ToolSettings, std::uint32_t> kToolCounts[] = {
    {&ToolSettings::recolor_sample_size, 1, 31},
    {&ToolSettings::recolor_mode, 0, 1},
    {&ToolSettings::vector_points, 3, 20},
    {&ToolSettings::vector_sides, 3, 12},
    {&ToolSettings::spray_density, 10, 1000},
    {&ToolSettings::gradient_type, 0, 1},
};

// The Preferences choices, and sizes the window and the dock take from the
// file: a window of a billion pixels is no window.
constexpr Range<AppSettings, float> kAppFloats[] = {
    {&AppSettings::ui_font_size, 11.0f, 18.0f},
    {&AppSettings::panel_font_size, 12.0f, 16.0f},
};
constexpr Range<WindowSettings, float> kWindowFloats[] = {
    {&WindowSettings::width, 200.0f, 16384.0f},
    {&WindowSettings::height, 150.0f, 16384.0f},
};
constexpr Range<PanelLayout, float> kLayoutFloats[] = {
    {&PanelLayout::sidebar_width, 36.0f, 72.0f},
    {&PanelLayout::tool_settings_width, 0.0f, 16384.0f},
};

template <class Record, std::size_t N>
void clamp_floats(Record& record, const Range<Record, float> (&ranges)[N], const Record& defaults = Record{}) {
    for (const auto& [field, min, max] : ranges) {
        float& v = record.*field;
        v = std::isfinite(v) ? std::clamp(v, min, max) : defaults.*field;
    }
}

}  // namespace

void clamp_to_controls(AppSettings& settings) {
    ToolSettings& tools = settings.tool_settings;
    clamp_floats(tools, kToolFloats);
    clamp_floats(tools.brush, kBrushFloats, ToolSettings{}.brush);
    for (const auto& [field, min, max] : kToolCounts) tools.*field = std::clamp(tools.*field, min, max);
    // The sample is a square around the pressed pixel: an even size would be
    // shown as such and sampled one larger, as the panel's slider never gives.
    tools.recolor_sample_size |= 1u;
    tools.brush_stabilizer_samples = std::min<std::uint8_t>(tools.brush_stabilizer_samples, 64);
    clamp_floats(settings, kAppFloats);
    clamp_floats(settings.window, kWindowFloats);
    clamp_floats(settings.panel_layout, kLayoutFloats);
    settings.canvas_bg = std::min<std::uint8_t>(settings.canvas_bg, 3);
    settings.auto_save_interval = std::min<std::uint32_t>(settings.auto_save_interval, 30);
}

}  // namespace mesk::ordra_gui
