// Brush choice, the Brushes panel's categories and the brush size.
#include "app/handlers.hpp"
#include "settings/control_ranges.hpp"
#include "document/document_tab.hpp"
#include "messages/brushes.hpp"
#include "messages/tool_choice.hpp"
#include "tools/tool_traits.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/brush_engine/preset_catalogues.hpp>

#include <algorithm>

namespace mesk::ordra_gui::handlers {

using protocol::ToolKind;

namespace {

// The setting that holds the size of a tool painting at a size of its own
// (Pen, Spray, Recolor, the retouch tools, Clone Stamp); null for the others,
// which share the brush size.
float* own_size_setting(ToolSettings& s, ToolKind kind) {
    return tool_traits(kind).own_size ? tool_size_field(s, kind) : nullptr;
}

float clamp_size(float v) { return controls::kSize.clamp(v); }

void capture_and_save(App& app) {
    app.settings.capture_tool_settings(app.tool_state);
    app.save_settings();
}

// Painting from the Brushes panel always paints with the Brush.
void ensure_brush(App& app) {
    if (app.tool_state.tool.kind == ToolKind::Brush) return;
    group::ToolChoice choice = msg::SelectTool{protocol::Tool{ToolKind::Brush}};
    (void)handle(app, choice);
}

using brush_engine::BrushParams;

// The paint a wet or thick style lays: what a brush chosen by its style
// takes from the style's own preset, so that it mixes and smears from the
// start. Its size, opacity and shape stay the user's.
constexpr float BrushParams::*kPaintValues[] = {
    &BrushParams::smudge_rate, &BrushParams::color_rate, &BrushParams::paint_thickness,
    &BrushParams::impasto_depth, &BrushParams::impasto_angle, &BrushParams::impasto_altitude,
    &BrushParams::wetness_deposit, &BrushParams::pickup_rate, &BrushParams::pigment_mix,
    &BrushParams::streak_preservation, &BrushParams::drying_half_life_secs,
};

ui::Task brushes(App& app, msg::SelectBrushStyle& m) {
    log::info(kAppLogTarget, "Brush style selected: {}",
              brush_engine::brush_type_name(static_cast<std::uint32_t>(m.brush_type)));
    ensure_brush(app);
    ToolState& t = app.tool_state;
    t.brush_type = m.brush_type;
    t.selected_preset.reset();
    const auto style = brush_engine::style_for_type(static_cast<std::uint32_t>(m.brush_type));
    if (brush_engine::is_wet_brush(style))
        if (const auto preset = brush_engine::style_preset(style))
            for (float BrushParams::*value : kPaintValues) t.brush.*value = preset->tip.*value;
    capture_and_save(app);
    app.sync_brush_to_document();
    return app.finish_update();
}

// What choosing a preset takes from its tip: every value its tile's preview
// is drawn with, so the first stroke paints as the tile shows. The roundness
// is the tip's, so the Roundness control starts from it.
constexpr float BrushParams::*kTipValues[] = {
    &BrushParams::size, &BrushParams::opacity, &BrushParams::hardness, &BrushParams::spacing,
    &BrushParams::flow, &BrushParams::jitter_amount, &BrushParams::scatter_amount, &BrushParams::angle,
    &BrushParams::roundness, &BrushParams::spray_particle_size, &BrushParams::variant_amount,
    &BrushParams::density, &BrushParams::rotation_random, &BrushParams::smudge_rate, &BrushParams::color_rate,
    &BrushParams::paint_thickness, &BrushParams::impasto_depth, &BrushParams::impasto_angle,
    &BrushParams::impasto_altitude, &BrushParams::wetness_deposit, &BrushParams::pickup_rate,
    &BrushParams::pigment_mix, &BrushParams::streak_preservation, &BrushParams::drying_half_life_secs,
};

ui::Task brushes(App& app, msg::SelectBrushPreset& m) {
    log::info(kAppLogTarget, "Brush preset selected: {}", m.preset.name);
    ensure_brush(app);
    ToolState& t = app.tool_state;
    const brush_engine::BrushTip& tip = m.preset.tip;
    t.brush_type = static_cast<BrushType>(brush_engine::brush_type_for_style(m.preset.style));
    for (float BrushParams::*value : kTipValues) t.brush.*value = tip.*value;
    // An imported set's tip may be larger than the Size control reaches.
    t.brush.size = clamp_size(t.brush.size);
    t.brush.spray_density = tip.spray_density;
    t.brush.color_variant = tip.color_variant;
    t.brush.drawing_angle = tip.drawing_angle;
    t.selected_preset = std::move(m.preset);
    capture_and_save(app);
    return app.finish_update();
}

ui::Task brushes(App& app, msg::ToggleBrushCategoryList&) {
    app.brush_category_list_open = !app.brush_category_list_open;
    return app.finish_update();
}

ui::Task brushes(App& app, msg::SelectBrushCategory& m) {
    app.brush_category = m.category;
    app.brush_category_list_open = false;
    return app.finish_update();
}

ui::Task brushes(App& app, msg::SetToolSize& m) {
    const float v = clamp_size(m.size);
    app.tool_state.brush.size = v;
    // The size of a tool that paints at a size of its own is that setting.
    const ToolKind kind = app.tool_state.tool.kind;
    if (float* own = own_size_setting(app.settings.tool_settings, kind)) *own = v;
    if (kind == ToolKind::CloneStamp) app.apply_clone_settings_to_document();
    capture_and_save(app);
    return app.finish_update();
}

ui::Task brushes(App& app, msg::AdjustBrushSize& m) {
    float* own = own_size_setting(app.settings.tool_settings, app.tool_state.tool.kind);
    if (!own) {
        app.tool_state.brush.size = controls::kSize.clamp(app.tool_state.brush.size + m.step);
        capture_and_save(app);
        return app.finish_update();
    }
    *own = controls::kSize.clamp(*own + m.step);
    app.tool_state.brush.size = *own;
    if (app.tool_state.tool.kind == ToolKind::CloneStamp) app.apply_clone_settings_to_document();
    app.save_settings();
    return ui::Task::none();
}

}  // namespace

ui::Task handle(App& app, group::Brushes& m) {
    return std::visit([&](auto& message) { return brushes(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
