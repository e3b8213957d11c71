// The tool settings record's reset and its bridge to the live tool state.

#include "tools/tool_settings.hpp"
#include "tools/tool_state.hpp"
#include "tools/tool_traits.hpp"

#include <mesk/protocol/tool.hpp>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

namespace mesk::ordra_gui {

namespace {

using protocol::Tool;
using protocol::ToolKind;

// The application's brush dynamics, with a live copy in ToolState under the
// same name.
constexpr std::pair<float ToolSettings::*, float ToolState::*> kBridgedF32[] = {
    {&ToolSettings::brush_velocity_amount, &ToolState::brush_velocity_amount},
    {&ToolSettings::brush_angle_variance, &ToolState::brush_angle_variance},
    {&ToolSettings::brush_cyclic_speed, &ToolState::brush_cyclic_speed},
};

// The roundness a stored value gives: files written before the Roundness
// control drove the tip kept 0 there, which would paint a thin line.
float stored_roundness(float v) {
    if (!(v > 0.0f)) return 1.0f;
    return std::min(v, 1.0f);
}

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
    state.brush = settings.brush;
    state.brush.roundness = stored_roundness(settings.brush.roundness);
    for (const auto& [stored, live] : kBridgedF32) state.*live = settings.*stored;
    state.brush_cyclic_color = settings.brush_cyclic_color;

    // A custom shape is not matched: its number may name no shape any more.
    for (auto k = static_cast<int>(ToolKind::Pen); k <= static_cast<int>(ToolKind::CloneStamp); ++k) {
        const Tool tool{static_cast<ToolKind>(k)};
        if (protocol::tool_name(tool) == settings.last_active_tool) {
            state.tool = remembered_tool(tool);
            break;
        }
    }
    // A tool with a size of its own starts with that size in the controls.
    if (tool_traits(state.tool.kind).own_size)
        if (const float* size = tool_size_field(settings, state.tool.kind)) state.brush.size = *size;
}

void capture_tool_settings(ToolSettings& settings, const ToolState& state) {
    // A tool with a size of its own holds the live brush size; the painting
    // tools' own size stays as it was.
    const float shared_brush_size = settings.brush.size;
    settings.brush = state.brush;
    if (tool_traits(state.tool.kind).own_size) settings.brush.size = shared_brush_size;
    for (const auto& [stored, live] : kBridgedF32) settings.*stored = state.*live;
    settings.brush_cyclic_color = state.brush_cyclic_color;
    settings.last_active_tool = protocol::tool_name(remembered_tool(state.tool));
}

}  // namespace mesk::ordra_gui
