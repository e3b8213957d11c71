/*
 * Turns a text and its style into pixels, caret places and layer records. The font name is
 * resolved against the store first, and bold or italic is synthesised when the chosen font's name
 * lacks it. Drawing and caret placement share one step that lays out, measures and aligns the
 * lines, so both use the same positions. Drawing stamps the glyphs into an upright coverage
 * buffer, then samples it through the inverse rotation into the final image. The layer functions
 * store that image with offsets that keep the anchor at the text's x and y.
 */
#include "mesk/text/render_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "layout.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/support/text.hpp"

namespace mesk::text {
namespace {

using protocol::TextAlignment;
using protocol::TextOrientation;

// The first match is the one removed, so longer endings stand before those they contain.
// "Foo-BoldItalic" loses its whole ending; had "Italic" been tried first, "Foo-Bold" would remain.
constexpr std::array<std::string_view, 21> kStyleSuffixes = {
    "-BoldItalic", "-BoldOblique", "-Bold",      "-Italic",     "-Oblique",    "-Regular", "-Medium",
    "-Light",      "-Thin",        "-Black",     "-SemiBold",   "-ExtraBold",  "-ExtraLight", "BoldItalic",
    "BoldOblique", "Bold",         "Italic",     "Oblique",     "Regular",     "Medium",   "Light"};

// The box of a w x h text block turned by `degrees` about its anchor, which
// the alignment puts at the block's left, middle or right.
struct TurnedBox {
    float min_x, min_y, max_x, max_y;
};

// With y down, a positive angle turns clockwise. A left-aligned 100 x 20 block turned by 90
// degrees spans about -20 to 0 across and 0 to 100 down, so the minimum can be negative.
TurnedBox turned_box(float w, float h, float degrees, TextAlignment alignment) {
    const float rad = degrees * 0.017453292f;
    const float s = std::sin(rad), c = std::cos(rad);
    // The block's left edge seen from the anchor: for a width of 100 it is 0, -50 or -100 for
    // left, centre and right.
    const float a = alignment == TextAlignment::Center ? -0.5f * w : alignment == TextAlignment::Right ? -w : 0.0f;
    const std::array<std::pair<float, float>, 4> corners = {{{a, 0.0f}, {a + w, 0.0f}, {a, h}, {a + w, h}}};
    TurnedBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (auto [px, qy] : corners) {
        const float rx = px * c - qy * s, ry = px * s + qy * c;
        box.min_x = std::min(box.min_x, rx), box.max_x = std::max(box.max_x, rx);
        box.min_y = std::min(box.min_y, ry), box.max_y = std::max(box.max_y, ry);
    }
    return box;
}

// The turn of a text: its angle, its rotation effects and a quarter turn
// when it runs down.
float text_degrees(float angle, std::span<const protocol::TextEffect> effects, TextOrientation orientation) {
    // The parts simply add up: an angle of 10, a rotation effect of 20 and vertical running give
    // 120. No wrapping is needed, as the sum only feeds sine and cosine.
    float degrees = angle;
    for (const auto& e : effects)
        if (const auto* rot = std::get_if<protocol::text_effect::Rotation>(&e)) degrees += rot->angle;
    if (orientation == TextOrientation::Vertical) degrees += 90.0f;
    return degrees;
}

// Rounds up so that a partly covered last pixel keeps its place: 20.1 gives 21, and 0 gives 1. The
// 64-bit result keeps products of two sides from wrapping at 32 bits.
std::uint64_t picture_side(float extent) {
    return std::max<std::uint64_t>(saturating_cast<std::uint32_t>(std::ceil(extent)), 1);
}

// Matches anywhere in the name and by case, so "SemiBold" counts as bold while "bold" does not.
bool has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
bool names_bold(std::string_view s) { return has(s, "Bold"); }
bool names_italic(std::string_view s) { return has(s, "Italic") || has(s, "Oblique"); }

}  // namespace

// Tries the exact name, then the base name with each ending that suits the wanted style, then the
// store's first font. The wanted style is read from the request whichever font wins, so that
// placement can compare it with the chosen name and synthesise what is missing.
std::expected<ResolvedFont, std::string> resolve_font(const FontCache& fonts, std::string_view requested) {
    ResolvedFont r;
    r.want_bold = names_bold(requested);
    r.want_italic = names_italic(requested);
    if (const Font* f = fonts.find(requested)) {
        r.font = f;
        r.name = std::string(requested);
        return r;
    }
    std::string_view base = requested;
    // One suffix at most comes off. A missing "Foo-Bold" leaves "Foo", and the names tried next
    // are "Foo-Bold", "FooBold" and "Foo".
    for (std::string_view suffix : kStyleSuffixes) {
        if (base.ends_with(suffix)) {
            base.remove_suffix(suffix.size());
            break;
        }
    }
    // A face with both styles is preferred, then one with either, then the plain one, so that as
    // little as possible has to be synthesised.
    static constexpr std::string_view kBoldItalic[] = {"-BoldItalic", "BoldItalic", "-BoldOblique", "BoldOblique",
                                                       "-Bold",       "Bold",       "-Italic",      "Italic",
                                                       "-Oblique",    "Oblique",    ""};
    static constexpr std::string_view kBold[] = {"-Bold", "Bold", ""};
    static constexpr std::string_view kItalic[] = {"-Italic", "Italic", "-Oblique", "Oblique", ""};
    static constexpr std::string_view kPlain[] = {""};
    std::span<const std::string_view> endings = kPlain;
    if (r.want_bold && r.want_italic) endings = kBoldItalic;
    else if (r.want_bold) endings = kBold;
    else if (r.want_italic) endings = kItalic;
    for (std::string_view ending : endings) {
        std::string candidate(base);
        candidate += ending;
        if (const Font* f = fonts.find(candidate)) {
            r.font = f;
            r.name = std::move(candidate);
            return r;
        }
    }
    // Fixed fallback: the store's first font ("default" when present).
    const auto [name, font] = fonts.first();
    if (!font) return std::unexpected("Font not found and no fallbacks available: " + std::string(requested));
    r.font = font;
    r.name = *name;
    // Set only here: a plain face of the requested family found above does not count as a
    // substitute.
    r.substituted = true;
    return r;
}

float text_ascent(const FontCache& fonts, std::string_view font, float size) {
    const auto resolved = resolve_font(fonts, font);
    if (!resolved || !resolved->font) return 0.0f;
    // The same rule as in placement, so the measures fit the drawn text: a size of 3000 is
    // measured as 2000, and NaN as nothing.
    const float drawn = std::isnan(size) ? 0.0f : std::min(size, kMaxTextSize);
    if (!(drawn > 0.0f)) return 0.0f;
    return line_ascent(*resolved->font, drawn);
}

protocol::TextMetrics text_metrics(const FontCache& fonts, std::string_view font, float size) {
    const auto resolved = resolve_font(fonts, font);
    if (!resolved || !resolved->font) return {};
    // Capped before both measures are taken, so that ascent and line distance belong to the same
    // drawn size.
    const float drawn = std::isnan(size) ? 0.0f : std::min(size, kMaxTextSize);
    if (!(drawn > 0.0f)) return {};
    return {line_ascent(*resolved->font, drawn), line_advance(*resolved->font, drawn)};
}

namespace {

// A text laid out as it is drawn: its block before the turn, how far each
// line moves right for the alignment, and the turn about the anchor.
struct PlacedText {
    Layout layout;
    float line_height = 0.0f;  // from one line's top to the next's
    float w = 0.0f, h = 0.0f;
    std::uint32_t spread = 0;  // extra columns of a synthesised bold
    bool shear = false;        // a synthesised italic
    // Filled for centred and right-aligned text only, and no further than the last line with ink;
    // later lines take the shift below.
    std::vector<float> line_shift;
    float empty_line_shift = 0.0f;  // of a line with nothing drawn
    float degrees = 0.0f;
    float a = 0.0f;  // the block's left edge from the anchor

    // For left-aligned text the list is empty and the fallback is 0, so no line moves.
    float shift(std::uint32_t line) const { return line < line_shift.size() ? line_shift[line] : empty_line_shift; }
};

// Measures the block before aligning, because the shifts are limited by its width. The result is
// still unturned: callers apply the degrees and the left edge themselves.
std::expected<PlacedText, std::string> place_text(const FontCache& fonts, const TextParams& p) {
    auto resolved = resolve_font(fonts, p.font);
    if (!resolved) return std::unexpected(resolved.error());
    PlacedText out;
    const bool chosen_bold = names_bold(resolved->name);
    const bool chosen_italic = names_italic(resolved->name);
    // Sizes from files or users: NaN draws nothing, huge sizes are capped.
    const float size = std::isnan(p.size) ? 0.0f : std::min(p.size, kMaxTextSize);
    out.line_height = size > 0.0f ? line_advance(*resolved->font, size) : 0.0f;

    // Four hundredths of the size and at least one column: size 50 gives 2 and size 10 gives 1. A
    // font whose own name says bold is not thickened again.
    out.spread = resolved->want_bold && !chosen_bold
                     ? saturating_cast<std::uint32_t>(std::round(std::max(size * 0.04f, 1.0f)))
                     : 0;
    out.shear = resolved->want_italic && !chosen_italic;

    const std::u32string chars = mesk::text::to_utf32(p.text);
    out.layout = layout_text(*resolved->font, chars, size);

    // Where a glyph's ink ends on the right, styling included.
    const auto right_of = [&](const PositionedGlyph& g) {
        // The slant pushes a bitmap's top row right by a fifth of its height, so a glyph 20 high
        // can reach 4 pixels further.
        return g.x + static_cast<float>(g.width) + static_cast<float>(out.spread) +
               (out.shear ? 0.2f * static_cast<float>(g.height) : 0.0f);
    };
    // The block starts at the origin, so ink left of it or above it does not enlarge it. Glyphs
    // without ink still count by their pen place and baseline, which is how trailing spaces can
    // widen the block.
    float w = 0.0f, h = 0.0f;
    for (const auto& g : out.layout.glyphs) {
        w = std::max(w, right_of(g));
        h = std::max(h, g.y + static_cast<float>(g.height));
    }
    // Each line is aligned on its own inside the block: a centred line on the
    // widest line's centre, a right-aligned one on its end. Lines are
    // measured by their letters' advances, as editors measure them, so spaces
    // after the last letter do not move a line; no line's ink leaves the block.
    if (p.alignment == TextAlignment::Center || p.alignment == TextAlignment::Right) {
        std::vector<std::pair<float, float>> lines;  // advance and ink of each line
        for (const auto& g : out.layout.glyphs) {
            if (g.control || g.width == 0 || g.height == 0) continue;
            // Blank lines in between are filled with zeros, which later gives them the same shift
            // as a line with nothing drawn.
            if (g.line >= lines.size()) lines.resize(std::size_t{g.line} + 1, {0.0f, 0.0f});
            lines[g.line].first = std::max(lines[g.line].first, g.pen_after);
            lines[g.line].second = std::max(lines[g.line].second, right_of(g));
        }
        float widest = 0.0f;
        for (const auto& l : lines) widest = std::max(widest, l.first);
        const float part = p.alignment == TextAlignment::Center ? 0.5f : 1.0f;
        out.line_shift.reserve(lines.size());
        // With advances of 100 and 60, the shorter line moves by 20 when centred and by 40 when
        // right-aligned. The limit is the room between its ink and the block's right edge, kept at
        // 0 or more because clamp needs its bounds in order.
        for (const auto& [advance, ink] : lines)
            out.line_shift.push_back(std::clamp((widest - advance) * part, 0.0f, std::max(w - ink, 0.0f)));
        // A caret on a blank line thus stands at the centre or the end of the widest line.
        out.empty_line_shift = std::clamp(widest * part, 0.0f, std::max(w, 0.0f));
    }

    out.degrees = text_degrees(p.angle, p.effects, p.orientation);
    // Has to follow the same rule as the turned box, or the sampled text would slide sideways
    // within its image.
    out.a = p.alignment == TextAlignment::Center ? -0.5f * w : p.alignment == TextAlignment::Right ? -w : 0.0f;
    out.w = w;
    out.h = h;
    return out;
}

}  // namespace

// Works in the unturned block first, from line number and pen position, and turns the two ends of
// each caret only at the end, so carets lean with the text.
std::expected<std::vector<CaretPlace>, std::string> caret_places(const FontCache& fonts, const TextParams& p) {
    auto placed = place_text(fonts, p);
    if (!placed) return std::unexpected(placed.error());
    const float line_height = placed->line_height;
    const float rad = placed->degrees * 0.017453292f;
    const float s = std::sin(rad), c = std::cos(rad);
    // The move to anchor coordinates comes before the turn, since the anchor is the centre of
    // rotation.
    const auto turned = [&](float bx, float by) {
        const float x = bx + placed->a;
        return std::pair{x * c - by * s, x * s + by * c};
    };
    const auto place = [&](std::uint32_t line, float pen) {
        const float x = pen + placed->shift(line);
        const float top = static_cast<float>(line) * line_height;
        const auto [tx, ty] = turned(x, top);
        const auto [bx, by] = turned(x, top + line_height);
        return CaretPlace{tx, ty, bx, by, line};
    };
    const auto& glyphs = placed->layout.glyphs;
    std::vector<CaretPlace> out;
    out.reserve(glyphs.size() + 1);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // A caret stands where the pen was left by the previous glyph of its line, or at 0 for the
        // line's first glyph. Advances of 10 and 12 give pens 0 and 10, and the closing caret
        // stands at 22.
        const bool same_line = i > 0 && glyphs[i - 1].line == glyphs[i].line;
        out.push_back(place(glyphs[i].line, same_line ? glyphs[i - 1].pen_after : 0.0f));
    }
    // The line count is at least 1, so this does not wrap. After a closing break no glyph lies on
    // the last line, so the caret goes to its start; an empty text gets its one caret the same
    // way.
    const std::uint32_t last_line = placed->layout.lines - 1;
    const bool on_last = !glyphs.empty() && glyphs.back().line == last_line;
    out.push_back(place(last_line, on_last ? glyphs.back().pen_after : 0.0f));
    return out;
}

// Works backwards from each image pixel to the place in the upright coverage it shows. Stamping
// glyphs forwards through the rotation would leave holes between pixels.
std::expected<RenderedText, std::string> render_text(const FontCache& fonts, const TextParams& p) {
    auto placed_or = place_text(fonts, p);
    if (!placed_or) return std::unexpected(placed_or.error());
    const PlacedText& placed = *placed_or;
    const Layout& layout = placed.layout;
    const float w = placed.w, h = placed.h;
    const std::uint32_t spread = placed.spread;
    const bool shear = placed.shear;
    const float degrees = placed.degrees;
    const float rad = degrees * 0.017453292f;
    const float s = std::sin(rad), c = std::cos(rad);
    const float a = placed.a;
    const auto [min_x, min_y, max_x, max_y] = turned_box(w, h, degrees, p.alignment);

    RenderedText out;
    // Sides and offsets of 0 tell the callers that nothing was drawn; this is not an error.
    if (!(w > 0.0f) || !(h > 0.0f)) return out;

    // The coverage buffer has the size of the unturned block, the image that of its turned box.
    const std::uint64_t cov_w = picture_side(w);
    const std::uint64_t cov_h = picture_side(h);
    const std::uint64_t img_w = picture_side(max_x - min_x);
    const std::uint64_t img_h = picture_side(max_y - min_y);
    // Both buffers must have byte counts that fit in 32 bits.
    if (!checked_buffer_size(cov_w, cov_h, 1, UINT32_MAX) || !checked_buffer_size(img_w, img_h, 4, UINT32_MAX))
        return std::unexpected("Text is too large to render");

    std::vector<std::uint8_t> coverage(cov_w * cov_h, 0);
    for (const auto& g : layout.glyphs) {
        // Control characters take no space and are not drawn.
        if (g.control) continue;
        const auto it = layout.bitmaps.find(g.glyph);
        // Glyphs that could not be rendered have no bitmap, and leave a gap instead of failing the
        // text.
        if (it == layout.bitmaps.end()) continue;
        const GlyphBitmap& bm = it->second;
        const float x = g.x + placed.shift(g.line);
        for (std::uint32_t r = 0; r < bm.height; ++r) {
            const float row_f = static_cast<float>(r) + g.y;
            // Ink above the block lands in row 0 instead of being lost, and a negative float never
            // reaches the unsigned cast, where it would be undefined. Columns are treated the same
            // way below.
            const std::uint64_t row = row_f > 0.0f ? static_cast<std::uint64_t>(row_f) : 0;
            if (row >= cov_h) continue;
            // Measured from the bitmap's own bottom: in one 10 rows high, the top row moves by 2
            // and the last by 0.2.
            const float slant = shear ? 0.2f * static_cast<float>(bm.height - r) : 0.0f;
            for (std::uint32_t k = 0; k < bm.width; ++k) {
                const std::uint8_t v = bm.coverage[static_cast<std::size_t>(r) * bm.width + k];
                if (v == 0) continue;
                // Synthesised bold repeats each covered pixel in the next columns to the right,
                // the same extra width that the block measure allowed for.
                for (std::uint32_t j = 0; j <= spread; ++j) {
                    const float col_f = static_cast<float>(j + k) + x + slant;
                    const std::uint64_t col = col_f > 0.0f ? static_cast<std::uint64_t>(col_f) : 0;
                    if (col >= cov_w) continue;
                    std::uint8_t& dst = coverage[row * cov_w + col];
                    // Overlapping stamps keep the stronger value; adding them could wrap past 255
                    // and would harden soft edges.
                    dst = std::max(dst, v);
                }
            }
        }
    }

    out.pixels.assign(img_w * img_h * 4, 0);
    // Everything outside the buffer reads as empty, so interpolation fades out at the block's
    // edges and needs no special case there.
    auto sample = [&](std::int64_t x, std::int64_t y) -> float {
        if (x < 0 || y < 0 || static_cast<std::uint64_t>(x) >= cov_w || static_cast<std::uint64_t>(y) >= cov_h)
            return 0.0f;
        return static_cast<float>(coverage[static_cast<std::uint64_t>(y) * cov_w + static_cast<std::uint64_t>(x)]) /
               255.0f;
    };
    const float color_alpha = static_cast<float>(p.color[3]);
    for (std::uint64_t r = 0; r < img_h; ++r) {
        // Image pixel (0, 0) shows the turned box's top-left corner, so adding the minimum gives
        // coordinates relative to the anchor.
        const float yy = static_cast<float>(r) + min_y;
        for (std::uint64_t i = 0; i < img_w; ++i) {
            const float xx = static_cast<float>(i) + min_x;
            // The inverse turn, then the step from the anchor to the block's left edge. At 90
            // degrees with left alignment, the point (-5, 30) reads column 30, row 5.
            const float sx = xx * c + yy * s - a;
            const float sy = yy * c - xx * s;
            const float fx0 = std::floor(sx), fy0 = std::floor(sy);
            // A floor of -1 is let through because its right or lower neighbour is still inside.
            // The test stands before the integer casts, so huge values and NaN do not reach them.
            if (!(fx0 > -2.0f && fy0 > -2.0f && fx0 < static_cast<float>(cov_w) && fy0 < static_cast<float>(cov_h)))
                continue;
            const auto x0 = static_cast<std::int64_t>(fx0), y0 = static_cast<std::int64_t>(fy0);
            const float fx = sx - fx0, fy = sy - fy0;
            // Blends the four neighbours by distance: a quarter of the way from a full pixel to an
            // empty one on the same row gives 0.75.
            const float value = (1.0f - fy) * ((1.0f - fx) * sample(x0, y0) + fx * sample(x0 + 1, y0)) +
                                fy * ((1.0f - fx) * sample(x0, y0 + 1) + fx * sample(x0 + 1, y0 + 1));
            if (!(value > 0.0f)) continue;
            std::uint8_t* px = out.pixels.data() + (r * img_w + i) * 4;
            // Straight alpha: the colour is written in full and coverage scales alpha only, so
            // half coverage of alpha 200 gives 100. Skipped pixels stay all zero.
            px[0] = p.color[0];
            px[1] = p.color[1];
            px[2] = p.color[2];
            px[3] = static_cast<std::uint8_t>(std::clamp(std::round(value * color_alpha), 0.0f, 255.0f));
        }
    }
    out.width = static_cast<std::uint32_t>(img_w);
    out.height = static_cast<std::uint32_t>(img_h);
    // The anchor is the origin of the turned box, so a minimum of -20 puts it 20 pixels inside the
    // image.
    out.offset_x = -min_x;
    out.offset_y = -min_y;
    out.unrotated_w = w;
    out.unrotated_h = h;
    return out;
}

std::expected<protocol::Layer, std::string> create_text_layer(const FontCache& fonts, const TextParams& p, float x,
                                                              float y) {
    auto rendered = render_text(fonts, p);
    if (!rendered) return std::unexpected(rendered.error());
    protocol::Layer layer;
    layer.name = "Text Layer";
    layer.layer_type = protocol::LayerType::Text;
    // A text that draws nothing still gets a transparent picture with a real size, while its
    // recorded block size stays 0.
    if (rendered->width == 0 || rendered->height == 0) {
        layer.width = 64;
        layer.height = 64;
        layer.pixels.assign(64 * 64 * 4, 0);
    } else {
        layer.width = rendered->width;
        layer.height = rendered->height;
        layer.pixels = std::move(rendered->pixels);
    }
    protocol::layer_data::Text t;
    t.text = std::string(p.text);
    t.font = std::string(p.font);
    // Kept as requested, not as capped; the cap is applied anew at each drawing.
    t.size = p.size;
    t.color = p.color;
    t.x = x;
    t.y = y;
    t.angle = p.angle;
    t.alignment = p.alignment;
    t.orientation = p.orientation;
    t.effects.assign(p.effects.begin(), p.effects.end());
    // Places the image's corner so that the anchor falls on x: an x of 100 with the anchor 20
    // pixels inside gives 80.
    t.offset_x = x - rendered->offset_x;
    t.offset_y = y - rendered->offset_y;
    t.unrotated_w = rendered->unrotated_w;
    t.unrotated_h = rendered->unrotated_h;
    layer.data = std::move(t);
    return layer;
}

std::expected<void, std::string> rerender_text_layer(const FontCache& fonts, protocol::Layer& layer) {
    auto* t = layer.data.text();
    if (!t) return std::unexpected("Not a text layer");
    // The parameters borrow the record's strings and effects, so nothing in the layer may change
    // until the rendering is done.
    auto rendered = render_text(fonts, TextParams{t->text, t->font, t->size, t->color, t->angle, t->alignment,
                                                  t->orientation, t->effects});
    if (!rendered) return std::unexpected(rendered.error());
    if (rendered->width == 0 || rendered->height == 0) {
        // An empty render still leaves a valid layer: one transparent pixel.
        layer.width = 1;
        layer.height = 1;
        layer.pixels.assign(4, 0);
    } else {
        layer.width = rendered->width;
        layer.height = rendered->height;
        layer.pixels = std::move(rendered->pixels);
    }
    layer.dirty = true;
    // The text's own x and y stay fixed and only the derived offsets follow the new image, so the
    // anchor does not drift over repeated renderings.
    t->offset_x = t->x - rendered->offset_x;
    t->offset_y = t->y - rendered->offset_y;
    t->unrotated_w = rendered->unrotated_w;
    t->unrotated_h = rendered->unrotated_h;
    return {};
}

// Repeats the box and rounding of the drawing without a font, and must stay in step with it. An
// unturned block of 100.4 x 20 gives 101 x 20.
std::pair<std::uint32_t, std::uint32_t> drawn_text_size(const protocol::layer_data::Text& t) {
    const float w = t.unrotated_w, h = t.unrotated_h;
    if (!(w > 0.0f) || !(h > 0.0f)) return {1, 1};
    const auto box = turned_box(w, h, text_degrees(t.angle, t.effects, t.orientation), t.alignment);
    return {static_cast<std::uint32_t>(picture_side(box.max_x - box.min_x)),
            static_cast<std::uint32_t>(picture_side(box.max_y - box.min_y))};
}

}  // namespace mesk::text
