#pragma once
// Brush records shared by the brush engine, the panels, the settings file and
// the importers: the style (dab model), one tip (its painting parameters and picture), and a
// named preset. Also the two numberings of the styles: the style index the
// renderer switches on, and the brush type number the engine's current brush
// and the display names use (type = index up to 31, index + 1 above; type 32
// is a second "Round").

#include "mesk/brush_engine/brush_params.hpp"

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
// The paint a style lays down, by name: one table in brush_style.cpp.
// Thick paint shows the thickness and impasto options; wet brushes carry the
// wetness deposit, pickup, mixing and drying options; a few styles always
// paint through the wet model, whatever their deposit.
bool lays_thick_paint(BrushStyle style);
bool is_wet_brush(BrushStyle style);
bool always_paints_wet(BrushStyle style);
// The styles an interactive stroke stamps as the tip itself (round, pictured
// or the dry thick-paint tips from Hairy on), one dab at a time, turned and
// squashed by the tip's angle and roundness; the rest go through the stroke
// renderer's models.
bool stamps_tip_dabs(BrushStyle style);

// The variant name a style is written as in JSON ("HardRound", ...).
std::string_view style_variant_name(BrushStyle style);

// One tip: its style and picture, and the painting parameters.
struct BrushTip : BrushParams {
    BrushStyle style = BrushStyle::Round;
    std::vector<std::uint8_t> bitmap_pixels{};
    std::uint32_t bitmap_w = 0;
    std::uint32_t bitmap_h = 0;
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
