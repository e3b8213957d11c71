/*
 * Builds the built-in brush preset lists and picks a default preset for a given style. Tips are
 * filled in layers: basic fields first, then the wet-media and paint-body groups, while untouched
 * fields keep their BrushTip defaults. The finished tip is wrapped in a preset along with any
 * pressure switches. Lists are made anew on each call, so callers may change what they receive.
 * Row order matters, because the style lookup takes the first match.
 */
#include "mesk/brush_engine/preset_catalogues.hpp"

#include <numbers>
#include <utility>

namespace mesk::brush_engine {

namespace {

using S = BrushStyle;

// The four numbers are bare floats, so swapping two still compiles; check the order when adding a
// row.
BrushTip tip(S style, float size, float opacity, float hardness, float spacing) {
    BrushTip t;
    t.style = style;
    t.size = size;
    t.opacity = opacity;
    t.hardness = hardness;
    t.spacing = spacing;
    return t;
}

// The wet-media fields shared by most ink, paint and watercolour rows.
BrushTip& wet(BrushTip& t, float deposit, float pickup, float mix, float streak, float half_life) {
    // Edits t itself and returns the same reference, which lets rows chain .drawing_angle = true
    // onto the call.
    t.wetness_deposit = deposit;
    t.pickup_rate = pickup;
    t.pigment_mix = mix;
    t.streak_preservation = streak;
    t.drying_half_life_secs = half_life;
    return t;
}

// Overwrites roundness and density along with the paint fields, so values set on t before this
// call are lost. A zero is stored as zero and does not mean "keep the default".
BrushTip& body(BrushTip& t, float roundness, float density, float smudge, float color_rate, float thickness,
               float impasto, float altitude) {
    t.roundness = roundness;
    t.density = density;
    t.smudge_rate = smudge;
    t.color_rate = color_rate;
    t.paint_thickness = thickness;
    t.impasto_depth = impasto;
    t.impasto_altitude = altitude;
    return t;
}

}  // namespace

// Returns the first row with this style. Styles found in several lists depend on the search order:
// DryBrush gives ink_dry rather than oil_dry, and Blender gives mixer_clean_blender rather than
// digital_smudge. A style with no row, such as Star, gives nullopt.
std::optional<BrushPreset> style_preset(BrushStyle style) {
    // No row has the Smudge style, so it borrows Oil; the caller gets oil_loaded_round, whose tip
    // style is Oil.
    if (style == S::Smudge) style = S::Oil;
    // Each list is a fresh temporary that the inner loop keeps alive, so moving a preset out of it
    // alters no shared catalogue.
    for (auto* list : {&builtin_watercolor_presets, &builtin_dry_media_presets, &builtin_ink_presets,
                       &builtin_paint_presets, &builtin_digital_presets})
        for (BrushPreset& p : (*list)())
            if (p.tip.style == style) return std::move(p);
    return std::nullopt;
}

// The category is fixed and flow always follows pressure; callers choose only the size and opacity
// switches.
BrushPreset ink_preset(std::string id, std::string name, BrushTip t, bool pressure_size, bool pressure_opacity) {
    BrushPreset p = BrushPreset::make(std::move(id), std::move(name), "Inking Instruments", std::move(t));
    p.pressure_size = pressure_size;
    p.pressure_opacity = pressure_opacity;
    p.pressure_flow = true;
    return p;
}

// Size and flow always follow pressure for paints, so only opacity is chosen per row.
BrushPreset paint_preset(std::string id, std::string name, std::string category, BrushTip t, bool pressure_opacity) {
    BrushPreset p = BrushPreset::make(std::move(id), std::move(name), std::move(category), std::move(t));
    p.pressure_size = true;
    p.pressure_opacity = pressure_opacity;
    p.pressure_flow = true;
    return p;
}

// Pressure switches stay as BrushPreset::make leaves them, unlike in the ink and paint lists.
std::vector<BrushPreset> builtin_digital_presets() {
    std::vector<BrushPreset> v;
    v.push_back(BrushPreset::make("digital_pixel", "Pixel / Raster Brush", "Digital Raster", tip(S::HardRound, 8, 1, 1, 0.05f)));
    v.push_back(BrushPreset::make("digital_smudge", "Smudge / Blender", "Digital Blend", tip(S::Blender, 40, 0.65f, 0, 0.05f)));
    BrushTip stamp = tip(S::Texture, 48, 0.9f, 0.8f, 0.35f);
    stamp.jitter_amount = 0.3f;
    stamp.scatter_amount = 0.6f;
    stamp.density = 0.7f;
    stamp.rotation_random = 0.5f;
    v.push_back(BrushPreset::make("digital_stamp", "Stamp / Texture", "Digital Texture", stamp));
    v.push_back(BrushPreset::make("digital_fx_glow", "FX Glow", "Digital FX", tip(S::Glow, 30, 0.8f, 0, 0.04f)));
    BrushTip particles = tip(S::Spray, 60, 0.7f, 0.5f, 0.2f);
    particles.spray_density = 120;
    v.push_back(BrushPreset::make("digital_fx_particles", "FX Particles", "Digital FX", particles));
    return v;
}

std::vector<BrushPreset> builtin_dry_media_presets() {
    std::vector<BrushPreset> v;
    // t arrives by value, so setting density here touches only this row's copy.
    auto add = [&](const char* id, const char* name, const char* cat, BrushTip t, float density) {
        t.density = density;
        v.push_back(BrushPreset::make(id, name, cat, t));
    };
    add("dry_graphite_hb", "Graphite Pencil HB", "Graphite", tip(S::Pencil, 4, 0.68f, 0.82f, 0.04f), 1.0f);
    add("dry_graphite_soft", "Soft Graphite 6B", "Graphite", tip(S::Pencil, 8, 0.86f, 0.5f, 0.05f), 1.0f);
    add("dry_charcoal_pencil", "Charcoal Pencil", "Charcoal", tip(S::Charcoal, 6, 0.85f, 0.8f, 0.04f), 0.9f);
    add("dry_vine_charcoal", "Vine Charcoal", "Charcoal", tip(S::Charcoal, 28, 0.65f, 0.25f, 0.1f), 0.7f);
    add("dry_soft_pastel", "Soft Pastel", "Pastels", tip(S::Crayon, 30, 0.8f, 0.3f, 0.08f), 0.75f);
    add("dry_oil_pastel", "Oil Pastel", "Pastels", tip(S::Crayon, 24, 1, 0.65f, 0.04f), 1.4f);
    return v;
}

// Ink is searched before paint, so lookups for Hairy and DryBrush end at rows in this list.
std::vector<BrushPreset> builtin_ink_presets() {
    std::vector<BrushPreset> v;
    v.push_back(ink_preset("ink_technical", "Technical Pen", tip(S::Pen, 2, 1, 1, 0.02f), false, false));
    BrushTip pressure = tip(S::Calligraphy, 10, 1, 0.92f, 0.03f);
    // The angle is in radians; pi / 4 is 45 degrees.
    pressure.angle = std::numbers::pi_v<float> / 4.0f;
    pressure.roundness = 0.3f;
    wet(pressure, 0.8f, 0.1f, 0.3f, 0.15f, 12);
    v.push_back(ink_preset("ink_pressure", "Pressure Ink", pressure, true, true));
    BrushTip hairy = tip(S::Hairy, 16, 0.9f, 0.5f, 0.04f);
    hairy.roundness = 0.45f;
    hairy.density = 0.9f;
    hairy.smudge_rate = 0.3f;
    hairy.color_rate = 0.6f;
    hairy.ink_depletion = 0.5f;
    wet(hairy, 0.6f, 0.45f, 0.5f, 0.4f, 18);
    hairy.drawing_angle = true;
    hairy.bristle_ink = true;
    v.push_back(ink_preset("ink_sumi_hairy", "Sumi-e Hairy", hairy, true, true));
    BrushTip dry = tip(S::DryBrush, 12, 0.7f, 0.4f, 0.08f);
    dry.density = 0.6f;
    dry.ink_depletion = 0.8f;
    wet(dry, 0.1f, 0.3f, 0.15f, 0.8f, 6);
    dry.bristle_ink = true;
    v.push_back(ink_preset("ink_dry", "Dry Ink", dry, true, true));
    return v;
}

std::vector<BrushPreset> builtin_paint_presets() {
    std::vector<BrushPreset> v;
    // Takes a copy of t, so the shared variable can be reused for the next row.
    auto add = [&](const char* id, const char* name, const char* cat, BrushTip t, bool p_opacity) {
        v.push_back(paint_preset(id, name, cat, std::move(t), p_opacity));
    };
    BrushTip t;
    // Each row begins by assigning a whole new tip. That resets drawing_angle and the other
    // fields, so a row that does not set the flag, such as oil_glazing, does not inherit it from
    // the row before.
    t = tip(S::Oil, 38, 0.95f, 0.85f, 0.04f);
    body(t, 0.85f, 1.35f, 0.5f, 0.7f, 0.6f, 0.4f, 55);
    wet(t, 0.75f, 0.45f, 0.6f, 0.3f, 45).drawing_angle = true;
    add("oil_loaded_round", "Loaded Round", "Oils", t, false);
    t = tip(S::Bristle, 32, 0.9f, 0.7f, 0.04f);
    body(t, 0.55f, 1.1f, 0.4f, 0.65f, 0.45f, 0.25f, 50);
    wet(t, 0.65f, 0.5f, 0.55f, 0.2f, 40).drawing_angle = true;
    add("oil_soft_filbert", "Soft Filbert", "Oils", t, false);
    t = tip(S::Bristle, 28, 1, 0.92f, 0.05f);
    body(t, 0.4f, 1.5f, 0.3f, 0.55f, 0.7f, 0.6f, 60);
    wet(t, 0.55f, 0.35f, 0.4f, 0.5f, 35).drawing_angle = true;
    add("oil_stiff_bristle", "Stiff Bristle", "Oils", t, false);
    t = tip(S::DryBrush, 24, 0.75f, 0.6f, 0.08f);
    body(t, 0.35f, 0.7f, 0.2f, 0.4f, 0.15f, 0.08f, 40);
    wet(t, 0.15f, 0.6f, 0.3f, 0.7f, 15).drawing_angle = true;
    add("oil_dry", "Dry Oil", "Oils", t, true);
    t = tip(S::Oil, 42, 0.85f, 0.5f, 0.05f);
    body(t, 0.7f, 0.9f, 0.65f, 0.85f, 0.5f, 0.3f, 45);
    wet(t, 0.9f, 0.7f, 0.8f, 0.1f, 60).drawing_angle = true;
    add("oil_wet_on_wet", "Wet-on-Wet", "Oils", t, true);
    t = tip(S::WetPaint, 50, 0.45f, 0, 0.06f);
    body(t, 0.9f, 0.6f, 0.15f, 0.9f, 0.1f, 0.05f, 35);
    wet(t, 0.8f, 0.2f, 0.35f, 0.05f, 55);
    add("oil_glazing", "Glazing", "Oils", t, true);
    t = tip(S::Mixer, 36, 0.7f, 0.3f, 0.04f);
    // The two zeros are paint_thickness and impasto_depth, written out so the row does not rest on
    // the BrushTip defaults.
    body(t, 0.65f, 0.8f, 0.7f, 0.5f, 0, 0, 45);
    wet(t, 0.3f, 0.8f, 0.9f, 0.15f, 30);
    add("mixer_pigment", "Pigment Mixer", "Mixer", t, true);
    t = tip(S::Blender, 40, 0.5f, 0.2f, 0.03f);
    body(t, 0.8f, 0.5f, 0.85f, 0.1f, 0, 0, 45);
    // Deposit is 0, while pickup at 0.9 is the highest in this list and color_rate at 0.1 the
    // lowest.
    wet(t, 0, 0.9f, 0.7f, 0.25f, 20);
    add("mixer_clean_blender", "Clean Blender", "Mixer", t, true);
    t = tip(S::Hairy, 30, 0.8f, 0.45f, 0.05f);
    body(t, 0.5f, 0.75f, 0.55f, 0.6f, 0.05f, 0, 45);
    wet(t, 0.4f, 0.55f, 0.65f, 0.35f, 25);
    add("mixer_color_thumb", "Color Thumb", "Mixer", t, true);
    t = tip(S::PaletteKnife, 34, 1, 0.98f, 0.03f);
    body(t, 0.3f, 1.6f, 0.1f, 0.95f, 0.95f, 0.85f, 70);
    wet(t, 0.95f, 0.15f, 0.25f, 0.8f, 50).drawing_angle = true;
    add("oil_palette_knife", "Palette Knife", "Oils", t, false);
    t = tip(S::Bristle, 34, 1, 0.9f, 0.03f);
    // The acrylic and gouache rows from here on set smudge to 0 and color_rate to 1, where the oil
    // and mixer rows use values in between.
    body(t, 0.65f, 1.5f, 0, 1, 0.55f, 0.45f, 55);
    wet(t, 0.5f, 0.3f, 0.45f, 0.4f, 18).drawing_angle = true;
    add("acrylic_heavy_body", "Heavy Body Acrylic", "Acrylics", t, false);
    t = tip(S::WetPaint, 30, 0.65f, 0.45f, 0.03f);
    body(t, 1, 0.8f, 0, 1, 0.2f, 0.1f, 45);
    wet(t, 0.6f, 0.25f, 0.5f, 0.15f, 12);
    add("acrylic_fluid", "Fluid Acrylic", "Acrylics", t, true);
    t = tip(S::FlatBrush, 28, 0.95f, 0.85f, 0.04f);
    body(t, 0.25f, 1.3f, 0, 1, 0.5f, 0.35f, 50);
    wet(t, 0.55f, 0.3f, 0.4f, 0.55f, 15).drawing_angle = true;
    add("acrylic_flat", "Flat Acrylic", "Acrylics", t, false);
    // This is the only Marker row in the lists, so a lookup for Marker returns this gouache.
    t = tip(S::Marker, 36, 0.95f, 0.75f, 0.03f);
    body(t, 1, 1.25f, 0, 1, 0.4f, 0.15f, 45);
    wet(t, 0.7f, 0.35f, 0.5f, 0.2f, 22);
    add("gouache_opaque", "Opaque Gouache", "Gouache", t, false);
    t = tip(S::DryBrush, 26, 0.8f, 0.55f, 0.08f);
    body(t, 1, 0.85f, 0, 1, 0.15f, 0.05f, 45);
    wet(t, 0.2f, 0.5f, 0.3f, 0.65f, 10);
    add("gouache_dry", "Dry Gouache", "Gouache", t, true);
    return v;
}

std::vector<BrushPreset> builtin_watercolor_presets() {
    std::vector<BrushPreset> v;
    // The flags are size, opacity and flow, in that order. wc_wash keeps size fixed under
    // pressure, while wc_dry and wc_grain let size change but not flow.
    auto add = [&](const char* id, const char* name, BrushTip t, bool ps, bool po, bool pf) {
        BrushPreset p = BrushPreset::make(id, name, "Watercolor", std::move(t));
        p.pressure_size = ps;
        p.pressure_opacity = po;
        p.pressure_flow = pf;
        v.push_back(std::move(p));
    };
    // As the first row of the first list searched, this wash is the default for the Watercolor
    // style; placing another row above it would change that.
    BrushTip t = tip(S::Watercolor, 80, 0.25f, 0, 0.08f);
    t.roundness = 0.82f;
    t.density = 0.75f;
    wet(t, 0.85f, 0.2f, 0.4f, 0.05f, 30);
    add("wc_wash", "Watercolor Wash", t, false, true, true);
    t = tip(S::Watercolor, 60, 0.35f, 0, 0.06f);
    t.jitter_amount = 0.03f;
    wet(t, 0.7f, 0.4f, 0.55f, 0.1f, 25);
    add("wc_wet", "Wet Round", t, false, true, true);
    t = tip(S::Watercolor, 30, 0.7f, 0.6f, 0.12f);
    t.roundness = 0.42f;
    t.density = 0.55f;
    wet(t, 0.15f, 0.55f, 0.2f, 0.7f, 8).drawing_angle = true;
    add("wc_dry", "Dry Line", t, true, true, false);
    // jitter_position belongs to the preset and not the tip, so it is set after add. It must come
    // before the next add, while back() still means this row.
    v.back().jitter_position = 0.05f;
    t = tip(S::Watercolor, 45, 0.4f, 0.3f, 0.09f);
    t.density = 1.5f;
    wet(t, 0.6f, 0.3f, 0.45f, 0.2f, 22);
    add("wc_grain", "Granulation", t, true, true, false);
    t = tip(S::Watercolor, 50, 0.3f, 0, 0.05f);
    t.density = 0.65f;
    t.smudge_rate = 0.7f;
    t.color_rate = 0.3f;
    // Deposit is 0 as in mixer_clean_blender, paired with the highest pickup in this list.
    wet(t, 0, 0.85f, 0.6f, 0.15f, 15);
    add("wc_lifting", "Lifting Blender", t, false, true, true);
    return v;
}

}  // namespace mesk::brush_engine
