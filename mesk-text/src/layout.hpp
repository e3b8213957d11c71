#pragma once
// One text run laid out in one font at a pixel size: origin (0, 0), y down,
// lines broken only at mandatory breaks, left and top aligned, line height
// factor 1. One positioned glyph per character, line breaks included.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "font.hpp"

namespace mesk::text {

struct GlyphBitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> coverage;  // row-major, 0 empty .. 255 full
};

struct PositionedGlyph {
    std::uint32_t glyph = 0;  // 0: the font's replacement glyph
    float x = 0.0f;           // top-left corner of the bitmap in the block
    float y = 0.0f;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool control = false;     // a control character or line break: no size, no advance, not drawn
    std::uint32_t line = 0;   // the line it belongs to; a break belongs to the line it ends
    float pen_after = 0.0f;   // where the pen stands after it on its line
};

struct Layout {
    std::vector<PositionedGlyph> glyphs;
    std::unordered_map<std::uint32_t, GlyphBitmap> bitmaps;  // by glyph index
    std::uint32_t lines = 1;                                 // a break at the end opens a last, empty line
};

Layout layout_text(const Font& font, std::u32string_view text, float pixel_size);
// The distance from a line's top to its baseline at `pixel_size`, as
// layout_text places glyphs.
float line_ascent(const Font& font, float pixel_size);
// The distance from one line's top to the next's at `pixel_size`.
float line_advance(const Font& font, float pixel_size);

}  // namespace mesk::text
