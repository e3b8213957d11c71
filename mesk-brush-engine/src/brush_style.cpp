/*
 * Answers questions about brush styles from fixed tables: what a brush is called, which style a
 * brush type stands for, and whether a style paints wet, thick or as plain dabs. Types and styles
 * are two numberings that agree up to 31 and are one apart after that, because type 32 is a second
 * Round. The wetness questions all go through one lookup in a small paint table, where a missing
 * style means dry. It also assembles presets from a tip.
 */
#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/brush_json.hpp"

#include <utility>

namespace mesk::brush_engine {

// Indexed by brush type, not by style, which is why Round appears twice, at 0 and at 32.
const std::array<std::string_view, kBrushTypeCount> brush_type_names = {
    "Round",  "Square",  "Hard Round", "Soft Round", "Star",     "Noise",       "Texture",   "Spray",
    "Pencil", "Pen",     "Calligraphy", "Oil",       "Charcoal", "Leaf",        "Rock",      "Meadow",
    "Wood",   "Watercolor", "Marker",  "Sketch",     "Hatch",    "Glow",        "Airbrush",  "Crayon",
    "Wet Paint", "Ink Pen", "Clouds",  "Dirt",       "Tree",     "Bristle",     "Mixer",     "Blender",
    "Round",  "Bitmap",  "Hairy",      "Smudge",     "Palette Knife", "Dry Brush", "Round Fan", "Flat Brush",
};

namespace {
constexpr std::array<std::uint32_t, kBrushTypeCount> make_style_table() {
    std::array<std::uint32_t, kBrushTypeCount> t{};
    // Type 32 shares style 0, so each later type sits one above its style: type 33 gives style 32
    // and type 39 gives style 38.
    for (std::uint32_t i = 0; i < kBrushTypeCount; ++i) t[i] = i < 32 ? i : (i == 32 ? 0 : i - 1);
    return t;
}

// The paint of each style. Thick paint is always wet.
enum class Paint : std::uint8_t { Dry, Wet, Thick };
struct StylePaint {
    BrushStyle style;
    Paint paint;
    bool always_wet = false;  // paints through the wet model even without a deposit
};
// Only wet and thick styles belong here. is_wet_brush takes mere presence in the table as wet, so
// a row marked Dry would turn that style wet.
constexpr StylePaint kStylePaint[] = {
    {BrushStyle::Oil, Paint::Thick, true},      {BrushStyle::Watercolor, Paint::Wet},
    {BrushStyle::WetPaint, Paint::Wet, true},   {BrushStyle::Bristle, Paint::Thick},
    {BrushStyle::Mixer, Paint::Thick, true},    {BrushStyle::Blender, Paint::Wet, true},
    {BrushStyle::Hairy, Paint::Thick},          {BrushStyle::Smudge, Paint::Thick, true},
    {BrushStyle::PaletteKnife, Paint::Thick},   {BrushStyle::DryBrush, Paint::Thick},
    {BrushStyle::RoundFan, Paint::Thick},       {BrushStyle::FlatBrush, Paint::Thick},
};

constexpr const StylePaint* paint_of(BrushStyle style) {
    for (const StylePaint& p : kStylePaint)
        if (p.style == style) return &p;
    return nullptr;
}

}  // namespace

bool lays_thick_paint(BrushStyle style) {
    const StylePaint* p = paint_of(style);
    return p && p->paint == Paint::Thick;
}
bool is_wet_brush(BrushStyle style) { return paint_of(style) != nullptr; }
bool always_paints_wet(BrushStyle style) {
    const StylePaint* p = paint_of(style);
    return p && p->always_wet;
}

// Depends on the order of the enumerators: those after Blender stamp dabs unless they always paint
// wet, as Smudge does.
bool stamps_tip_dabs(BrushStyle style) {
    if (style == BrushStyle::Round || style == BrushStyle::HardRound || style == BrushStyle::SoftRound) return true;
    return style > BrushStyle::Blender && !always_paints_wet(style);
}

const std::array<std::uint32_t, kBrushTypeCount> brush_style_for_type = make_style_table();

BrushStyle style_for_type(std::uint32_t brush_type) {
    return brush_type < kBrushTypeCount ? static_cast<BrushStyle>(brush_style_for_type[brush_type])
                                        : BrushStyle::Round;
}

// Undoes style_for_type except for type 32, which comes back as 0. Style 31 stays 31 and style 32
// becomes 33.
std::uint32_t brush_type_for_style(BrushStyle style) {
    const auto i = static_cast<std::uint32_t>(style);
    return i <= 31 ? i : i + 1;
}

std::string_view brush_type_name(std::uint32_t brush_type) {
    return brush_type < kBrushTypeCount ? brush_type_names[brush_type] : brush_type_names[0];
}

std::string_view style_variant_name(BrushStyle style) {
    const auto i = static_cast<std::uint32_t>(style);
    return i < kBrushStyleCount ? kBrushStyleVariantNames[i] : kBrushStyleVariantNames[0];
}

BrushPreset BrushPreset::make(std::string id, std::string name, std::string category, BrushTip tip) {
    BrushPreset p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.category = std::move(category);
    // The style is copied before the tip is moved from, and it makes the preset's own style start
    // out equal to the tip's.
    p.style = tip.style;
    p.tip = std::move(tip);
    return p;
}

}  // namespace mesk::brush_engine
