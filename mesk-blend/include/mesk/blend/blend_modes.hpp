#pragma once
// One row per blend mode: every name and key the files, the scripts and the
// views give it. The readers and writers of each format, the script language
// and the pick lists look their names up here; adding a mode is adding its
// enumerator and name, its mix function and its row.

#include <array>
#include <cstddef>
#include <string_view>

#include "mesk/blend/blend_mode.hpp"

namespace mesk::blend {

// A list of further spellings is one text, its entries split by '|'. The
// mode's name ("LinearBurn": native files, logs, layer details) stands beside
// its enumerator in blend_mode.hpp.
struct BlendModeRow {
    BlendMode mode{};
    std::string_view label;             // "Linear Burn": pick lists
    std::string_view psd_key;           // "lbrn": PSD layer records, 4 bytes
    std::string_view psd_key_reads;     // further layer-record keys read as this mode
    std::string_view descriptor;        // "linearBurn": the descriptor enumeration value (effects, layer styles)
    std::string_view kra_descriptor;    // the value KRA style libraries get instead, when they differ
    std::string_view descriptor_reads;  // further descriptor values read: 4-byte ids or string ids
    std::string_view effect_name;       // "linear light": effect records' text
    bool in_effects = true;             // an effect may blend in this mode
    std::string_view kra_op;            // "linear_burn": KRA compositeop written; empty: Normal's is written
    std::string_view kra_reads;         // further compositeop names read, lower case
    std::string_view script_names;      // names a script may give, lower case, the first shown in hints

    constexpr std::string_view name() const { return blend_mode_name(mode); }
};

// In BlendMode order.
inline constexpr std::array<BlendModeRow, kBlendModeCount> kBlendModes = [] {
    using enum BlendMode;
    // clang-format off: two lines a mode
    return std::array<BlendModeRow, kBlendModeCount>{{
        {Normal, "Normal", "norm", "", "Nrml", "", "", "normal", true,
         "normal", "src-over|svg:src-over|composite-over", "normal"},
        {Dissolve, "Dissolve", "diss", "", "Dslv", "", "", "dissolve", true,
         "dissolve", "", "dissolve"},
        {Darken, "Darken", "dark", "", "Drkn", "", "", "darken", true,
         "darken", "svg:darken|composite-darken", "darken"},
        {Multiply, "Multiply", "mul ", "", "Mltp", "", "", "multiply", true,
         "multiply", "svg:multiply|composite-multiply", "multiply"},
        {ColorBurn, "Color Burn", "idiv", "", "CBrn", "", "", "colorburn", true,
         "burn", "colorburn|color_burn|color-burn|svg:color-burn", "colorburn|color_burn"},
        {LinearBurn, "Linear Burn", "lbrn", "", "linearBurn", "", "LBrn", "linearburn", true,
         "linear_burn", "linearburn|linear-burn|svg:linear-burn", "linearburn|linear_burn"},
        {DarkerColor, "Darker Color", "dkCl", "", "darkerColor", "", "DKrC", "darkercolor", true,
         "darker color", "darkercolor|darker_color|darker-color", "darkercolor|darker"},
        {Lighten, "Lighten", "lite", "", "Lghn", "", "", "lighten", true,
         "lighten", "svg:lighten", "lighten"},
        {Screen, "Screen", "scrn", "", "Scrn", "", "", "screen", true,
         "screen", "svg:screen", "screen"},
        {ColorDodge, "Color Dodge", "div ", "", "CDdg", "", "", "colordodge", true,
         "dodge", "colordodge|color_dodge|color-dodge|svg:color-dodge", "colordodge|color_dodge"},
        {LinearDodge, "Linear Dodge", "lddg", "", "linearDodge", "", "LDdg", "lineardodge", true,
         "linear_dodge", "lineardodge|linear-dodge|svg:linear-dodge|add", "lineardodge|linear_dodge"},
        {LighterColor, "Lighter Color", "lgCl", "", "lighterColor", "", "LtCl", "lightercolor", true,
         "lighter color", "lightercolor|lighter_color|lighter-color", "lightercolor|lighter"},
        {Overlay, "Overlay", "over", "", "Ovrl", "", "", "overlay", true,
         "overlay", "svg:overlay", "overlay"},
        {SoftLight, "Soft Light", "sLit", "", "SftL", "", "", "softlight", true,
         "soft_light", "softlight|soft-light|svg:soft-light", "softlight|soft_light"},
        {HardLight, "Hard Light", "hLit", "", "HrdL", "", "", "hardlight", true,
         "hard_light", "hardlight|hard-light|svg:hard-light", "hardlight|hard_light"},
        {VividLight, "Vivid Light", "vLit", "", "vividLight", "", "VvdL", "vividlight", true,
         "vivid_light", "vividlight|vivid-light", "vividlight|vivid_light"},
        // Effect records keep the historical space of this one name.
        {LinearLight, "Linear Light", "lLit", "", "linearLight", "", "LnrL", "linear light", true,
         "linear light", "linearlight|linear_light|linear-light|svg:linear-light", "linearlight|linear_light"},
        {PinLight, "Pin Light", "pLit", "", "pinLight", "", "PnLt", "pinlight", true,
         "pin_light", "pinlight|pin-light", "pinlight|pin_light"},
        {HardMix, "Hard Mix", "hMix", "", "hardMix", "", "HrdM", "hardmix", true,
         "hard_mix_photoshop", "hardmix|hard_mix|hard-mix|hard mix", "hardmix|hard_mix"},
        {Difference, "Difference", "diff", "", "Dfrn", "", "Dffc", "difference", true,
         "diff", "difference|svg:difference", "difference"},
        {Exclusion, "Exclusion", "smud", "", "Xclu", "", "", "exclusion", true,
         "exclusion", "svg:exclusion", "exclusion"},
        {Subtract, "Subtract", "fsub", "", "Sbtr", "", "Subt|blendSubtraction", "subtract", true,
         "subtract", "", "subtract"},
        {Divide, "Divide", "fdiv", "", "blendDivide", "divide", "ClcD", "divide", true,
         "divide", "", "divide"},
        {Hue, "Hue", "hue ", "", "H   ", "", "", "hue", true,
         "hue", "svg:hue", "hue"},
        {Saturation, "Saturation", "sat ", "", "Strt", "", "", "saturation", true,
         "saturation", "svg:saturation", "saturation"},
        {Color, "Color", "colr", "scrt", "Clr ", "", "", "color", true,
         "color", "svg:color", "color"},
        {Luminosity, "Luminosity", "lum ", "SmT ", "Lmns", "", "", "luminosity", true,
         "luminize", "luminosity|svg:luminosity|lum", "luminosity"},
        // Only a group passes its children through: no effect or script takes it,
        // and KRA keeps it in an attribute of its own.
        {PassThrough, "Pass Through", "pass", "", "passThrough", "", "", "passthrough", false,
         "", "passthrough|pass_through", ""},
    }};
    // clang-format on
}();

static_assert([] {
    for (std::size_t i = 0; i < kBlendModeCount; ++i)
        if (static_cast<std::size_t>(kBlendModes[i].mode) != i || kBlendModes[i].label.empty()) return false;
    return true;
}(), "one row per blend mode, in BlendMode order");

// The row of a mode; a number past the last mode gives Normal's row.
constexpr const BlendModeRow& blend_mode_row(BlendMode mode) {
    const auto i = static_cast<std::size_t>(mode);
    return kBlendModes[i < kBlendModeCount ? i : 0];
}

// Whether `name` is one of the entries of a '|' list.
constexpr bool list_holds(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        const auto bar = list.find('|');
        if (list.substr(0, bar) == name) return true;
        list = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
    }
    return false;
}

// The first entry of a '|' list.
constexpr std::string_view list_first(std::string_view list) { return list.substr(0, list.find('|')); }

// Calls `f` with each entry of a '|' list.
template <class F>
constexpr void for_each_entry(std::string_view list, F&& f) {
    while (!list.empty()) {
        const auto bar = list.find('|');
        f(list.substr(0, bar));
        list = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
    }
}

// The labels of every mode, in mode order.
inline constexpr std::array<std::string_view, kBlendModeCount> kBlendModeLabels = [] {
    std::array<std::string_view, kBlendModeCount> out{};
    for (std::size_t i = 0; i < kBlendModeCount; ++i) out[i] = kBlendModes[i].label;
    return out;
}();

inline constexpr std::size_t kEffectBlendModeCount = [] {
    std::size_t n = 0;
    for (const auto& row : kBlendModes) n += row.in_effects ? 1 : 0;
    return n;
}();

// The labels of the modes an effect may take, in mode order.
inline constexpr std::array<std::string_view, kEffectBlendModeCount> kEffectBlendModeLabels = [] {
    std::array<std::string_view, kEffectBlendModeCount> out{};
    std::size_t n = 0;
    for (const auto& row : kBlendModes)
        if (row.in_effects) out[n++] = row.label;
    return out;
}();

}  // namespace mesk::blend
