#pragma once
// The painting parameters of a brush, defined once: a preset's tip, the
// engine's current brush, a stroke request, the tool state and the settings
// file all hold this record, so a new parameter is one field here.

#include <cstdint>

namespace mesk::brush_engine {

struct BrushParams {
    float size = 10.0f;
    float opacity = 1.0f;
    float hardness = 0.8f;
    float spacing = 0.25f;
    float flow = 1.0f;
    float jitter_amount = 0.0f;
    float scatter_amount = 0.0f;
    float angle = 0.0f;  // radians
    float roundness = 1.0f;  // short over long axis of an elliptical dab
    float spray_particle_size = 2.0f;
    std::uint32_t spray_density = 100;
    bool color_variant = false;
    float variant_amount = 0.0f;
    float density = 1.0f;
    bool drawing_angle = false;
    float rotation_random = 0.0f;
    float smudge_rate = 0.0f;
    float color_rate = 1.0f;
    float paint_thickness = 0.0f;
    float impasto_depth = 0.0f;
    float impasto_angle = 45.0f;
    float impasto_altitude = 45.0f;
    bool bristle_ink = false;
    float ink_depletion = 0.3f;
    float wetness_deposit = 0.0f;
    float pickup_rate = 0.0f;
    float pigment_mix = 0.0f;
    float streak_preservation = 0.0f;
    float drying_half_life_secs = 0.0f;
    // Size, opacity and angle factors along a stroke's time, when enabled.
    bool time_enabled = false;
    float time_size_start = 1.0f;
    float time_size_end = 1.0f;
    float time_opacity_start = 1.0f;
    float time_opacity_end = 1.0f;
    float time_angle_start = 0.0f;
    float time_angle_end = 0.0f;

    bool operator==(const BrushParams&) const = default;
};

}  // namespace mesk::brush_engine
