#pragma once
// The engine's current brush: the painting parameters of a preset tip plus
// the stroke dynamics. The window writes it from the current tool; strokes
// read a copy per call.

#include <cstdint>
#include <vector>

namespace mesk::engine_api {

struct BrushSettings {
    std::vector<std::uint8_t> bitmap_pixels{};  // tip image of the Bitmap type, bitmap_w x bitmap_h
    std::uint32_t brush_type = 0;  // 0..39: 0..31 the styles 0..31, 32 a second Round, 33..39 the styles 32..38
    float size = 10.0f;
    float opacity = 1.0f;
    float hardness = 0.8f;
    float spacing = 0.25f;
    float jitter_amount = 0.0f;
    float scatter_amount = 0.0f;
    float angle = 0.0f;
    float roundness = 1.0f;
    float spray_particle_size = 2.0f;
    std::uint32_t spray_density = 100;
    std::uint32_t bitmap_w = 0;
    std::uint32_t bitmap_h = 0;
    float flow = 1.0f;
    float variant_amount = 0.0f;
    float density = 1.0f;
    float rotation_random = 0.0f;
    float time_size_start = 1.0f;
    float time_size_end = 1.0f;
    float time_opacity_start = 1.0f;
    float time_opacity_end = 1.0f;
    float time_angle_start = 0.0f;
    float time_angle_end = 0.0f;
    float smudge_rate = 0.0f;
    float color_rate = 1.0f;
    float paint_thickness = 0.0f;
    float impasto_depth = 0.0f;
    float impasto_angle = 45.0f;
    float impasto_altitude = 45.0f;
    float ink_depletion = 0.3f;
    float wetness_deposit = 0.0f;
    float pickup_rate = 0.0f;
    float pigment_mix = 0.0f;
    float streak_preservation = 0.0f;
    float drying_half_life_secs = 0.0f;
    bool color_variant = false;
    bool drawing_angle = false;
    bool time_enabled = false;
    bool bristle_ink = false;
};

}  // namespace mesk::engine_api
