#pragma once
// The live tool state: the current tool, the brush values strokes read, and
// the pointer state of the running stroke.

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/engine_api/tool.hpp>
#include "messages/types.hpp"
#include "tools/stroke_path.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

using Instant = std::chrono::steady_clock::time_point;

struct ToolState {
    engine_api::Tool tool;  // Brush
    bool stroke_active = false;
    bool space_held = false;
    std::optional<Instant> last_stroke_time;
    std::optional<std::pair<float, float>> last_stroke_point;
    float velocity_pressure = 1.0f;
    float stroke_elapsed = 0.0f;
    Instant created_at;
    Instant last_input_instant;
    Instant last_press_instant;
    std::optional<std::pair<float, float>> last_press_point;
    // The stroke's pointer smoothing and dab path (Brush and Eraser).
    PointStabilizer stabilizer;
    std::optional<StrokePathSmoother> stroke_curve;
    // The live brush size and the Shift-drag resize.
    float brush_size = 10.0f;
    bool resizing_brush = false;
    std::optional<std::pair<float, float>> resize_anchor;
    float resize_start_size = 10.0f;

    // The live brush: the brush engine's type and the parameters strokes
    // read, each named after its persisted tool-settings key.
    BrushType brush_type = BrushType::Default;
    float brush_opacity = 1.0f;
    float brush_hardness = 0.8f;
    float brush_spacing = 1.0f;
    float brush_flow = 1.0f;
    float brush_velocity_amount = 0.5f;
    float brush_variant_amount = 0.0f;
    float brush_angle = 0.0f;
    float brush_roundness = 1.0f;
    float brush_size_variance = 0.0f;
    float brush_angle_variance = 0.0f;
    float brush_cyclic_speed = 0.5f;
    float brush_jitter = 0.0f;
    float brush_scatter = 0.0f;
    float brush_density = 1.0f;
    float brush_rotation_random = 0.0f;
    float brush_time_size_start = 1.0f;
    float brush_time_size_end = 1.0f;
    float brush_time_opacity_start = 1.0f;
    float brush_time_opacity_end = 1.0f;
    float brush_time_angle_start = 0.0f;
    float brush_time_angle_end = 0.0f;
    float brush_smudge_rate = 0.0f;
    float brush_color_rate = 1.0f;
    float brush_paint_thickness = 0.0f;
    float brush_impasto_depth = 0.0f;
    float brush_impasto_angle = 45.0f;
    float brush_impasto_altitude = 45.0f;
    float brush_wetness_deposit = 0.0f;
    float brush_pickup_rate = 0.0f;
    float brush_pigment_mix = 0.0f;
    float brush_streak_preservation = 0.0f;
    float brush_drying_half_life = 0.0f;
    bool brush_color_variant = false;
    bool brush_cyclic_color = false;
    bool brush_drawing_angle = false;
    bool brush_time_enabled = false;
    // The chosen brush preset, whose tip gives the tip shape, and the user's own presets.
    std::optional<brush_engine::BrushPreset> selected_preset;
    std::vector<brush_engine::BrushPreset> custom_brushes;

    static ToolState create();
};

}  // namespace mesk::ordra_gui
