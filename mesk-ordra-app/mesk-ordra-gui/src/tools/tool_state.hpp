#pragma once
// The live tool state: the current tool, the brush values strokes read, and
// the pointer state of the running stroke.

#include <mesk/brush_engine/brush_params.hpp>
#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/protocol/tool.hpp>
#include "messages/types.hpp"
#include "tools/stroke_path.hpp"
#include "tools/tool_settings.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace mesk::ordra_gui {

using Instant = std::chrono::steady_clock::time_point;

struct ToolState {
    protocol::Tool tool;  // Brush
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
    // The Shift-drag resize of the brush size.
    bool resizing_brush = false;
    std::optional<std::pair<float, float>> resize_anchor;
    float resize_start_size = 10.0f;

    // The live brush strokes read: the brush engine's type and parameters
    // (persisted under the tool settings' brush_ keys), and the dynamics the
    // application applies itself.
    BrushType brush_type = BrushType::Default;
    // Dabs 12 % of their size apart: the closed stroke the window's point
    // steps give a brush at full pressure.
    brush_engine::BrushParams brush{.spacing = kDefaultLiveSpacing};
    float brush_velocity_amount = 0.5f;
    float brush_angle_variance = 0.0f;
    float brush_cyclic_speed = 0.5f;
    bool brush_cyclic_color = false;
    // The chosen brush preset, whose tip gives the tip shape, and the user's own presets.
    std::optional<brush_engine::BrushPreset> selected_preset;
    std::vector<brush_engine::BrushPreset> custom_brushes;

    static ToolState create();
};

}  // namespace mesk::ordra_gui
