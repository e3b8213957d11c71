#pragma once
// The persisted options of every tool, written to the settings file under
// "tool_settings". Most options are read and written here directly; the
// brush's working values also live in ToolState, and the bridge below keeps
// the two in step.

#include "messages/types.hpp"

#include <mesk/brush_engine/brush_params.hpp>

#include <cstdint>
#include <string>

namespace mesk::ordra_gui {

struct ToolState;

// The spacing a brush starts with when no preset is chosen: dabs 12 % of
// their size apart, the closed stroke the window's point steps give a brush
// at full pressure.
inline constexpr float kDefaultLiveSpacing = 0.12f;

// The settings file writes these in the order of its table in tool_settings_json.cpp.
struct ToolSettings {
    float clone_size = 40.0f;
    float clone_opacity = 1.0f;
    float clone_hardness = 0.75f;
    float clone_smooth = 0.0f;
    bool clone_aligned = true;
    bool clone_mirror_x = false;
    bool clone_mirror_y = false;
    bool clone_color_match = false;
    bool clone_snapshot_on_ctrl_alt_only = false;
    bool clone_color_variation = false;
    float clone_color_variation_amount = 0.0f;
    // The brush's parameters, written under brush_ keys (the roundness as
    // "brush_size_variance"); spray particle size, spray density, bristle ink
    // and ink depletion are not kept.
    brush_engine::BrushParams brush{.size = 20.0f, .spacing = kDefaultLiveSpacing, .roundness = 0.0f};
    std::uint8_t brush_stabilizer_samples = 0;
    bool brush_velocity_pressure = false;
    float brush_velocity_amount = 0.5f;
    float brush_angle_variance = 0.0f;
    bool brush_cyclic_color = false;
    float brush_cyclic_speed = 0.5f;
    // The chosen brush: its style by the name the style is written as in
    // JSON ("Default" for the start brush), and the id of the chosen preset
    // (empty when the style was chosen alone). The preset's values are not
    // applied again on loading: the brush values above are the user's.
    std::string brush_style = "Default";
    std::string brush_preset;
    float eraser_size = 20.0f;
    float eraser_opacity = 1.0f;
    float pen_size = 2.0f;
    float pen_opacity = 1.0f;
    float spray_radius = 40.0f;
    float spray_opacity = 0.5f;
    float recolor_size = 40.0f;
    float recolor_opacity = 1.0f;
    float recolor_hardness = 0.45f;
    float recolor_tolerance = 0.595f;
    std::uint32_t recolor_sample_size = 3;
    bool recolor_preserve_alpha = true;
    bool recolor_single_sample = false;
    bool recolor_complete_partial = true;
    std::uint32_t recolor_mode = 0;
    bool recolor_contiguous = true;
    float red_eye_size = 30.0f;
    float red_eye_opacity = 1.0f;
    float red_eye_tolerance = 0.2f;
    float spot_size = 20.0f;
    float spot_opacity = 1.0f;
    float gradient_opacity = 1.0f;
    float flood_fill_tolerance = 32.0f;
    float magic_wand_tolerance = 16.0f;
    float select_feather = 0.0f;
    float text_size = 24.0f;
    float vector_stroke_width = 1.0f;
    float vector_opacity = 1.0f;
    bool vector_fill = true;
    float vector_radius = 0.0f;
    std::uint32_t vector_points = 5;
    std::uint32_t vector_sides = 6;
    float spray_particle_size = 4.0f;
    std::uint32_t spray_density = 80;
    std::uint32_t gradient_type = 0;
    bool selection_contiguous = true;
    bool selection_anti_alias = true;
    std::string text_font = "Arial";
    float text_angle = 0.0f;
    TextOrigin text_origin = TextOrigin::TopLeft;
    float vector_angle = 0.0f;
    bool tool_apply_to_new_layer = true;
    std::string last_active_tool = "Brush";

    friend bool operator==(const ToolSettings&, const ToolSettings&) = default;

    // Every field back to its default, except the remembered tool.
    void reset_to_defaults();
};

// The bridge between the stored options and the live tool state: apply copies
// the brush and the application's brush dynamics into the tool state and
// re-selects the remembered tool; capture copies them back and remembers the
// current tool.
void apply_tool_settings(const ToolSettings& settings, ToolState& state);
void capture_tool_settings(ToolSettings& settings, const ToolState& state);

}  // namespace mesk::ordra_gui
