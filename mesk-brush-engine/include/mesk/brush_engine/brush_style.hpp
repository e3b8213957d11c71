#pragma once
// Brush records shared by the brush engine, the panels, the settings file and
// the importers: the style (dab model), the 33 settings of one tip, and a
// named preset. Also the two numberings of the styles: the style index the
// renderer switches on, and the brush type number the engine's current brush
// and the display names use (type = index up to 31, index + 1 above; type 32
// is a second "Round").

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::brush_engine {

enum class BrushStyle : std::uint32_t {
    Round = 0, Square, HardRound, SoftRound, Star, Noise, Texture, Spray, Pencil, Pen,
    Calligraphy, Oil, Charcoal, Leaf, Rock, Meadow, Wood, Watercolor, Marker, Sketch,
    Hatch, Glow, Airbrush, Crayon, WetPaint, InkPen, Clouds, Dirt, Tree, Bristle,
    Mixer, Blender, Bitmap, Hairy, Smudge, PaletteKnife, DryBrush, RoundFan, FlatBrush,
};

inline constexpr std::uint32_t kBrushStyleCount = 39;
inline constexpr std::uint32_t kBrushTypeCount = 40;

// Display names by brush type number (entry 32 reads "Round").
extern const std::array<std::string_view, kBrushTypeCount> brush_type_names;
// Style index by brush type number.
extern const std::array<std::uint32_t, kBrushTypeCount> brush_style_for_type;

// The style of a brush type; types beyond the table paint as Round.
BrushStyle style_for_type(std::uint32_t brush_type);
// The brush type number of a style (the inverse of brush_style_for_type).
std::uint32_t brush_type_for_style(BrushStyle style);
// The display name of a brush type; "Round" beyond the table.
std::string_view brush_type_name(std::uint32_t brush_type);
// The variant name a style is written as in JSON ("HardRound", ...).
std::string_view style_variant_name(BrushStyle style);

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
    std::vector<std::uint8_t> bitmap_pixels{};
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

    // The preset's style is always the tip's; all pressure switches on.
    static BrushPreset make(std::string id, std::string name, std::string category, BrushTip tip);
    bool operator==(const BrushPreset&) const = default;
};

}  // namespace mesk::brush_engine
