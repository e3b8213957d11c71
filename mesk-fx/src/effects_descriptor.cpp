/*
 * Serializes the layer effects of a document into descriptor bytes for three containers: the lfx2
 * content, the shmd content and a style library. exportable_effects first merges a layer's stored
 * effects with its dialog styles into one list, and write_effects_descriptor then turns each entry
 * into one item under the key of its kind. Item counts are written before the items, so every
 * count must match the calls that follow it. For patterns that are not available,
 * name_grey_pattern and carried_patterns work as a pair: one points the layer at a grey
 * substitute, the other supplies it.
 */
#include "mesk/fx/effects_descriptor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "mesk/blend/blend_modes.hpp"
#include "mesk/fx/apply_effects.hpp"
#include "mesk/fx/descriptor_writer.hpp"
#include "mesk/fx/patterns.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"

namespace mesk::fx {

std::string_view descriptor_blend_value(blend::BlendMode mode) { return blend::blend_mode_row(mode).descriptor; }

using namespace protocol;

namespace {


// The helpers below write the key, a type tag and the value, in that order. Each call adds exactly
// one item to the descriptor whose header was written last.
void key(Bytes& out, std::string_view k) { write_id(out, k); }

void bool_item(Bytes& out, std::string_view k, bool v) {
    key(out, k);
    put_chars(out, "bool");
    put_u8(out, v ? 1 : 0);
}
void long_item(Bytes& out, std::string_view k, std::int32_t v) {
    key(out, k);
    put_chars(out, "long");
    put_i32(out, v);
}
void double_item(Bytes& out, std::string_view k, double v) {
    key(out, k);
    put_chars(out, "doub");
    put_f64(out, v);
}
void unit_item(Bytes& out, std::string_view k, std::string_view unit, double v) {
    key(out, k);
    write_unit_float(out, unit, v);
}
void enum_item(Bytes& out, std::string_view k, std::string_view type, std::string_view value) {
    key(out, k);
    write_enum_value(out, type, value);
}
void text_item(Bytes& out, std::string_view k, std::string_view text) {
    key(out, k);
    put_chars(out, "TEXT");
    write_unicode_string(out, text);
}
void color_item(Bytes& out, std::string_view k, const Color& c) {
    key(out, k);
    write_rgb_color(out, c);
}

// Clamping that lets NaN through, as the single-precision formulas do.
float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// KRA readers know a few modes only by compositing ids of their own.
void blend_item(Bytes& out, std::string_view k, std::uint32_t mode, BlendIds ids) {
    // Numbers above 255 are looked up as 255, so a broken mode cannot reach the cast with a larger
    // value.
    const auto& row = blend::blend_mode_row(static_cast<blend::BlendMode>(std::min<std::uint32_t>(mode, 255)));
    // The own id is used only where the row has one; all other modes fall back to the common id,
    // even for BlendIds::Kra.
    const std::string_view value = ids == BlendIds::Kra && !row.kra_descriptor.empty() ? row.kra_descriptor
                                                                                        : row.descriptor;
    enum_item(out, k, "BlnM", value);
}
// Takes a fraction: 0.25 is written as 25 and 1.5 as 100.
void fraction_percent(Bytes& out, std::string_view k, float v) {
    unit_item(out, k, "#Prc", static_cast<double>(clampf(v, 0.0f, 1.0f) * 100.0f));
}
// Takes a value that is already a percentage, unlike fraction_percent; mixing them up would be
// wrong by a factor of 100.
void percent(Bytes& out, std::string_view k, float v) {
    unit_item(out, k, "#Prc", static_cast<double>(clampf(v, 0.0f, 100.0f)));
}
// The scale of an overlay, as far as the format's dialogs reach (10 % to
// 1000 %): values above 100 are common and must survive.
void scale_percent(Bytes& out, std::string_view k, float v) {
    unit_item(out, k, "#Prc", static_cast<double>(clampf(v, 0.0f, 1000.0f)));
}
// Angles are neither clamped nor wrapped, so 400 stays 400.
void angle(Bytes& out, std::string_view k, float v) { unit_item(out, k, "#Ang", static_cast<double>(v)); }
void pixels(Bytes& out, std::string_view k, float v) { unit_item(out, k, "#Pxl", static_cast<double>(v)); }

// The name goes before the id in the file, the reverse of the parameter order; both are strings,
// so swapped arguments would compile.
void pattern_object(Bytes& out, std::string_view k, std::string_view id, std::string_view name) {
    key(out, k);
    put_chars(out, "Objc");
    write_descriptor_header(out, "Ptrn", 2);
    text_item(out, "Nm  ", name);
    text_item(out, "Idnt", id);
}
void phase_object(Bytes& out, double x, double y) {
    key(out, "phase");
    put_chars(out, "Objc");
    write_descriptor_header(out, "Pnt ", 2);
    double_item(out, "Hrzn", x);
    double_item(out, "Vrtc", y);
}

// Opens a nested object whose class id equals its key. The caller must write exactly `items` items
// next, or readers take the following bytes for the wrong thing.
void begin(Bytes& out, std::string_view k, std::uint32_t items) {
    key(out, k);
    put_chars(out, "Objc");
    write_descriptor_header(out, k, items);
}

// Drop and inner shadow share all 12 items; they differ in the key and in whether spread or choke
// goes into "Ckmt", which the caller picks.
template <class E>
void shadow(Bytes& out, std::string_view k, const E& e, float spread_or_choke, BlendIds ids) {
    begin(out, k, 12);
    bool_item(out, "enab", e.enabled);
    blend_item(out, "Md  ", e.blend_mode, ids);
    fraction_percent(out, "Opct", e.opacity);
    color_item(out, "Clr ", e.color);
    bool_item(out, "uglg", false);
    angle(out, "lagl", e.angle);
    pixels(out, "Dstn", e.distance);
    pixels(out, "Ckmt", spread_or_choke);
    pixels(out, "blur", e.size);
    percent(out, "Nose", e.noise);
    bool_item(out, "AntA", false);
    write_curve_descriptor(out, "TrnS");
}

// Announces 10 items but writes only the first four. The caller adds one enum item of its own and
// glow_tail the last five, so the three must be called in this order.
template <class E>
void glow_head(Bytes& out, std::string_view k, const E& e, BlendIds ids) {
    begin(out, k, 10);
    bool_item(out, "enab", e.enabled);
    blend_item(out, "Md  ", e.blend_mode, ids);
    fraction_percent(out, "Opct", e.opacity);
    color_item(out, "Clr ", e.color);
}

// Writes the five closing items that glow_head has already counted.
template <class E>
void glow_tail(Bytes& out, const E& e, float spread_or_choke) {
    pixels(out, "blur", e.size);
    pixels(out, "Ckmt", spread_or_choke);
    bool_item(out, "AntA", false);
    write_curve_descriptor(out, "TrnS");
    percent(out, "Nose", e.noise);
}

// The chisel values are the ones the effect reader maps back.
std::string_view technique_value(BevelTechnique t) {
    // Any technique other than the two chisels is written as "SfBL", so a value is present for
    // every input.
    switch (t) {
        case BevelTechnique::ChiselHard: return "SfHL";
        case BevelTechnique::ChiselSoft: return "SfSL";
        default: return "SfBL";
    }
}
// Styles not listed here, inner bevel among them, are written as "InrB".
std::string_view bevel_style_value(BevelStyle s) {
    switch (s) {
        case BevelStyle::OuterBevel: return "OtrB";
        case BevelStyle::Emboss: return "Embs";
        case BevelStyle::PillowEmboss: return "PlEb";
        case BevelStyle::StrokeEmboss: return "Srgb";
        default: return "InrB";
    }
}

// No texture is drawn, so no texture pattern is named: readers refuse a whole
// style library that names a pattern it does not carry.
void bevel(Bytes& out, const protocol::fx::BevelEmboss& e, BlendIds ids) {
    // The count covers the fixed items too: adding or dropping any line below means changing 27.
    begin(out, "ebbl", 27);
    bool_item(out, "enab", e.enabled);
    blend_item(out, "hglM", e.highlight_blend, ids);
    color_item(out, "hglC", e.highlight_color);
    fraction_percent(out, "hglO", e.highlight_opacity);
    blend_item(out, "sdwM", e.shadow_blend, ids);
    color_item(out, "sdwC", e.shadow_color);
    fraction_percent(out, "sdwO", e.shadow_opacity);
    // The enum type differs from the key for "bvlS" and "bvlD", but here both are "bvlT".
    enum_item(out, "bvlT", "bvlT", technique_value(e.technique));
    enum_item(out, "bvlS", "BESl", bevel_style_value(e.style));
    bool_item(out, "uglg", false);
    angle(out, "lagl", e.angle);
    angle(out, "Lald", e.altitude);
    // Depth is a percentage both in the document and in the file.
    unit_item(out, "srgR", "#Prc", static_cast<double>(clampf(e.depth, 0.0f, 1000.0f)));
    pixels(out, "blur", e.size);
    // Raised bevels are "In  " in the format, sunken ones "Out ".
    enum_item(out, "bvlD", "BESs", e.direction == BevelDirection::Down ? "Out " : "In  ");
    // This curve and "MpgS" below are always the straight line from write_curve_descriptor, as the
    // effect carries no curve that is read here.
    write_curve_descriptor(out, "TrnS");
    bool_item(out, "antialiasGloss", false);
    pixels(out, "Sftn", e.soften);
    bool_item(out, "useShape", false);
    write_curve_descriptor(out, "MpgS");
    bool_item(out, "AntA", false);
    unit_item(out, "Inpr", "#Prc", 0.0);
    // With the texture switched off, the items after it are constants that do not come from the
    // effect.
    bool_item(out, "useTexture", false);
    bool_item(out, "InvT", false);
    bool_item(out, "Algn", true);
    unit_item(out, "Scl ", "#Prc", 100.0);
    unit_item(out, "textureDepth", "#Prc", 100.0);
}

// Ten items: nine simple values and one fixed curve.
void satin(Bytes& out, const protocol::fx::Satin& e, BlendIds ids) {
    // "ChFX" is the satin key and class readers know; "lagl" stays the angle.
    begin(out, "ChFX", 10);
    bool_item(out, "enab", e.enabled);
    blend_item(out, "Md  ", e.blend_mode, ids);
    fraction_percent(out, "Opct", e.opacity);
    color_item(out, "Clr ", e.color);
    angle(out, "lagl", e.angle);
    pixels(out, "Dstn", e.distance);
    pixels(out, "blur", e.size);
    write_curve_descriptor(out, "MpgS");
    bool_item(out, "Invr", e.invert);
    bool_item(out, "AntA", false);
}

void color_overlay(Bytes& out, const protocol::fx::ColorOverlay& e, BlendIds ids) {
    // "SoFi" with its capitals: readers, ours included, know no other key.
    begin(out, "SoFi", 4);
    bool_item(out, "enab", e.enabled);
    blend_item(out, "Md  ", e.blend_mode, ids);
    fraction_percent(out, "Opct", e.opacity);
    color_item(out, "Clr ", e.color);
}

// The ramp items a gradient overlay and a gradient-filled stroke share:
// "Angl", "Type", "Rvrs", "Algn", "Scl ", "Ofst", "Dthr" and "Grad".
constexpr std::uint32_t kRampItems = 8;

// Writes exactly kRampItems items, which callers add to their own count. E needs a gradient as
// well as angle, scale, reverse, align and dither, so overlay and stroke can share it.
template <class E>
void ramp_items(Bytes& out, const E& e) {
    static constexpr std::string_view kTypes[] = {"Lnr ", "Rdl ", "Angl", "Rflc", "Dmnd"};
    // The type number indexes the table, so 5 and above must not reach it; they become the linear
    // "Lnr ".
    const std::string_view type = e.gradient.gradient_type < 5 ? kTypes[e.gradient.gradient_type] : kTypes[0];
    // An angle unit, as other programs look for it; a broken angle is 0.
    angle(out, "Angl", std::isfinite(e.angle) ? e.angle : 0.0f);
    enum_item(out, "Type", "GrdT", type);
    bool_item(out, "Rvrs", e.reverse);
    bool_item(out, "Algn", e.align);
    scale_percent(out, "Scl ", e.scale);
    // The offset is always 0, as no offset of the effect is read.
    unit_item(out, "Ofst", "#Prc", 0.0);
    bool_item(out, "Dthr", e.dither);

    // The whole gradient object is one ramp item. Its own header counts five: name, form, "Intr",
    // and the colour and transparency lists.
    key(out, "Grad");
    put_chars(out, "Objc");
    // Readers register the gradient under its name and refuse a nameless one.
    write_descriptor_header(out, "Grdn", 5);
    text_item(out, "Nm  ", "Custom");
    enum_item(out, "GrdF", "GrdF", "CstS");  // custom stops, the form readers draw
    double_item(out, "Intr", 4096.0);
    // Stops sit at 0 to 4096, their midpoints at 50 % (a straight blend).
    // A gradient without colour stops is drawn as a ramp from black to white;
    // the file holds that ramp, as readers draw no gradient without stops.
    static const std::vector<protocol::ColorStop> kRamp = {{0, {0, 0, 0, 255}}, {4096, {255, 255, 255, 255}}};
    // Only the colour list is replaced when empty; the transparency list has its own fallback
    // below.
    const auto& stops = e.gradient.color_stops.empty() ? kRamp : e.gradient.color_stops;
    key(out, "Clrs");
    put_chars(out, "VlLs");
    // Taken from the chosen list, so the fallback ramp counts 2 rather than 0.
    put_u32(out, static_cast<std::uint32_t>(stops.size()));
    for (const auto& stop : stops) {
        put_chars(out, "Objc");
        write_descriptor_header(out, "Clrt", 4);
        // Only red, green and blue are written, so the alpha of a colour stop is not stored;
        // opacity comes from the transparency list.
        color_item(out, "Clr ", stop.color);
        enum_item(out, "Type", "Clry", "UsrS");
        long_item(out, "Lctn", static_cast<std::int32_t>(stop.location));
        long_item(out, "Mdpn", 50);
    }
    key(out, "Trns");
    put_chars(out, "VlLs");
    const auto& trns = e.gradient.transparency_stops;
    // The list is never empty: without transparency stops it announces the one opaque stop written
    // below.
    put_u32(out, trns.empty() ? 1u : static_cast<std::uint32_t>(trns.size()));
    const auto transparency = [&](double opacity, std::uint32_t location) {
        put_chars(out, "Objc");
        write_descriptor_header(out, "TrnS", 3);
        unit_item(out, "Opct", "#Prc", opacity);
        long_item(out, "Lctn", static_cast<std::int32_t>(location));
        long_item(out, "Mdpn", 50);
    };
    if (trns.empty()) transparency(100.0, 0);
    // Opacity runs from 0 to 255 in the document and is a percentage in the file: 51 becomes 20
    // and 255 becomes 100. With no stops this loop does nothing, so the count above still holds.
    for (const auto& stop : trns) transparency(static_cast<double>(stop.opacity) * 100.0 / 255.0, stop.location);
}

// Three items of its own plus the eight of the ramp, 11 in all.
void gradient_overlay(Bytes& out, const protocol::fx::GradientOverlay& e, BlendIds ids) {
    begin(out, "GrFl", 3 + kRampItems);
    bool_item(out, "enab", e.enabled);
    blend_item(out, "Md  ", e.blend_mode, ids);
    fraction_percent(out, "Opct", e.opacity);
    ramp_items(out, e);
}

// Seven items, with the pattern object and the phase object counting as one each.
void pattern_overlay(Bytes& out, const protocol::fx::PatternOverlay& e, BlendIds ids) {
    // "patternFill" is the key files carry and readers look for.
    begin(out, "patternFill", 7);
    bool_item(out, "enab", e.enabled);
    blend_item(out, "Md  ", e.blend_mode, ids);
    fraction_percent(out, "Opct", e.opacity);
    bool_item(out, "Algn", true);
    scale_percent(out, "Scl ", e.scale);
    // Written as stored, with no check that the pattern exists; names_missing_pattern is the check
    // to make beforehand.
    pattern_object(out, "Ptrn", e.pattern_id, e.pattern_name);
    phase_object(out, e.phase_x, e.phase_y);
}

// The number of items depends on the fill. Seven are common to all; any fill but a colour adds the
// curve, and a gradient adds the ramp too. That makes 7 for a colour, 8 for a pattern and 7 + 1 +
// 8 = 16 for a gradient.
void stroke(Bytes& out, const protocol::fx::Stroke& e, BlendIds ids) {
    const bool with_curve = e.fill_type != StrokeFillType::Color;
    const bool with_ramp = e.fill_type == StrokeFillType::Gradient;
    // Must use the same two flags as the writes at the end, or the count and the items drift
    // apart.
    begin(out, "FrFX", (with_curve ? 8 : 7) + (with_ramp ? kRampItems : 0));
    bool_item(out, "enab", e.enabled);
    // Any position other than centre or outside is written as inside, and any unknown fill type
    // below as a plain colour.
    enum_item(out, "Styl", "FStl",
              e.position == StrokePosition::Center ? "CtrF"
              : e.position == StrokePosition::Outside ? "OutF"
                                                      : "InsF");
    enum_item(out, "PntT", "FrFl",
              e.fill_type == StrokeFillType::Gradient  ? "GrFl"
              : e.fill_type == StrokeFillType::Pattern ? "PtFl"
                                                       : "SClr");
    blend_item(out, "Md  ", e.blend_mode, ids);
    fraction_percent(out, "Opct", e.opacity);
    pixels(out, "Sz  ", e.size);
    // The colour is written for every fill type, which is why it is among the seven common items.
    color_item(out, "Clr ", e.color);
    if (with_curve) write_curve_descriptor(out, "TrnS");
    if (with_ramp) ramp_items(out, e);
}

// The "lfx2" descriptor items after its header.
void write_effect_items(Bytes& out, const std::vector<FxEffect>& effects, BlendIds ids) {
    // These two items come before the effects, so callers give effects.size() + 2 as the item
    // count.
    unit_item(out, "Scl ", "#Prc", 100.0);
    bool_item(out, "masterFXSwitch", true);
    for (const auto& e : effects) write_effects_descriptor(out, e, ids);
}

}  // namespace

namespace {

// A style made in the Layer Style dialog is written when it is the first of
// its kind and no stored effect has that kind: an effect of a kind draws in
// place of the style of that kind.
bool style_written(const Layer& layer, const LayerStyle& style) {
    const auto kind = style.kind();
    // Marker effects are not exported, so they must not keep a style of their kind from being
    // written.
    const bool effect_of_kind = std::ranges::any_of(layer.effects, [&](const LayerEffect& e) {
        return e.kind() == kind && !mesk::fx::is_marker_effect(FxEffect::from_layer_effect(e));
    });
    // Compares addresses to find out whether this is the first of its kind. The style must
    // therefore be a reference into layer.styles; a copy would never match.
    return !effect_of_kind && &*std::ranges::find(layer.styles, kind, &LayerStyle::kind) == &style;
}

}  // namespace

// The single place that decides what is exported: stored effects in their order without the
// markers, then the styles that style_written lets through. Item counts must come from the size of
// this list, not from the layer's own lists.
std::vector<FxEffect> exportable_effects(const Layer& layer) {
    std::vector<FxEffect> out;
    out.reserve(layer.effects.size() + layer.styles.size());
    for (const auto& e : layer.effects) {
        auto fx = FxEffect::from_layer_effect(e);
        if (!mesk::fx::is_marker_effect(fx)) out.push_back(std::move(fx));
    }
    for (const auto& s : layer.styles)
        if (style_written(layer, s)) out.push_back(FxEffect::from_style(s));
    return out;
}

// Adds exactly one item, key included, to a descriptor that is already open. Kinds not tested
// below end up in stroke, so a new effect kind needs its own branch.
void write_effects_descriptor(Bytes& out, const FxEffect& effect, BlendIds ids) {
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, protocol::fx::DropShadow>) shadow(out, "DrSh", e, e.spread, ids);
            else if constexpr (std::is_same_v<T, protocol::fx::InnerShadow>) shadow(out, "IrSh", e, e.choke, ids);
            else if constexpr (std::is_same_v<T, protocol::fx::OuterGlow>) {
                glow_head(out, "OrGl", e, ids);
                enum_item(out, "GlwT", "GlwT", "SftR");
                glow_tail(out, e, e.spread);
            } else if constexpr (std::is_same_v<T, protocol::fx::InnerGlow>) {
                glow_head(out, "IrGl", e, ids);
                // Only source 1 means the centre; every other number is written as the edge.
                enum_item(out, "GlwS", "GlwS", e.source == 1 ? "CtrE" : "SrcE");
                glow_tail(out, e, e.choke);
            } else if constexpr (std::is_same_v<T, protocol::fx::BevelEmboss>) bevel(out, e, ids);
            else if constexpr (std::is_same_v<T, protocol::fx::Satin>) satin(out, e, ids);
            else if constexpr (std::is_same_v<T, protocol::fx::ColorOverlay>) color_overlay(out, e, ids);
            else if constexpr (std::is_same_v<T, protocol::fx::GradientOverlay>) gradient_overlay(out, e, ids);
            else if constexpr (std::is_same_v<T, protocol::fx::PatternOverlay>) pattern_overlay(out, e, ids);
            else stroke(out, e, ids);
        },
        static_cast<const FxEffect::variant&>(effect));
}

// Two leading numbers, then a descriptor with the two fixed items and one for each effect. A layer
// without effects still gives a complete descriptor with a count of 2.
Bytes build_lfx2_content(const Layer& layer) {
    const auto effects = exportable_effects(layer);
    Bytes out;
    put_u32(out, 0);
    put_u32(out, 16);
    write_descriptor_header(out, "null", static_cast<std::uint32_t>(effects.size() + 2));
    write_effect_items(out, effects, BlendIds::Psd);
    return out;
}

namespace {

// Shared by name_grey_pattern, which writes this id into layers, and carried_patterns, which adds
// the pattern under it; the two must agree or the reference points nowhere.
constexpr std::string_view kGreyPatternId = "mesk-mid-grey-128";

// False for every kind but a pattern overlay, so callers can run it over mixed lists and then take
// the overlay without a further check.
bool missing(const LayerEffect& e, std::span<const Pattern> patterns) {
    const auto* p = std::get_if<effect::PatternOverlay>(&e);
    return p && !find_pattern(patterns, p->pattern_id);
}
// A style names its pattern by id in `pattern_name`.
bool missing(const LayerStyle& s, std::span<const Pattern> patterns) {
    const auto* p = std::get_if<style::PatternOverlay>(&s);
    return p && !find_pattern(patterns, p->pattern_name);
}

}  // namespace

// Styles that would not be written are ignored, since a pattern named only by them never reaches
// the file. When this is true, the layer needs name_grey_pattern and the file needs
// carried_patterns with grey set.
bool names_missing_pattern(const Layer& layer, std::span<const Pattern> patterns) {
    return std::ranges::any_of(layer.effects, [&](const LayerEffect& e) { return missing(e, patterns); }) ||
           std::ranges::any_of(layer.styles,
                               [&](const LayerStyle& s) { return style_written(layer, s) && missing(s, patterns); });
}

// Changes the layer in place, so pass a copy if the document must keep its own pattern names. Uses
// the same tests as names_missing_pattern, and overlays whose pattern is found stay as they are.
// Kinds do not change, so style_written gives the same answers throughout the loop.
void name_grey_pattern(Layer& layer, std::span<const Pattern> patterns) {
    for (auto& e : layer.effects)
        if (missing(e, patterns)) {
            // An effect holds id and name apart, so both are replaced; a style below has its id in
            // pattern_name and needs only that.
            auto& p = std::get<effect::PatternOverlay>(e);
            p.pattern_id = std::string(kGreyPatternId);
            p.pattern_name = "Mid grey";
        }
    for (auto& s : layer.styles)
        if (style_written(layer, s) && missing(s, patterns))
            std::get<style::PatternOverlay>(s).pattern_name = std::string(kGreyPatternId);
}

// Keeps an entry only if a lookup of its id leads back to that very entry. Of several patterns
// with the same id one remains, the one find_pattern returns; for ids a, b, a the result has two
// entries.
std::vector<Pattern> carried_patterns(std::span<const Pattern> patterns, bool grey) {
    std::vector<Pattern> out;
    for (const auto& p : patterns)
        if (find_pattern(patterns, p.id) == &p) out.push_back(p);
    // One opaque pixel is enough, as a pattern repeats to cover the area.
    if (grey) out.push_back({std::string(kGreyPatternId), "Mid grey", 1, 1, {128, 128, 128, 255}});
    return out;
}

// Writes the layout that parse_asl reads: 8 bytes of head, the pattern list behind its length, the
// style count, and the styles behind theirs. Every style must point to a layer, as it is
// dereferenced without a check. Patterns are written as given, so the caller has to pass all that
// the styles name.
Bytes build_style_library(std::span<const LibraryStyle> styles, std::span<const Pattern> patterns) {
    Bytes out;
    put_u16(out, 2);
    put_chars(out, "8BSL");
    put_u16(out, 3);
    // Built apart because its length has to be written before it.
    const Bytes list = mesk::fx::write_pattern_list(patterns);
    put_u32(out, static_cast<std::uint32_t>(list.size()));
    put_bytes(out, list);
    put_u32(out, static_cast<std::uint32_t>(styles.size()));
    for (const auto& style : styles) {
        const auto effects = exportable_effects(*style.layer);
        // Collected per style for the same reason: its length is known only once both descriptors
        // and the padding are in.
        Bytes body;
        // This number stands before each of the two descriptors; parse_asl steps over these four
        // bytes to reach the descriptor.
        put_u32(body, 16);
        write_descriptor_header(body, "null", 2);
        // First descriptor: name and id of the style. The second one, below, holds the effects.
        text_item(body, "Nm  ", style.name);
        text_item(body, "Idnt", style.id);
        put_u32(body, 16);
        write_descriptor_header(body, "Styl", 2);
        // An object with no items, yet it counts as one of the two that "Styl" announces.
        begin(body, "documentMode", 0);
        key(body, "Lefx");
        put_chars(body, "Objc");
        write_descriptor_header(body, "Lefx", static_cast<std::uint32_t>(effects.size() + 2));
        write_effect_items(body, effects, BlendIds::Kra);
        // Pads with zeros to a multiple of four: 45 bytes become 48, and 48 stay 48. This has to
        // come before the length is written, because readers find the next style by that length.
        body.resize((body.size() + 3) / 4 * 4, 0);
        put_u32(out, static_cast<std::uint32_t>(body.size()));
        put_bytes(out, body);
    }
    return out;
}

// Builds the descriptor in `data` first and then wraps it, since its size goes in front of it. The
// nesting is a list with one settings object, which holds the blend options and, if there are any,
// the effects.
Bytes build_shmd_content(const Layer& layer) {
    const auto effects = exportable_effects(layer);
    Bytes data;
    put_u32(data, 16);
    write_descriptor_header(data, "null", 2);
    long_item(data, "LyrI", 1);
    key(data, "layerSettings");
    put_chars(data, "VlLs");
    put_u32(data, 1);
    put_chars(data, "Objc");
    // Five items are always there; "Lefx" is the sixth and is left out entirely when the layer has
    // no effects. This test must stay the same as the one around the "Lefx" block.
    write_descriptor_header(data, "null", effects.empty() ? 5 : 6);
    key(data, "compList");
    put_chars(data, "VlLs");
    put_u32(data, 1);
    put_chars(data, "long");
    put_i32(data, 0);
    bool_item(data, "enab", true);
    key(data, "Ofst");
    write_zero_point(data);
    key(data, "FXRefPoint");
    write_zero_point(data);
    key(data, "blendOptions");
    put_chars(data, "Objc");
    write_descriptor_header(data, "null", 3);
    // The blend mode and opacity of the layer itself, not of an effect.
    enum_item(data, "Md  ", "BlnM", descriptor_blend_value(layer.blend_mode));
    // From a fraction to a percentage, 0.5 to 50, without the clamp that effect opacities get.
    unit_item(data, "Opct", "#Prc", static_cast<double>(layer.opacity * 100.0f));
    unit_item(data, "fillOpacity", "#Prc", 100.0);
    if (!effects.empty()) {
        key(data, "Lefx");
        put_chars(data, "Objc");
        write_descriptor_header(data, "null", static_cast<std::uint32_t>(effects.size() + 2));
        write_effect_items(data, effects, BlendIds::Psd);
    }

    Bytes out;
    put_u32(out, 1);
    put_chars(out, "8BIM");
    put_chars(out, "cmls");
    put_u32(out, 0);
    // The size covers the descriptor with its leading number, but not the wrapper fields written
    // here.
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    put_bytes(out, data);
    return out;
}

}  // namespace mesk::fx
