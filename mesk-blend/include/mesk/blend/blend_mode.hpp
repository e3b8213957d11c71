/*
 * Converts a blend mode between its enumerator, its stored number and its name. The number is also
 * the index into the name table, so enumerators, names and count must change together, and
 * existing numbers must stay because saved documents hold them. Turning a mode into a name always
 * gives a text; reading a name or number gives an empty optional when it is unknown.
 */
#pragma once
// The 28 blend modes, numbered as the native document file stores them.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mesk::blend {

enum class BlendMode : std::uint8_t {
    Normal = 0,
    Dissolve = 1,
    Darken = 2,
    Multiply = 3,
    ColorBurn = 4,
    LinearBurn = 5,
    DarkerColor = 6,
    Lighten = 7,
    Screen = 8,
    ColorDodge = 9,
    LinearDodge = 10,
    LighterColor = 11,
    Overlay = 12,
    SoftLight = 13,
    HardLight = 14,
    VividLight = 15,
    LinearLight = 16,
    PinLight = 17,
    HardMix = 18,
    Difference = 19,
    Exclusion = 20,
    Subtract = 21,
    Divide = 22,
    Hue = 23,
    Saturation = 24,
    Color = 25,
    Luminosity = 26,
    PassThrough = 27,
};

inline constexpr std::size_t kBlendModeCount = 28;

// Must follow the enumerators' order. A forgotten entry would still compile and leave an empty
// name at the end.
inline constexpr std::array<std::string_view, kBlendModeCount> kBlendModeNames = {
    "Normal",     "Dissolve",    "Darken",      "Multiply",     "ColorBurn",  "LinearBurn", "DarkerColor",
    "Lighten",    "Screen",      "ColorDodge",  "LinearDodge",  "LighterColor", "Overlay", "SoftLight",
    "HardLight",  "VividLight",  "LinearLight", "PinLight",     "HardMix",    "Difference", "Exclusion",
    "Subtract",   "Divide",      "Hue",         "Saturation",   "Color",      "Luminosity", "PassThrough",
};

constexpr std::string_view blend_mode_name(BlendMode m) {
    // The enum can hold any byte, so a cast value such as 200 is possible and is named Normal.
    const auto i = static_cast<std::size_t>(m);
    return i < kBlendModeCount ? kBlendModeNames[i] : std::string_view("Normal");
}

// The match is exact: "ColorBurn" gives mode 4, "colorburn" gives nothing.
constexpr std::optional<BlendMode> blend_mode_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kBlendModeCount; ++i)
        if (kBlendModeNames[i] == name) return static_cast<BlendMode>(i);
    return std::nullopt;
}

constexpr std::optional<BlendMode> blend_mode_from_u8(std::uint8_t v) {
    // 27 is the last number accepted; 28 gives nothing.
    if (v < kBlendModeCount) return static_cast<BlendMode>(v);
    return std::nullopt;
}

}  // namespace mesk::blend
