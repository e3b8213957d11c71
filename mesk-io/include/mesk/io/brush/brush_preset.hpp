#pragma once
// The brush records the brush file readers produce: a style, the 33 settings
// of a tip, and a named preset.

#include <cstdint>
#include <string>
#include <vector>

namespace mesk::io {

enum class BrushStyle : std::uint8_t {
    Round = 0,
    Square,
    HardRound,
    SoftRound,
    Star,
    Noise,
    Texture,
    Spray,
    Pencil,
    Pen,
    Calligraphy,
    Oil,
    Charcoal,
    Leaf,
    Rock,
    Meadow,
    Wood,
    Watercolor,
    Marker,
    Sketch,
    Hatch,
    Glow,
    Airbrush,
    Crayon,
    WetPaint,
    InkPen,
    Clouds,
    Dirt,
    Tree,
    Bristle,
    Mixer,
    Blender,
    Bitmap = 32,
    Hairy,
    Smudge,
    PaletteKnife,
    DryBrush,
    RoundFan,
    FlatBrush,
};

struct BrushTip {
    BrushStyle style = BrushStyle::Round;
    float size = 10.0f;
    float opacity = 1.0f;
    float hardness = 0.8f;
    float spacing = 0.25f;
    float flow = 1.0f;
    float jitter_amount = 0.0f;
    float scatter_amount = 0.0f;
    float angle = 0.0f;
    float roundness = 1.0f;
    float spray_particle_size = 2.0f;
    std::uint32_t spray_density = 100;
    std::vector<std::uint8_t> bitmap_pixels;  // one coverage byte per pixel, rows top first
    std::uint32_t bitmap_w = 0;
    std::uint32_t bitmap_h = 0;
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

    bool operator==(const BrushTip&) const = default;
};

struct BrushPreset {
    std::string id;
    std::string name;
    std::string category;
    BrushTip tip;
    BrushStyle style = BrushStyle::Round;
    bool pressure_size = true;
    bool pressure_opacity = true;
    bool pressure_flow = true;
    float jitter_position = 0.0f;
    float jitter_angle = 0.0f;

    bool operator==(const BrushPreset&) const = default;
};

}  // namespace mesk::io
