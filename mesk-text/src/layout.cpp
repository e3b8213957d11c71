/*
 * Turns a string into positioned glyphs with FreeType, one entry per character, and keeps one
 * coverage bitmap per distinct glyph index. A pen moves right by each glyph's advance and goes
 * back to zero at a mandatory break, where the line top drops by the font's line height. Laying
 * out changes the face's current size and glyph slot, so two layouts must not use one font at the
 * same time.
 */
#include "layout.hpp"

#include <cmath>

#include FT_OUTLINE_H

namespace mesk::text {
namespace {

// Tab falls in this range too, so it takes no space.
bool is_control(char32_t c) { return c < 0x20 || c == 0x7F; }

// The mandatory breaks of the Unicode line-breaking rules (classes BK, CR, LF, NL).
bool is_break(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Rows are reached through the pitch, since they can carry padding beyond the width. Mono bitmaps
// hold eight pixels a byte, highest bit first: pixel 10 is byte 1, mask 0x20.
GlyphBitmap copy_bitmap(const FT_Bitmap& bm) {
    GlyphBitmap out;
    out.width = bm.width;
    out.height = bm.rows;
    out.coverage.assign(static_cast<std::size_t>(bm.width) * bm.rows, 0);
    for (unsigned r = 0; r < bm.rows; ++r) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
        for (unsigned k = 0; k < bm.width; ++k) {
            std::uint8_t v = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) v = row[k];
            else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[k >> 3] & (0x80 >> (k & 7))) ? 255 : 0;
            out.coverage[static_cast<std::size_t>(r) * bm.width + k] = v;
        }
    }
    return out;
}

}  // namespace

// Scales from design units: an ascender of 800 in an em of 1000 gives 16 at 20 pixels. The negated
// comparison turns NaN away as well.
float line_ascent(const Font& font, float pixel_size) {
    FT_Face face = font.face();
    if (!(pixel_size > 0.0f) || face->units_per_EM == 0) return 0.0f;
    return static_cast<float>(face->ascender) * (pixel_size / static_cast<float>(face->units_per_EM));
}

float line_advance(const Font& font, float pixel_size) {
    FT_Face face = font.face();
    if (!(pixel_size > 0.0f) || face->units_per_EM == 0) return 0.0f;
    return static_cast<float>(face->height) * (pixel_size / static_cast<float>(face->units_per_EM));
}

Layout layout_text(const Font& font, std::u32string_view text, float pixel_size) {
    Layout out;
    FT_Face face = font.face();
    if (!(pixel_size > 0.0f)) return out;
    // FreeType counts sizes in 1/64 point, and at 72 dpi a point is a pixel: 12.5 becomes 800. A
    // size that rounds to 0 gives an empty layout.
    const auto size26 = static_cast<FT_F26Dot6>(std::lround(pixel_size * 64.0f));
    if (size26 <= 0 || FT_Set_Char_Size(face, 0, size26, 72, 72) != 0) return out;
    const float ascent = line_ascent(font, pixel_size);
    const float line_height = line_advance(font, pixel_size);

    struct Metrics {
        float advance;
        int left, top;
        std::uint32_t width, height;
    };
    // Each glyph index is rendered once per layout. One that fails is remembered with zero size
    // and advance, and gets no bitmap.
    std::unordered_map<std::uint32_t, Metrics> metrics;

    out.glyphs.reserve(text.size());
    float pen_x = 0.0f;
    float line_top = 0.0f;
    std::uint32_t line = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const std::uint32_t index = FT_Get_Char_Index(face, c);
        // Control characters and line breaks take no space and draw nothing.
        if (is_control(c) || is_break(c)) {
            // The entry is still pushed so that glyph positions match character positions, which
            // caret placement relies on.
            out.glyphs.push_back({index, pen_x, line_top + ascent, 0, 0, true, line, pen_x});
        } else {
            auto it = metrics.find(index);
            if (it == metrics.end()) {
                Metrics m{0.0f, 0, 0, 0, 0};
                if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0 &&
                    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                    const FT_GlyphSlot g = face->glyph;
                    m = {static_cast<float>(g->advance.x) / 64.0f, g->bitmap_left, g->bitmap_top, g->bitmap.width,
                         g->bitmap.rows};
                    out.bitmaps.emplace(index, copy_bitmap(g->bitmap));
                }
                it = metrics.emplace(index, m).first;
            }
            const Metrics& m = it->second;
            // The top bearing counts up from the baseline while y runs down: ascent 16 and top 12
            // put the bitmap 4 below the line top.
            out.glyphs.push_back({index, pen_x + static_cast<float>(m.left),
                                  line_top + ascent - static_cast<float>(m.top), m.width, m.height, false, line,
                                  pen_x + m.advance});
            pen_x += m.advance;
        }
        if (is_break(c)) {
            // A carriage return followed by a line feed is one break, taken
            // after the line feed; both glyphs end the same line.
            if (!(c == 0x0D && i + 1 < text.size() && text[i + 1] == 0x0A)) {
                pen_x = 0.0f;
                line_top += line_height;
                ++line;
            }
        }
    }
    out.lines = line + 1;
    return out;
}

}  // namespace mesk::text
