#pragma once
// The 28 blend modes, numbered as the native document file stores them.

#include <cstddef>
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

// The mode's name ("LinearBurn"); a number past the last mode gives "Normal".
// Every other name and key of a mode is in its row (blend_modes.hpp).
std::string_view blend_mode_name(BlendMode m);

// The mode of a name as blend_mode_name gives it, exactly.
std::optional<BlendMode> blend_mode_from_name(std::string_view name);

constexpr std::optional<BlendMode> blend_mode_from_u8(std::uint8_t v) {
    if (v < kBlendModeCount) return static_cast<BlendMode>(v);
    return std::nullopt;
}

}  // namespace mesk::blend
