// What the tools need of the application: the current tool's brush handed to
// the document's engine, the clone stamp's settings, the pressure of a
// stroke sample and combining a new selection with the previous one.
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "settings/control_ranges.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace mesk::ordra_gui {

namespace {

using protocol::ToolKind;

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// The edge settings of the tool that made a selection, on that selection
// alone (before it meets the previous one). The feather of the outline tools
// fades the edge out over its radius; without one, anti-aliasing softens the
// stair steps of a traced outline or a wand's region by one pixel (a
// rectangle's edges lie on pixel edges and stay hard).
void shape_new_selection(engine_api::Engine& engine, ToolKind tool, const ToolSettings& s) {
    const bool traced = tool == ToolKind::Lasso || tool == ToolKind::PolygonSelect;
    if ((traced || tool == ToolKind::Select) && s.select_feather > 0.0f)
        engine.feather_selection(std::min(s.select_feather, 250.0f));
    else if (s.selection_anti_alias && (traced || tool == ToolKind::MagicWand || tool == ToolKind::SmartSelect))
        engine.smooth_selection(1);
}

}  // namespace

void App::sync_brush_to_document() {
    if (documents.empty()) return;
    auto& engine = active_tab().engine;
    const ToolState& ts = tool_state;
    const ToolSettings& s = settings.tool_settings;
    const brush_engine::BrushTip* tip = ts.selected_preset ? &ts.selected_preset->tip : nullptr;
    engine_api::BrushSettings& b = engine.brush;

    // The live brush as it is: choosing a preset copied its tip's values into
    // it, and the controls change them from there. A selected preset gives
    // only its tip's picture.
    static_cast<brush_engine::BrushParams&>(b) = ts.brush;
    b.bitmap_pixels = tip ? tip->bitmap_pixels : std::vector<std::uint8_t>{};
    b.bitmap_w = tip ? tip->bitmap_w : 0;
    b.bitmap_h = tip ? tip->bitmap_h : 0;
    if (!tip) {
        b.spray_particle_size = 2.0f;
        b.spray_density = 100;
    }

    switch (ts.tool.kind) {
    case ToolKind::Pen:
        b.brush_type = brush_engine::brush_type_for_style(brush_engine::BrushStyle::Round);
        b.size = std::max(1.0f, s.pen_size);
        b.spacing = 0.05f;
        break;
    case ToolKind::Spray:
        b.brush_type = brush_engine::brush_type_for_style(brush_engine::BrushStyle::Spray);
        b.size = std::max(1.0f, s.spray_radius);
        b.spacing = 0.5f;
        b.spray_particle_size = s.spray_particle_size;
        b.spray_density = s.spray_density;
        break;
    default:
        b.brush_type = static_cast<std::uint32_t>(ts.brush_type);
        b.size = std::max(1.0f, ts.brush.size);
        break;
    }

    if (!brush_engine::is_wet_brush(brush_engine::style_for_type(b.brush_type))) b.wetness_deposit = 0.0f;
    b.ink_depletion = 0.3f;
    b.bristle_ink = false;
    b.time_enabled = ts.brush.time_enabled || ts.brush_cyclic_color;
    engine.rainbow_enabled = ts.brush_cyclic_color;
    engine.rainbow_hue_step = controls::kCyclicSpeed.clamp(ts.brush_cyclic_speed);
}

void App::apply_clone_settings_to_document() {
    if (documents.empty()) return;
    const ToolSettings& s = settings.tool_settings;
    engine_api::CloneStampSettings c;
    c.size = controls::kSize.clamp(finite_or(s.clone_size, ToolSettings{}.clone_size));
    c.opacity = std::clamp(finite_or(s.clone_opacity, 1.0f), 0.0f, 1.0f);
    c.hardness = 1.0f;
    c.smooth = std::clamp(finite_or(s.clone_smooth, 0.0f), 0.0f, 1.0f);
    c.color_variation_amount =
        s.clone_color_variation ? std::clamp(finite_or(s.clone_color_variation_amount, 0.0f), 0.0f, 1.0f) : 0.0f;
    c.aligned = s.clone_aligned;
    c.mirror_x = s.clone_mirror_x;
    c.mirror_y = s.clone_mirror_y;
    c.color_match = s.clone_color_match;
    c.snapshot_on_ctrl_alt_only = s.clone_snapshot_on_ctrl_alt_only;
    active_tab().engine.set_clone_settings(c);
}

float App::stroke_pressure(Instant t, std::pair<float, float> point) {
    ToolState& ts = tool_state;
    // A real pen pressure, unless "Pressure sensitivity" is switched off.
    const float pen = tablet_input->pressure();
    if (settings.pressure_sensitivity && std::abs(pen - 1.0f) >= 1e-6f) return pen;
    if (!settings.tool_settings.brush_velocity_pressure) return ts.velocity_pressure = 1.0f;
    const float a = std::clamp(settings.tool_settings.brush_velocity_amount, 0.0f, 1.0f);
    if (!(a > 0.001f)) return ts.velocity_pressure = 1.0f;
    if (!ts.last_stroke_point) return 1.0f;
    const float dt = std::chrono::duration<float>(t - ts.last_input_instant).count();
    if (!(dt > 0.001f)) return ts.velocity_pressure;
    const float dx = point.first - ts.last_stroke_point->first, dy = point.second - ts.last_stroke_point->second;
    const float speed = std::clamp(std::sqrt(dx * dx + dy * dy) / dt, 150.0f, 3200.0f);
    const float reduction = (speed - 150.0f) / 3050.0f * (a * 0.85f);
    const float target = std::clamp(1.0f - reduction, 0.1f, 1.0f);
    const float alpha = std::clamp(15.0f * dt, 0.1f, 0.4f);
    ts.velocity_pressure = alpha * target + (1.0f - alpha) * ts.velocity_pressure;
    return ts.velocity_pressure;
}

void App::commit_selection_mask(std::optional<std::vector<std::uint8_t>> previous) {
    DocumentTab& tab = active_tab();
    auto& engine = tab.engine;
    const SelectionCombineMode mode = selection::combine_mode(modifiers, tab.selection_mode);
    tab.selection_steps.record(engine.document.history, selection::KeptSelection::of(previous));
    tab.reselected = false;
    if (!engine.document.selection_mask) {
        tab.set_selection(std::nullopt);
        return;
    }
    shape_new_selection(engine, tool_state.tool.kind, settings.tool_settings);
    // Replacing keeps the new mask as it is: no copy of it to make.
    if (previous && mode != SelectionCombineMode::Replace) {
        std::vector<std::uint8_t> combined = selection::combine_masks(*previous, *engine.document.selection_mask, mode);
        if (combined.size() == engine.document.selection_mask->size()) engine.set_selection_mask(std::move(combined));
    }
    tab.selection_sync_pending = true;
}

}  // namespace mesk::ordra_gui
