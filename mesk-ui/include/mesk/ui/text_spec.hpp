#pragma once
// What the renderer needs to measure or draw one run of text.

#include <mesk/ui/color.hpp>
#include <mesk/ui/font.hpp>
#include <mesk/ui/length.hpp>

#include <string_view>

namespace mesk::ui {

// Line height: a factor of the text size, or absolute pixels.
struct LineHeight {
    bool absolute = false;
    float value = 1.3f;
    static LineHeight relative(float factor) { return {false, factor}; }
    static LineHeight pixels(float px) { return {true, px}; }
    float to_absolute(float size) const { return absolute ? value : value * size; }
    friend bool operator==(const LineHeight&, const LineHeight&) = default;
};

enum class Wrapping : std::uint8_t { None, Word, Glyph, WordOrGlyph };

struct TextSpec {
    std::string_view content;
    Font font;
    float size = 16;
    LineHeight line_height;
    Wrapping wrapping = Wrapping::Word;
    Alignment horizontal = Alignment::Start;
    Alignment vertical = Alignment::Start;
};

}  // namespace mesk::ui
