/*
 * Describes a font as a plain value that can be copied and compared. The factories start from the
 * defaults (sans serif, normal weight, stretch and style) and change only the family, so other
 * traits are set on the result.
 */
#pragma once
// A font description: a named family or a generic one, weight, stretch, style.

#include <cstdint>
#include <string>

namespace mesk::ui {

struct Font {
    enum class Family : std::uint8_t { Name, Serif, SansSerif, Cursive, Fantasy, Monospace };
    // Needs 16 bits, since values such as 900 do not fit in eight.
    enum class Weight : std::uint16_t {
        Thin = 100, ExtraLight = 200, Light = 300, Normal = 400, Medium = 500,
        Semibold = 600, Bold = 700, ExtraBold = 800, Black = 900
    };
    enum class Stretch : std::uint8_t {
        UltraCondensed, ExtraCondensed, Condensed, SemiCondensed, Normal,
        SemiExpanded, Expanded, ExtraExpanded, UltraExpanded
    };
    enum class Style : std::uint8_t { Normal, Italic, Oblique };

    Family family = Family::SansSerif;
    std::string name;  // used when family is Name
    Weight weight = Weight::Normal;
    Stretch stretch = Stretch::Normal;
    Style style = Style::Normal;

    static Font with_name(std::string family_name) {
        Font f;
        f.family = Family::Name;
        f.name = std::move(family_name);
        return f;
    }
    static Font generic(Family family) {
        Font f;
        f.family = family;
        return f;
    }
    static Font monospace() { return generic(Family::Monospace); }
    // Returns a changed copy and leaves this font as it was.
    Font bold() const {
        Font f = *this;
        f.weight = Weight::Bold;
        return f;
    }
    // Compares name too, even when family is generic and the name is not used.
    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace mesk::ui
