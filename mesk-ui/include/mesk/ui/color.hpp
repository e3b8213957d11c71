/*
 * Holds a colour as four floats; the factories store components as given, without clamping, so
 * staying in range is up to the caller.
 */
#pragma once
// Straight-alpha RGBA colour with components in 0..1.

#include <cstdint>

namespace mesk::ui {

struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    static constexpr Color rgb(float r, float g, float b) { return {r, g, b, 1}; }
    static constexpr Color rgba(float r, float g, float b, float a) { return {r, g, b, a}; }
    // Only the channels are divided by 255: rgb8(255, 51, 0) gives {1, 0.2, 0, 1}.
    static constexpr Color rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b, float a = 1) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a};
    }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    friend constexpr bool operator==(const Color&, const Color&) = default;

    // Declared only, since Color is incomplete inside its own definition.
    static const Color Transparent;
    static const Color Black;
    static const Color White;
};

inline constexpr Color Color::Transparent{0, 0, 0, 0};
inline constexpr Color Color::Black{0, 0, 0, 1};
inline constexpr Color Color::White{1, 1, 1, 1};

}  // namespace mesk::ui
