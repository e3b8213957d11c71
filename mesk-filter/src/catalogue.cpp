/*
 * Holds the table of filters, which ties an id to a title, the function to run and, for some, a
 * menu entry and a live form with its controls. Small constexpr builders assemble those parts
 * inside the table, and a form keeps just a span onto its control array, so the arrays live at
 * namespace scope. The wrapper type around a function states how it is called, which lets
 * functions with different parameters share one row type. Lookups scan the table by id, and
 * presets and display names come from the same constant data.
 */
#include "mesk/filter/catalogue.hpp"

#include "mesk/filter/auto_adjust.hpp"
#include "mesk/filter/blur.hpp"
#include "mesk/filter/blur_gamma.hpp"
#include "mesk/filter/color_adj.hpp"
#include "mesk/filter/color_mode.hpp"
#include "mesk/filter/curves.hpp"
#include "mesk/filter/dehaze.hpp"
#include "mesk/filter/distort.hpp"
#include "mesk/filter/gradient_map.hpp"
#include "mesk/filter/noise.hpp"
#include "mesk/filter/procedural.hpp"
#include "mesk/filter/quantize.hpp"
#include "mesk/filter/stylize.hpp"
#include "mesk/filter/unsharp.hpp"
#include "mesk/support/rng.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstring>
#include <string>

namespace mesk::filter {

namespace {

using namespace call;
using C = Category;
using M = MenuSection;
using U = MenuUse;

// The palette that "indexed" builds is only for the colour-mode conversion.
Result run_indexed(Image image, const nlohmann::json& params, Mask mask) {
    auto r = indexed(image, params, mask);
    // The error is moved on as it is, so the caller sees the same failure that the conversion
    // reported.
    if (!r) return std::unexpected(std::move(r.error()));
    return r->changed;
}

// The sky picture may be missing or unreadable; that is reported to the
// caller instead of being only logged. The call seed every procedural call
// draws is drawn here too, so the thread's generator advances alike.
Result run_sky_replacement(Image image, const nlohmann::json& params, Mask) {
    (void)mesk::rng::thread_rng().next_u32();
    // The number drawn above is thrown away, but the draw must stay: without it, later random
    // filters on this thread would get a different sequence after a sky replacement. The mask is
    // not used here.
    return sky_replacement(image, params);
}

// A slider over real numbers. The order is lowest, highest, step, then fallback, and all four are
// doubles, so swapped arguments would compile without complaint.
constexpr Param S(std::string_view label, std::string_view key, double min, double max, double step,
                  double fallback) {
    return {ParamControl::Real, label, key, min, max, step, fallback};
}
// A slider over whole numbers. The step is fixed at 1, which is why it takes one argument fewer
// than S, and the last one is again the fallback.
constexpr Param I(std::string_view label, std::string_view key, double min, double max, double fallback) {
    return {ParamControl::Whole, label, key, min, max, 1, fallback};
}
// A toggle has no range, so the fields after the key keep their defaults.
constexpr Param T(std::string_view label, std::string_view key) { return {ParamControl::Toggle, label, key}; }
// A heading carries no key either, so it has no value to pass to a filter.
constexpr Param H(std::string_view label) { return {ParamControl::Heading, label}; }

// Shown only while the "monochrome" toggle is on, or only while it is off.
constexpr Param mono(Param p) {
    // The parameter came by value, so the condition lands on a copy that goes into the array. The
    // text must equal the key of the toggle in kChannelMixer.
    p.shown_if = "monochrome";
    return p;
}
constexpr Param colour(Param p) {
    p.hidden_if = "monochrome";
    return p;
}

// The last number is what the form starts from, while box_blur has its own fallback of 3 for a
// missing key, so the two should change together. The gamma-aware box blur uses this array as well
// and also falls back to 3.
constexpr std::array kBoxBlur{I("Radius", "radius", 1, 100, 3)};
// Shared by both Gaussian filters. The lowest value 0.1 and the fallback 2 agree with the limit
// and the default in their code, where the number serves as sigma.
constexpr std::array kGaussian{S("Radius", "radius", 0.1, 50, 0.1, 2)};
// Distance 1 can be set but leaves the layer as it is, since motion_blur returns early below 2.
// The fallbacks 0 and 10 repeat those in the filter.
constexpr std::array kMotion{S("Angle", "angle", 0, 360, 1, 0), I("Distance", "distance", 1, 500, 10)};
constexpr std::array kUnsharp{S("Amount", "amount", 0.1, 5, 0.1, 1), S("Radius", "radius", 0.1, 20, 0.1, 1)};
constexpr std::array kMosaic{I("Size", "size", 2, 128, 8)};
constexpr std::array kPinch{S("Amount", "amount", -1, 1, 0.01, 0.5)};
constexpr std::array kTwirl{S("Angle", "angle", -360, 360, 1, 45)};
constexpr std::array kOilPaint{I("Radius", "radius", 1, 20, 3)};
constexpr std::array kCrystallize{I("Cell Size", "size", 4, 128, 16)};
// The three adjustments rest at 0 in the middle of their range, and the output limits rest at the
// two ends of theirs.
constexpr std::array kLevels{S("Shadows", "shadows_adjust", -100, 100, 1, 0),
                             S("Midtones", "midtones_adjust", -100, 100, 1, 0),
                             S("Highlights", "highlights_adjust", -100, 100, 1, 0),
                             // The output limits are percent of the full range, as the filter reads them.
                             S("Out Min", "output_min", 0, 100, 1, 0), S("Out Max", "output_max", 0, 100, 1, 100)};
constexpr std::array kVibrance{S("Vibrance", "vibrance", -100, 100, 1, 0)};
constexpr std::array kExposure{S("Exposure", "exposure", -5, 5, 0.01, 0), S("Offset", "offset", -1, 1, 0.01, 0),
                               S("Gamma", "gamma_correction", 0.1, 5, 0.01, 1)};
constexpr std::array kPosterize{I("Levels", "levels", 2, 32, 4)};
constexpr std::array kThreshold{S("Min Luminance", "min_luminance", 0, 100, 1, 50),
                                S("Max Luminance", "max_luminance", 0, 100, 1, 100)};
// The six colour weights run from 0 to 100, but the tint sliders after the heading run from 0 to
// 255 and start at 255 in all three channels, which is white.
constexpr std::array kBlackWhite{S("Reds", "reds", 0, 100, 1, 40),        S("Yellows", "yellows", 0, 100, 1, 60),
                                 S("Greens", "greens", 0, 100, 1, 40),    S("Cyans", "cyans", 0, 100, 1, 60),
                                 S("Blues", "blues", 0, 100, 1, 20),      S("Magentas", "magentas", 0, 100, 1, 80),
                                 H("Tint Color"),                          S("Tint R", "tint_r", 0, 255, 1, 255),
                                 S("Tint G", "tint_g", 0, 255, 1, 255),   S("Tint B", "tint_b", 0, 255, 1, 255)};
// The toggle itself carries no condition, so it stays reachable in both states; headings are
// wrapped like the sliders so that they vanish with their group. The colour fallbacks put 100 on a
// channel's own share and 0 on the rest, and the monochrome ones, 40, 40 and 20, add up to 100.
constexpr std::array kChannelMixer{T("Monochrome", "monochrome"),
                                   mono(S("Monochrome R", "monochrome_r", -200, 200, 1, 40)),
                                   mono(S("Monochrome G", "monochrome_g", -200, 200, 1, 40)),
                                   mono(S("Monochrome B", "monochrome_b", -200, 200, 1, 20)),
                                   mono(S("Constant", "monochrome_constant", -200, 200, 1, 0)),
                                   colour(H("Red Channel")),
                                   colour(S("Red\u2192R", "red_r", -200, 200, 1, 100)),
                                   colour(S("Red\u2192G", "red_g", -200, 200, 1, 0)),
                                   colour(S("Red\u2192B", "red_b", -200, 200, 1, 0)),
                                   colour(S("Red Const", "red_constant", -200, 200, 1, 0)),
                                   colour(H("Green Channel")),
                                   colour(S("Green\u2192R", "green_r", -200, 200, 1, 0)),
                                   colour(S("Green\u2192G", "green_g", -200, 200, 1, 100)),
                                   colour(S("Green\u2192B", "green_b", -200, 200, 1, 0)),
                                   colour(S("Green Const", "green_constant", -200, 200, 1, 0)),
                                   colour(H("Blue Channel")),
                                   colour(S("Blue\u2192R", "blue_r", -200, 200, 1, 0)),
                                   colour(S("Blue\u2192G", "blue_g", -200, 200, 1, 0)),
                                   colour(S("Blue\u2192B", "blue_b", -200, 200, 1, 100)),
                                   colour(S("Blue Const", "blue_constant", -200, 200, 1, 0))};
constexpr std::array kGammaCorrection{S("Gamma", "gamma", 0.1, 5, 0.1, 2.2), T("Inverse", "inverse")};
// The fallback 1 is also what median_filter takes when the key is missing.
constexpr std::array kMedian{I("Radius", "radius", 1, 20, 1)};
constexpr std::array kDehaze{S("Strength", "strength", 0, 100, 1, 50)};
// The noise form shows its sliders by the noise, fractal and warp chosen.
constexpr std::array kNoisePattern{S("Scale", "scale", 0.1, 100, 0.1, 10),
                                   I("Octaves", "fractal_octaves", 1, 10, 3),
                                   S("Lacunarity", "fractal_lacunarity", 1, 4, 0.1, 2),
                                   S("Gain", "fractal_gain", 0, 2, 0.01, 0.5),
                                   S("Warp Amp", "domain_warp_amplitude", 0, 500, 1, 100),
                                   S("Jitter", "cellular_jitter", 0, 1, 0.01, 1)};

// Alias and heading start empty and are filled in by aliased() and headed(). The controls are not
// copied, so the span must point at an array that outlives the table; a temporary array would
// leave it dangling. Without the last argument the form has no controls listed here, as with
// "gradient_map".
constexpr LiveForm form(int kind, Category group, std::uint8_t place, std::span<const Param> params = {}) {
    return {kind, group, place, {}, {}, params};
}
// Returns a changed copy, so it can wrap form() directly in a table row. The alias is a second
// name next to the row's id; find_filter_row does not look at it.
constexpr LiveForm aliased(LiveForm f, std::string_view alias) {
    f.alias = alias;
    return f;
}
// Gives the form a heading apart from the row's title: "Gamma-aware Box Blur" is headed "Box
// Blur".
constexpr LiveForm headed(LiveForm f, std::string_view heading) {
    f.heading = heading;
    return f;
}
// The label replaces nothing when left empty; "pinch" is the row that passes one. The final false
// is the flag that menu_by_alias sets.
constexpr MenuEntry menu(MenuSection section, MenuUse use, std::string_view label = {}) {
    return {section, use, label, false};
}
// Sets the by-alias flag and leaves the label empty. It belongs with a row whose form has an
// alias, as "median_filter" has "median"; a row without one would have no name for the flag to
// refer to.
constexpr MenuEntry menu_by_alias(MenuSection section, MenuUse use) { return {section, use, {}, true}; }
// An entry applied at once with fixed parameters.
constexpr MenuEntry preset(MenuEntry entry, std::span<const PresetValue> values = {}) {
    // This flag, not the presence of values, is what menu_preset_params tests, so an entry such as
    // "emboss" can be a preset with no values at all.
    entry.preset = true;
    // Again a span onto data held elsewhere, so the values need an array with static lifetime like
    // the two below.
    entry.preset_values = values;
    return entry;
}
// The keys go unchanged into the params object that menu_preset_params builds.
constexpr std::array kAddNoisePreset{PresetValue{"amount", 0.1}};
constexpr std::array kCloudsPreset{PresetValue{"scale", 1.0}, PresetValue{"roughness", 0.5}};

// In menu order within each section. A form's kind is the number its live
// form is kept under; its place orders it within its panel group.
// clang-format off: one row a filter
const FilterRow kRows[] = {
    {"box_blur", "Box Blur", WithParams{box_blur}, menu(M::Blur, U::Form), form(0, C::Blur, 0, kBoxBlur)},
    {"gaussian_blur", "Gaussian Blur", WithParams{gaussian_blur}, menu(M::Blur, U::Form),
     form(1, C::Blur, 1, kGaussian)},
    {"motion_blur", "Motion Blur", WithParams{motion_blur}, menu(M::Blur, U::Form), form(2, C::Blur, 2, kMotion)},
    // The form's sliders set the amount and radius this filter reads;
    // "sharpen" is a fixed kernel whose menu entry opens this form too.
    {"unsharp_mask", "Unsharp Mask", WithParams{unsharp_mask}, menu(M::Blur, U::Restore),
     aliased(form(3, C::Sharpen, 0, kUnsharp), "sharpen")},

    {"pinch", "Pinch", WithParams{pinch}, menu(M::Distort, U::Form, "Pinch / Punch"),
     form(5, C::Distort, 0, kPinch)},
    {"twirl", "Twirl", WithParams{twirl}, menu(M::Distort, U::Form), form(6, C::Distort, 1, kTwirl)},

    {"add_noise", "Add Noise", WithParams{add_noise}, preset(menu(M::Noise, U::Noise), kAddNoisePreset)},
    {"median_filter", "Median Filter", WithParams{median_filter}, menu_by_alias(M::Noise, U::Restore),
     aliased(form(22, C::Blur, 3, kMedian), "median")},
    {"dehaze", "Dehaze", WithParams{dehaze}, menu(M::Noise, U::Restore), form(23, C::Restore, 0, kDehaze)},
    {"noise_pattern", "Noise Pattern", WithParams{noise_pattern}, menu(M::Noise, U::Noise),
     form(24, C::NoiseAndPattern, 0, kNoisePattern)},

    {"crystallize", "Crystallize", WithParams{crystallize}, menu(M::Pixelate, U::Pixelate),
     form(8, C::Pixelate, 1, kCrystallize)},
    {"mosaic", "Mosaic", WithParams{mosaic}, menu(M::Pixelate, U::Pixelate), form(4, C::Pixelate, 0, kMosaic)},

    {"clouds", "Clouds", WithParams{clouds}, preset(menu(M::Render, U::Color), kCloudsPreset)},

    {"texture_clouds", "Clouds Texture", WithId{procedural_texture}, menu(M::Natural, U::Texture)},
    {"texture_grass", "Grass", WithId{procedural_texture}, menu(M::Natural, U::Texture)},
    {"texture_sand", "Sand", WithId{procedural_texture}, menu(M::Natural, U::Texture)},
    {"texture_dirt", "Dirt", WithId{procedural_texture}, menu(M::Natural, U::Texture)},
    {"texture_water", "Water", WithId{procedural_texture}, menu(M::Natural, U::Texture)},
    {"texture_rain", "Rain", WithId{procedural_texture}, menu(M::Natural, U::Texture)},
    {"texture_stone", "Stone", WithId{procedural_texture}, menu(M::Natural, U::Texture)},
    {"texture_bricks", "Bricks", WithId{procedural_texture}, menu(M::Architecture, U::Texture)},
    {"texture_wood_oak", "Oak", WithId{procedural_texture}, menu(M::Wood, U::Texture)},
    {"texture_wood_pine", "Pine", WithId{procedural_texture}, menu(M::Wood, U::Texture)},
    {"texture_wood_dark", "Dark", WithId{procedural_texture}, menu(M::Wood, U::Texture)},
    {"texture_metal_steel", "Steel", WithId{procedural_texture}, menu(M::Metal, U::Texture)},
    {"texture_metal_gold", "Gold", WithId{procedural_texture}, menu(M::Metal, U::Texture)},
    {"texture_metal_copper", "Copper", WithId{procedural_texture}, menu(M::Metal, U::Texture)},
    {"texture_linen", "Linen", WithId{procedural_texture}, menu(M::Material, U::Texture)},
    {"texture_glass", "Glass", WithId{procedural_texture}, menu(M::Material, U::Texture)},
    {"sky_replacement", "Sky Replacement", Conversion{run_sky_replacement}, menu(M::Effect, U::Texture)},

    {"sharpen", "Sharpen", WithoutParams{sharpen}, menu(M::SharpenRestore, U::Restore)},

    {"emboss", "Emboss", WithoutParams{emboss}, preset(menu(M::Stylize, U::Stylize))},
    {"find_edges", "Find Edges", WithoutParams{find_edges}, preset(menu(M::Stylize, U::Stylize))},
    {"oil_paint", "Oil Paint", WithParams{oil_paint}, menu(M::Stylize, U::Stylize),
     form(7, C::Stylize, 0, kOilPaint)},
    {"posterize", "Posterize", WithParams{posterize}, menu(M::Stylize, U::Stylize),
     form(12, C::ColorAndLight, 3, kPosterize)},
    {"threshold", "Threshold", WithParams{threshold}, menu(M::Stylize, U::Stylize),
     form(13, C::ColorAndLight, 4, kThreshold)},

    {"levels", "Levels", WithParams{levels}, menu(M::ColorLight, U::Color), form(9, C::ColorAndLight, 0, kLevels)},
    {"vibrance", "Vibrance", WithParams{vibrance}, menu(M::ColorLight, U::Color),
     form(10, C::ColorAndLight, 1, kVibrance)},
    {"exposure", "Exposure", WithParams{exposure}, menu(M::ColorLight, U::Color),
     form(11, C::ColorAndLight, 2, kExposure)},
    {"gamma_correction", "Gamma Correction", WithParams{gamma_correction}, menu_by_alias(M::ColorLight, U::Color),
     aliased(form(17, C::ColorAndLight, 8, kGammaCorrection), "gamma")},
    {"black_and_white", "Black & White", WithParams{black_and_white}, menu_by_alias(M::ColorLight, U::Stylize),
     aliased(form(15, C::ColorAndLight, 6, kBlackWhite), "bw")},
    {"gradient_map", "Gradient Map", WithParams{gradient_map}, menu(M::ColorLight, U::Color),
     form(19, C::ColorAndLight, 10)},
    {"channel_mixer", "Channel Mixer", WithParams{channel_mixer}, menu(M::ColorLight, U::Color),
     form(14, C::ColorAndLight, 5, kChannelMixer)},
    {"selective_color", "Selective Color", WithParams{selective_color}, menu(M::ColorLight, U::Color),
     form(16, C::ColorAndLight, 7)},

    // Live forms without a menu entry.
    {"extract_channel", "Extract Channel", WithParams{extract_channel}, {}, form(18, C::ColorAndLight, 9)},
    {"gaussian_blur_gamma", "Gamma-aware Gaussian Blur", WithParams{gaussian_blur_gamma}, {},
     headed(form(20, C::Blur, 5, kGaussian), "Gaussian Blur")},
    {"box_blur_gamma", "Gamma-aware Box Blur", WithParams{box_blur_gamma}, {},
     headed(form(21, C::Blur, 4, kBoxBlur), "Box Blur")},

    // Reached by other menus, scripts and the assistant by id alone.
    {"curves", "", WithParams{curves}},
    {"brightness_contrast", "", WithParams{brightness_contrast}},
    {"brightness_contrast_ps", "", WithParams{brightness_contrast}},
    {"invert", "", WithoutParams{invert}},
    {"grayscale", "", WithoutParams{grayscale}},
    {"hue_saturation", "", WithParams{hue_saturation}},
    {"auto_tone", "", SelfMasking{auto_tone}},
    {"auto_color", "", SelfMasking{auto_color}},
    {"auto_contrast", "", SelfMasking{auto_contrast}},
    {"cmyk", "", Conversion{cmyk}},
    {"bitmap", "", Conversion{bitmap}},
    {"indexed", "", Conversion{run_indexed}},
    {"reduce_colors", "", SelfMasking{reduce_colors}},
    {"border", "", WithParams{border}},
};
// clang-format on

constexpr std::array<std::string_view, kCategoryCount> kCategoryNames{
    "", "Blur", "Sharpen", "Pixelate", "Distort", "Stylize", "Color & Light", "Restore", "Noise & Pattern"};

// The enum's number is the index, so names must stand in the order of MenuSection, with the empty
// name at 0. The array size comes from the count: one name too many fails to compile, while one
// too few leaves an empty name at the end without any message.
constexpr std::array<std::string_view, kMenuSectionCount> kMenuSectionNames{
    "",         "Blur", "Distort", "Noise",  "Pixelate",          "Render",  "Natural",      "Architecture",
    "Wood",     "Metal", "Material", "Effect", "Sharpen / Restore", "Stylize", "Color / Light"};

}  // namespace

// A view of the static table, in table order, which is also the menu order within a section. The
// caller owns nothing, and the rows stay in place until the program ends.
std::span<const FilterRow> catalogue() { return kRows; }

// Ids are short: compare lengths first, then the bytes.
const FilterRow* find_filter_row(std::string_view id) {
    // The length test comes first, which also keeps memcmp within both strings. The match is exact
    // and case-sensitive and covers ids alone: "median" finds nothing, and "sharpen" finds its own
    // row, not "unsharp_mask", which has that word as alias. If an id stood twice, the first row
    // would win.
    for (const FilterRow& row : kRows)
        if (row.id.size() == id.size() && std::memcmp(row.id.data(), id.data(), id.size()) == 0) return &row;
    // An unknown id is an ordinary result, so callers must test the pointer before using it.
    return nullptr;
}

// Separates two answers that are easy to mix up. No value means the id is unknown or its menu
// entry is not a preset; an empty object means the entry is applied at once and has no fixed
// parameters, as with "find_edges".
std::optional<nlohmann::json> menu_preset_params(std::string_view id) {
    const FilterRow* row = find_filter_row(id);
    // The row test must come first, as the menu entry is read through the pointer. Rows without a
    // menu entry, such as "curves", are turned away by the preset flag.
    if (!row || !row->menu.preset) return std::nullopt;
    // A default json value is null, not an object, so without this a preset with no values would
    // return null parameters.
    nlohmann::json params = nlohmann::json::object();
    // For "clouds" this yields scale 1.0 and roughness 0.5. The key is a view, so a std::string is
    // made from it for the lookup.
    for (const PresetValue& v : row->menu.preset_values) params[std::string(v.key)] = v.value;
    return params;
}

std::string_view name_of(Category category) {
    const auto i = static_cast<std::size_t>(category);
    // A number beyond the names gives an empty view instead of a read past the array. Category 0
    // gives an empty name too, so an empty result does not tell the two apart.
    return i < kCategoryNames.size() ? kCategoryNames[i] : std::string_view{};
}

// Works like the overload for categories, but on the section names, some of which differ from the
// category of the same theme: "Color / Light" here, "Color & Light" there.
std::string_view name_of(MenuSection section) {
    const auto i = static_cast<std::size_t>(section);
    return i < kMenuSectionNames.size() ? kMenuSectionNames[i] : std::string_view{};
}

}  // namespace mesk::filter
