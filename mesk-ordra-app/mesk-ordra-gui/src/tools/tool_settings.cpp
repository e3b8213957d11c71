// The tool settings record's reset and its bridge to the live tool state.

#include "tools/tool_settings.hpp"
#include "tools/tool_state.hpp"
#include "tools/tool_traits.hpp"

#include <mesk/engine_api/tool.hpp>

#include <iterator>
#include <string>
#include <utility>

namespace mesk::ordra_gui {

namespace {

using engine_api::Tool;
using engine_api::ToolKind;

// The brush values with a live copy in ToolState under the same name. The
// spacing has one too, but its own message keeps the two in step.
constexpr std::pair<float ToolSettings::*, float ToolState::*> kBridgedF32[] = {
    {&ToolSettings::brush_size, &ToolState::brush_size},
    {&ToolSettings::brush_opacity, &ToolState::brush_opacity},
    {&ToolSettings::brush_hardness, &ToolState::brush_hardness},
    {&ToolSettings::brush_flow, &ToolState::brush_flow},
    {&ToolSettings::brush_velocity_amount, &ToolState::brush_velocity_amount},
    {&ToolSettings::brush_variant_amount, &ToolState::brush_variant_amount},
    {&ToolSettings::brush_angle, &ToolState::brush_angle},
    {&ToolSettings::brush_size_variance, &ToolState::brush_size_variance},
    {&ToolSettings::brush_angle_variance, &ToolState::brush_angle_variance},
    {&ToolSettings::brush_cyclic_speed, &ToolState::brush_cyclic_speed},
    {&ToolSettings::brush_jitter, &ToolState::brush_jitter},
    {&ToolSettings::brush_scatter, &ToolState::brush_scatter},
    {&ToolSettings::brush_density, &ToolState::brush_density},
    {&ToolSettings::brush_rotation_random, &ToolState::brush_rotation_random},
    {&ToolSettings::brush_time_size_start, &ToolState::brush_time_size_start},
    {&ToolSettings::brush_time_size_end, &ToolState::brush_time_size_end},
    {&ToolSettings::brush_time_opacity_start, &ToolState::brush_time_opacity_start},
    {&ToolSettings::brush_time_opacity_end, &ToolState::brush_time_opacity_end},
    {&ToolSettings::brush_time_angle_start, &ToolState::brush_time_angle_start},
    {&ToolSettings::brush_time_angle_end, &ToolState::brush_time_angle_end},
    {&ToolSettings::brush_smudge_rate, &ToolState::brush_smudge_rate},
    {&ToolSettings::brush_color_rate, &ToolState::brush_color_rate},
    {&ToolSettings::brush_paint_thickness, &ToolState::brush_paint_thickness},
    {&ToolSettings::brush_impasto_depth, &ToolState::brush_impasto_depth},
    {&ToolSettings::brush_impasto_angle, &ToolState::brush_impasto_angle},
    {&ToolSettings::brush_impasto_altitude, &ToolState::brush_impasto_altitude},
    {&ToolSettings::brush_wetness_deposit, &ToolState::brush_wetness_deposit},
    {&ToolSettings::brush_pickup_rate, &ToolState::brush_pickup_rate},
    {&ToolSettings::brush_pigment_mix, &ToolState::brush_pigment_mix},
    {&ToolSettings::brush_streak_preservation, &ToolState::brush_streak_preservation},
    {&ToolSettings::brush_drying_half_life, &ToolState::brush_drying_half_life},
};
static_assert(std::size(kBridgedF32) == 31);

constexpr std::pair<bool ToolSettings::*, bool ToolState::*> kBridgedBool[] = {
    {&ToolSettings::brush_color_variant, &ToolState::brush_color_variant},
    {&ToolSettings::brush_cyclic_color, &ToolState::brush_cyclic_color},
    {&ToolSettings::brush_drawing_angle, &ToolState::brush_drawing_angle},
    {&ToolSettings::brush_time_enabled, &ToolState::brush_time_enabled},
};

// The assistant tools are remembered as the brush: they need a running
// service, so a restart goes back to plain painting.
Tool remembered_tool(Tool tool) {
    switch (tool.kind) {
        case ToolKind::SmartPatch:
        case ToolKind::AiObjectRemoval:
        case ToolKind::SmartSelect:
        case ToolKind::VisionSelect: return Tool{ToolKind::Brush};
        default: return tool;
    }
}

}  // namespace

void ToolSettings::reset_to_defaults() {
    std::string kept = std::move(last_active_tool);
    *this = ToolSettings{};
    last_active_tool = std::move(kept);
}

void apply_tool_settings(const ToolSettings& settings, ToolState& state) {
    for (const auto& [stored, live] : kBridgedF32) state.*live = settings.*stored;
    for (const auto& [stored, live] : kBridgedBool) state.*live = settings.*stored;

    // A custom shape is not matched: its number may name no shape any more.
    for (auto k = static_cast<int>(ToolKind::Pen); k <= static_cast<int>(ToolKind::CloneStamp); ++k) {
        const Tool tool{static_cast<ToolKind>(k)};
        if (engine_api::tool_name(tool) == settings.last_active_tool) {
            state.tool = remembered_tool(tool);
            return;
        }
    }
}

void capture_tool_settings(ToolSettings& settings, const ToolState& state) {
    // A tool with a size of its own holds the live brush size; the painting
    // tools' own size stays as it was.
    const float shared_brush_size = settings.brush_size;
    for (const auto& [stored, live] : kBridgedF32) settings.*stored = state.*live;
    if (tool_traits(state.tool.kind).own_size) settings.brush_size = shared_brush_size;
    for (const auto& [stored, live] : kBridgedBool) settings.*stored = state.*live;
    settings.last_active_tool = engine_api::tool_name(remembered_tool(state.tool));
}

}  // namespace mesk::ordra_gui
