// The tool settings record's reset and its bridge to the live tool state.

#include "tools/tool_settings.hpp"
#include "tools/tool_state.hpp"
#include "tools/tool_traits.hpp"

#include <mesk/brush_engine/brush_json.hpp>
#include <mesk/brush_engine/preset_catalogues.hpp>
#include <mesk/protocol/tool.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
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

// The start brush's own name: its type has no style of its own (it paints
// as Round), and the Brushes panel shows it beside Round.
constexpr std::string_view kStartBrushName = "Default";

std::string brush_style_name(BrushType type) {
    if (type == BrushType::Default) return std::string(kStartBrushName);
    return std::string(
        brush_engine::style_variant_name(brush_engine::style_for_type(static_cast<std::uint32_t>(type))));
}

// The brush type a stored name gives; a name no style has is the start brush.
BrushType stored_brush_type(std::string_view name) {
    for (std::size_t i = 0; i < brush_engine::kBrushStyleVariantNames.size(); ++i)
        if (brush_engine::kBrushStyleVariantNames[i] == name)
            return static_cast<BrushType>(brush_engine::brush_type_for_style(static_cast<brush_engine::BrushStyle>(i)));
    return BrushType::Default;
}

// The preset of that id among the built-in and the user's presets, when it
// paints with the stored style: a preset that was chosen alters only the
// brush's tip picture and the panel's highlight, never the stored values.
std::optional<brush_engine::BrushPreset> stored_preset(std::string_view id, BrushType type,
                                                       const std::vector<brush_engine::BrushPreset>& custom) {
    if (id.empty() || type == BrushType::Default) return std::nullopt;
    auto fits = [&](const brush_engine::BrushPreset& p) {
        return p.id == id && brush_engine::brush_type_for_style(p.style) == static_cast<std::uint32_t>(type);
    };
    for (const auto& p : custom)
        if (fits(p)) return p;
    for (auto&& list : {brush_engine::builtin_watercolor_presets(), brush_engine::builtin_dry_media_presets(),
                        brush_engine::builtin_ink_presets(), brush_engine::builtin_paint_presets(),
                        brush_engine::builtin_digital_presets()})
        for (const auto& p : list)
            if (fits(p)) return p;
    return std::nullopt;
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
    state.brush_type = stored_brush_type(settings.brush_style);
    state.selected_preset = stored_preset(settings.brush_preset, state.brush_type, state.custom_brushes);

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
    settings.brush_style = brush_style_name(state.brush_type);
    settings.brush_preset = state.selected_preset ? state.selected_preset->id : std::string();
    settings.last_active_tool = protocol::tool_name(remembered_tool(state.tool));
}

}  // namespace mesk::ordra_gui
