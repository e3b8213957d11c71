#pragma once
// Visual records shared by the widgets' style functions.

#include <mesk/ui/color.hpp>
#include <mesk/ui/geometry.hpp>

#include <cstdint>
#include <optional>

namespace mesk::ui {

struct Radius {
    float top_left = 0;
    float top_right = 0;
    float bottom_right = 0;
    float bottom_left = 0;
    constexpr Radius() = default;
    constexpr Radius(float all) : top_left(all), top_right(all), bottom_right(all), bottom_left(all) {}
    constexpr Radius(float tl, float tr, float br, float bl) : top_left(tl), top_right(tr), bottom_right(br), bottom_left(bl) {}
    friend bool operator==(const Radius&, const Radius&) = default;
};

struct Border {
    Color color = Color::Transparent;
    float width = 0;
    Radius radius;
    friend bool operator==(const Border&, const Border&) = default;
};

struct Shadow {
    Color color = Color::Transparent;
    Vector offset;
    float blur_radius = 0;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// The look of a box: background, border, shadow, and the text colour
// inherited by the texts inside it.
struct BoxStyle {
    std::optional<Color> text_color;
    std::optional<Color> background;
    Border border;
    Shadow shadow;
    friend bool operator==(const BoxStyle&, const BoxStyle&) = default;
};

// Inherited while drawing: the text colour of the nearest enclosing box.
struct DrawStyle {
    Color text_color = Color::rgb(0.88f, 0.88f, 0.88f);
};

// The toolkit's built-in looks. A program picks one for each frame; it gives
// the window's background and the text colour of elements without a style.
enum class BaseTheme : std::uint8_t { Dark, Light };

struct BaseThemeColors {
    Color background;
    Color text;
};

constexpr BaseThemeColors base_theme_colors(BaseTheme theme) {
    if (theme == BaseTheme::Light) return {Color::rgb(0.96f, 0.96f, 0.96f), Color::rgb(0.1f, 0.1f, 0.1f)};
    return {Color::rgb(0.11f, 0.11f, 0.11f), DrawStyle{}.text_color};
}

}  // namespace mesk::ui
