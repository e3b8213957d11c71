/*
 * Brings the numbers of a settings record within the limits of their controls, and tells which
 * limit belongs to a single field. Constant tables pair a pointer to a member with its range, so
 * the same rows serve a clamping loop over a whole record and a search for one field. The search
 * covers the tool and brush tables; clamp_to_controls also walks the tables for the app, the
 * window and the panel layout, then limits a few integers by hand. Nothing is kept between calls,
 * but within clamp_to_controls the order matters where a value is clamped first and then made odd.
 */
#include "settings/control_ranges.hpp"

#include "settings/app_settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace mesk::ordra_gui {

namespace {

using brush_engine::BrushParams;

// The field is a pointer to member, so a row names it without needing a record: clamp_floats
// applies it to a live record and to the defaults, and find_range compares it.
template <class Record>
struct FloatRow {
    float Record::*field;
    ControlRange range;
};
// The limits have the field's own type T, so integers are compared exactly and do not pass through
// float.
template <class Record, class T>
struct CountRow {
    T Record::*field;
    T min;
    T max;
};

// Half a turn in radians: {-kPi, kPi} is the same span as -180 to 180 degrees.
constexpr float kPi = std::numbers::pi_v<float>;

// The ranges of the sliders and choices of the Tool Settings panel, the
// toolbar, the brush editor and the Properties panel. Fractions shown as
// percentages are 0..1 here; brush angles are stored in radians.
constexpr FloatRow<ToolSettings> kToolFloats[] = {
    {&ToolSettings::clone_size, controls::kSize},
    {&ToolSettings::clone_opacity, controls::kFraction},
    {&ToolSettings::clone_hardness, controls::kFraction},
    {&ToolSettings::clone_smooth, controls::kFraction},
    {&ToolSettings::clone_color_variation_amount, controls::kFraction},
    {&ToolSettings::brush_velocity_amount, controls::kFraction},
    {&ToolSettings::brush_angle_variance, controls::kFraction},
    {&ToolSettings::brush_cyclic_speed, controls::kCyclicSpeed},
    {&ToolSettings::eraser_size, controls::kSize},
    {&ToolSettings::eraser_opacity, controls::kFraction},
    {&ToolSettings::pen_size, controls::kSize},
    {&ToolSettings::pen_opacity, controls::kFraction},
    {&ToolSettings::spray_radius, controls::kSize},
    {&ToolSettings::spray_opacity, controls::kFraction},
    {&ToolSettings::recolor_size, controls::kSize},
    {&ToolSettings::recolor_opacity, controls::kFraction},
    {&ToolSettings::recolor_hardness, controls::kFraction},
    {&ToolSettings::recolor_tolerance, controls::kFraction},
    {&ToolSettings::red_eye_size, controls::kSize},
    {&ToolSettings::red_eye_opacity, controls::kFraction},
    {&ToolSettings::red_eye_tolerance, controls::kRedEyeTolerance},
    {&ToolSettings::spot_size, controls::kSize},
    {&ToolSettings::spot_opacity, controls::kFraction},
    {&ToolSettings::gradient_opacity, controls::kFraction},
    {&ToolSettings::flood_fill_tolerance, {0.0f, 255.0f}},
    {&ToolSettings::magic_wand_tolerance, {0.0f, 255.0f}},
    {&ToolSettings::select_feather, controls::kSelectFeather},
    {&ToolSettings::text_size, controls::kTextSize},
    {&ToolSettings::vector_stroke_width, controls::kStrokeWidth},
    {&ToolSettings::vector_opacity, controls::kFraction},
    {&ToolSettings::vector_radius, controls::kCornerRadius},
    {&ToolSettings::spray_particle_size, controls::kSprayParticleSize},
    {&ToolSettings::text_angle, controls::kAngleDegrees},
    {&ToolSettings::vector_angle, controls::kAngleDegrees},
};

// The brush's parameters, stored under the tool settings' brush_ keys. The
// roundness keeps 0 within range: files written before the Roundness control
// drove the tip hold 0 there, which the tool state reads as a round tip.
constexpr FloatRow<BrushParams> kBrushFloats[] = {
    {&BrushParams::size, controls::kSize},
    {&BrushParams::opacity, controls::kFraction},
    {&BrushParams::hardness, controls::kFraction},
    {&BrushParams::flow, controls::kFraction},
    {&BrushParams::spacing, controls::kBrushSpacing},
    {&BrushParams::variant_amount, controls::kFraction},
    {&BrushParams::angle, {-kPi, kPi}},
    {&BrushParams::roundness, controls::kFraction},
    {&BrushParams::jitter_amount, controls::kFraction},
    {&BrushParams::scatter_amount, controls::kFraction},
    {&BrushParams::density, controls::kBrushDensity},
    {&BrushParams::rotation_random, controls::kFraction},
    {&BrushParams::time_size_start, controls::kTimeSize},
    {&BrushParams::time_size_end, controls::kTimeSize},
    {&BrushParams::time_opacity_start, controls::kFraction},
    {&BrushParams::time_opacity_end, controls::kFraction},
    {&BrushParams::time_angle_start, {-kPi, kPi}},
    {&BrushParams::time_angle_end, {-kPi, kPi}},
    {&BrushParams::smudge_rate, controls::kFraction},
    {&BrushParams::color_rate, controls::kFraction},
    {&BrushParams::paint_thickness, controls::kFraction},
    {&BrushParams::impasto_depth, controls::kFraction},
    {&BrushParams::impasto_angle, controls::kImpastoAngle},
    {&BrushParams::impasto_altitude, controls::kImpastoAltitude},
    {&BrushParams::wetness_deposit, controls::kFraction},
    {&BrushParams::pickup_rate, controls::kFraction},
    {&BrushParams::pigment_mix, controls::kFraction},
    {&BrushParams::streak_preservation, controls::kFraction},
    {&BrushParams::drying_half_life_secs, controls::kDryingTime},
};

// Both limits are inclusive. The upper limit of recolor_sample_size has to stay odd, because
// clamp_to_controls sets the lowest bit after clamping: with a limit of 30, a stored 30 would end
// as 31.
constexpr CountRow<ToolSettings, std::uint32_t> kToolCounts[] = {
    {&ToolSettings::recolor_sample_size, 1, 31},
    {&ToolSettings::recolor_mode, 0, 1},
    {&ToolSettings::vector_points, 3, 20},
    {&ToolSettings::vector_sides, 3, 12},
    {&ToolSettings::spray_density, 10, 1000},
    {&ToolSettings::gradient_type, 0, 1},
};

// The Preferences choices, and sizes the window and the dock take from the
// file: a window of a billion pixels is no window.
constexpr FloatRow<AppSettings> kAppFloats[] = {
    {&AppSettings::ui_font_size, {11.0f, 18.0f}},
    {&AppSettings::panel_font_size, {12.0f, 16.0f}},
};
// control_range has no overload for window, layout or app fields, so these tables serve the
// clamping alone.
constexpr FloatRow<WindowSettings> kWindowFloats[] = {
    {&WindowSettings::width, {200.0f, 16384.0f}},
    {&WindowSettings::height, {150.0f, 16384.0f}},
};
constexpr FloatRow<PanelLayout> kLayoutFloats[] = {
    {&PanelLayout::sidebar_width, {36.0f, 72.0f}},
    {&PanelLayout::tool_settings_width, {0.0f, 16384.0f}},
};

// Clamps in place every field that has a row and leaves the other fields alone. With the range 1
// to 500, a size of 900 becomes 500 and 0.2 becomes 1, while infinity or NaN takes the value from
// `defaults`. That default is stored as it is, without being clamped, so it should lie within the
// range itself.
template <class Record, std::size_t N>
void clamp_floats(Record& record, const FloatRow<Record> (&rows)[N], const Record& defaults = Record{}) {
    for (const auto& [field, range] : rows) {
        float& v = record.*field;
        // The finite test has to come first: comparisons with NaN are false, so std::clamp would
        // hand NaN back unchanged.
        v = std::isfinite(v) ? std::clamp(v, range.min, range.max) : defaults.*field;
    }
}

// Searches row by row; the first match wins if a field is listed twice. The pointer leads into a
// constant table of static storage, so callers may keep it and must not free it.
template <class Record, std::size_t N>
const ControlRange* find_range(const FloatRow<Record> (&rows)[N], float Record::*field) {
    for (const auto& row : rows)
        if (row.field == field) return &row.range;
    return nullptr;
}

}  // namespace

// The record type of the member pointer selects the overload, which is how within_control reaches
// the right table. A float field without a row gives null, and within_control then returns the
// value unchanged.
const ControlRange* control_range(float ToolSettings::*field) { return find_range(kToolFloats, field); }

const ControlRange* control_range(float BrushParams::*field) { return find_range(kBrushFloats, field); }

// Changes the record in place and reports nothing, so a caller that wants to tell the user about a
// changed value has to compare for itself.
void clamp_to_controls(AppSettings& settings) {
    ToolSettings& tools = settings.tool_settings;
    clamp_floats(tools, kToolFloats);
    // The fallback is the brush inside a default ToolSettings, not a bare BrushParams{}, so a
    // value that is not finite returns to what the tools start with even where the two differ.
    clamp_floats(tools.brush, kBrushFloats, ToolSettings{}.brush);
    // Runs before the sample size is made odd: 0 becomes 1, 100 becomes 31, and an even 4 passes
    // here and becomes 5 below.
    for (const auto& [field, min, max] : kToolCounts) tools.*field = std::clamp(tools.*field, min, max);
    // The sample is a square around the pressed pixel: an even size would be
    // shown as such and sampled one larger, as the panel's slider never gives.
    tools.recolor_sample_size |= 1u;
    // Unsigned, so only the upper end needs a check. The explicit type is needed because the
    // literal is an int and std::min wants both arguments alike.
    tools.brush_stabilizer_samples = std::min<std::uint8_t>(tools.brush_stabilizer_samples, 64);
    clamp_floats(settings, kAppFloats);
    clamp_floats(settings.window, kWindowFloats);
    clamp_floats(settings.panel_layout, kLayoutFloats);
    // Values 0 to 3 pass; a 7 becomes 3, not the default.
    settings.canvas_bg = std::min<std::uint8_t>(settings.canvas_bg, 3);
    // 0 is within range and stays 0; 45 becomes 30.
    settings.auto_save_interval = std::min<std::uint32_t>(settings.auto_save_interval, 30);
    settings.script_time_limit = std::clamp(settings.script_time_limit, kMinScriptTimeLimit, kMaxScriptTimeLimit);
}

}  // namespace mesk::ordra_gui
