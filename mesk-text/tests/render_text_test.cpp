#include "mesk/text/render_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "text_fixture.hpp"

namespace mesk::text {
namespace {

using protocol::TextAlignment;
using protocol::TextEffect;
using protocol::TextOrientation;
using testing::store_with;

constexpr protocol::Color kBlack{0, 0, 0, 255};

TextParams params(std::string_view text, std::string_view font = "default", float size = 40.0f) {
    TextParams p;
    p.text = text;
    p.font = font;
    p.size = size;
    p.color = kBlack;
    return p;
}

RenderedText render(const FontCache& fonts, const TextParams& p) {
    auto r = render_text(fonts, p);
    EXPECT_TRUE(r) << r.error();
    return r ? *r : RenderedText{};
}

TEST(ResolveFont, CandidatesAndSyntheticStyle) {
    const struct {
        std::vector<std::string> loaded;
        std::string requested, chosen;
        bool bold, italic;
    } cases[] = {
        {{"Arial"}, "Arial", "Arial", false, false},
        {{"Arial"}, "Arial-Bold", "Arial", true, false},
        {{"Arial", "ArialBoldItalic"}, "Arial-BoldItalic", "ArialBoldItalic", true, true},
        {{"Arial", "Arial-Oblique"}, "Arial-Italic", "Arial-Oblique", false, true},
        {{"Arial", "Arial-Bold"}, "ArialBoldOblique", "Arial-Bold", true, true},
        {{"Foo"}, "Foo-Regular", "Foo", false, false},
        {{"Foo"}, "Foo-Light", "Foo", false, false},
        {{"x", ""}, "Bold", "", true, false},             // an empty base: "-Bold", "Bold", then ""
        {{"x", "Bold"}, "Bold", "Bold", true, false},     // an exact hit wins
        {{"zeta", "beta"}, "Missing", "beta", false, false},  // fixed fallback
        {{"zeta", "default"}, "Missing-Bold", "default", true, false},
    };
    for (const auto& c : cases) {
        FontCache fonts;
        for (const auto& n : c.loaded) ASSERT_TRUE(fonts.load_font(n, default_font_bytes()));
        auto r = resolve_font(fonts, c.requested);
        ASSERT_TRUE(r) << c.requested;
        EXPECT_EQ(r->name, c.chosen) << c.requested;
        EXPECT_EQ(r->want_bold, c.bold) << c.requested;
        EXPECT_EQ(r->want_italic, c.italic) << c.requested;
    }
    EXPECT_EQ(resolve_font(FontCache{}, "Arial").error(), "Font not found and no fallbacks available: Arial");
}

TEST(RenderText, EmptyTextAndLayers) {
    const auto fonts = FontCache::with_default();
    const auto empty = render(fonts, params(""));
    EXPECT_EQ(empty.width, 0u);
    EXPECT_TRUE(empty.pixels.empty());
    EXPECT_EQ(empty.unrotated_w, 0.0f);

    auto layer = create_text_layer(fonts, params(""), 12.0f, 34.0f);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->width, 64u);
    EXPECT_EQ(layer->height, 64u);
    EXPECT_EQ(layer->pixels, std::vector<std::uint8_t>(64 * 64 * 4, 0));
    const auto* t = layer->data.text();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->offset_x, 12.0f);
    EXPECT_EQ(t->offset_y, 34.0f);
    EXPECT_EQ(t->unrotated_w, 0.0f);

    // Text that becomes empty leaves one transparent pixel, a valid buffer.
    auto hello = create_text_layer(fonts, params("Hello"), 5.0f, 5.0f);
    ASSERT_TRUE(hello);
    hello->data.text()->text.clear();
    hello->dirty = false;
    ASSERT_TRUE(rerender_text_layer(fonts, *hello));
    EXPECT_EQ(hello->width, 1u);
    EXPECT_EQ(hello->height, 1u);
    EXPECT_EQ(hello->pixels, std::vector<std::uint8_t>(4, 0));
    EXPECT_TRUE(hello->dirty);
}

TEST(RenderText, CreatedLayerCarriesTheTextAndAWaitingId) {
    const auto fonts = FontCache::with_default();
    const TextEffect warp = protocol::text_effect::Warp{"arc", 0.5f};
    auto p = params("Hi");
    p.effects = std::span(&warp, 1);
    p.alignment = TextAlignment::Right;
    auto layer = create_text_layer(fonts, p, 100.0f, 50.0f);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->name, "Text Layer");
    EXPECT_EQ(layer->layer_type, protocol::LayerType::Text);
    EXPECT_EQ(layer->id, 0u);
    const auto* t = layer->data.text();
    EXPECT_EQ(t->text, "Hi");
    EXPECT_EQ(t->font, "default");
    EXPECT_EQ(t->alignment, TextAlignment::Right);
    ASSERT_EQ(t->effects.size(), 1u);
    // Right alignment puts the text's right edge on the anchor.
    EXPECT_NEAR(t->offset_x, 100.0f - t->unrotated_w, 1e-3f);
    EXPECT_EQ(layer->pixels.size(), std::size_t{layer->width} * layer->height * 4);

    protocol::Layer raster;
    EXPECT_EQ(rerender_text_layer(fonts, raster).error(), "Not a text layer");
    auto kept = *layer;
    const FontCache none;
    EXPECT_FALSE(rerender_text_layer(none, kept));
    EXPECT_EQ(kept.pixels, layer->pixels);
}

TEST(RenderText, UnrotatedLeftTextIsCoverageTimesAlpha) {
    const auto fonts = FontCache::with_default();
    auto p = params("l");
    p.color = {10, 20, 30, 128};
    const auto r = render(fonts, p);
    ASSERT_GT(r.width, 0u);
    EXPECT_EQ(r.width, static_cast<std::uint32_t>(std::ceil(r.unrotated_w)));
    EXPECT_EQ(r.offset_x, 0.0f);
    int opaque = 0;
    for (std::size_t i = 0; i < r.pixels.size(); i += 4) {
        if (r.pixels[i + 3] == 0) continue;
        EXPECT_EQ(r.pixels[i], 10);
        EXPECT_LE(r.pixels[i + 3], 128);
        opaque += r.pixels[i + 3] == 128;
    }
    EXPECT_GT(opaque, 20);  // the stem of the l is full coverage
}

TEST(RenderText, AlignmentOffsets) {
    const auto fonts = FontCache::with_default();
    auto p = params("Wide text");
    const auto left = render(fonts, p);
    p.alignment = TextAlignment::Center;
    const auto center = render(fonts, p);
    EXPECT_NEAR(center.offset_x, 0.5f * center.unrotated_w, 1e-3f);
    EXPECT_EQ(center.width, static_cast<std::uint32_t>(std::ceil(center.unrotated_w)));
    p.alignment = TextAlignment::Right;
    EXPECT_NEAR(render(fonts, p).offset_x, left.unrotated_w, 1e-3f);
    p.alignment = TextAlignment::Justify;
    const auto justify = render(fonts, p);
    EXPECT_EQ(justify.pixels, left.pixels);
    EXPECT_EQ(justify.offset_x, left.offset_x);
}

// The first and last inked columns of rows [y0, y1) of a render; -1 when
// those rows hold no ink.
std::pair<int, int> ink_columns(const RenderedText& r, std::uint32_t y0, std::uint32_t y1) {
    int left = -1, right = -1;
    for (std::uint32_t y = y0; y < y1 && y < r.height; ++y)
        for (std::uint32_t x = 0; x < r.width; ++x)
            if (r.pixels[(static_cast<std::size_t>(y) * r.width + x) * 4 + 3] > 127) {
                if (left < 0 || static_cast<int>(x) < left) left = static_cast<int>(x);
                right = std::max(right, static_cast<int>(x));
            }
    return {left, right};
}

// Every line of a centred or right-aligned text is aligned on its own, as in
// every editor: a short line under a long one is centred under it or ends
// where it ends. All lines started at the block's left edge. The block
// itself keeps its size and its place on the anchor.
TEST(RenderText, EachLineIsAlignedOnItsOwn) {
    const auto fonts = FontCache::with_default();
    const float line = text_metrics(fonts, "default", 40.0f).line_height;
    ASSERT_GT(line, 0.0f);
    const auto first_line = static_cast<std::uint32_t>(line);
    const struct {
        TextAlignment alignment;
        float block_offset;  // the anchor inside the block, as a part of its width
    } cases[] = {{TextAlignment::Left, 0.0f},
                 {TextAlignment::Center, 0.5f},
                 {TextAlignment::Right, 1.0f},
                 {TextAlignment::Justify, 0.0f}};
    for (const std::string text : {"WWWWW\nIl", "Il\nWWWWW", "WWWWW\r\nIl", "WWWWW\n\nIl  "}) {
        auto p = params(text);
        const auto left = render(fonts, p);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << text << " alignment " << static_cast<int>(c.alignment));
            p.alignment = c.alignment;
            const auto r = render(fonts, p);
            EXPECT_EQ(r.width, left.width);
            EXPECT_EQ(r.unrotated_w, left.unrotated_w);
            EXPECT_NEAR(r.offset_x, c.block_offset * r.unrotated_w, 1e-3f);
            const auto [l1, r1] = ink_columns(r, 0, first_line);
            const auto [l2, r2] = ink_columns(r, first_line, r.height);
            ASSERT_GE(l1, 0);
            ASSERT_GE(l2, 0);
            const bool short_first = r1 - l1 < r2 - l2;
            EXPECT_GT(std::abs((r1 - l1) - (r2 - l2)), 30);
            // Lines are measured by their letters' advances: the ink differs
            // by the letters' side bearings, a few pixels.
            switch (c.alignment) {
                case TextAlignment::Center: EXPECT_NEAR(l1 + r1, l2 + r2, 3); break;
                case TextAlignment::Right: EXPECT_NEAR(r1, r2, 3); break;
                default:
                    // The short line starts where the long one does.
                    EXPECT_NEAR(l1, l2, 3);
                    EXPECT_EQ(r.pixels, left.pixels);
            }
            // The long line spans the block.
            EXPECT_LE(short_first ? l2 : l1, 3);
            EXPECT_GE(short_first ? r2 : r1, static_cast<int>(r.width) - 3);
        }
    }
}

// The caret stands where the text is drawn: on each line of every
// alignment, the places before the first letter and after the last bracket
// that line's ink, and each place spans its line.
TEST(CaretPlaces, FollowTheDrawnLines) {
    const auto fonts = FontCache::with_default();
    const float line = text_metrics(fonts, "default", 40.0f).line_height;
    const auto first_line = static_cast<std::uint32_t>(line);
    for (auto alignment : {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right}) {
        SCOPED_TRACE(static_cast<int>(alignment));
        auto p = params("WWWWW\nIl");
        p.alignment = alignment;
        const auto r = render(fonts, p);
        const auto places = caret_places(fonts, p);
        ASSERT_TRUE(places);
        ASSERT_EQ(places->size(), 9u);
        const auto column = [&](std::size_t i) { return (*places)[i].top_x + r.offset_x; };
        const auto [l1, r1] = ink_columns(r, 0, first_line);
        const auto [l2, r2] = ink_columns(r, first_line, r.height);
        // The ink lies inside the letters' advances by their side bearings.
        EXPECT_NEAR(column(0), static_cast<float>(l1), 6.0f);
        EXPECT_NEAR(column(5), static_cast<float>(r1), 6.0f);
        EXPECT_NEAR(column(6), static_cast<float>(l2), 6.0f);
        EXPECT_NEAR(column(8), static_cast<float>(r2), 6.0f);
        for (std::size_t i = 0; i < places->size(); ++i) {
            const auto& c = (*places)[i];
            EXPECT_EQ(c.line, i < 6 ? 0u : 1u) << i;
            EXPECT_FLOAT_EQ(c.top_y, i < 6 ? 0.0f : line) << i;
            EXPECT_FLOAT_EQ(c.bottom_y - c.top_y, line) << i;
            EXPECT_FLOAT_EQ(c.bottom_x, c.top_x) << i;
            if (i > 0 && i != 6) {
                EXPECT_GT(c.top_x, (*places)[i - 1].top_x) << i;
            }
        }
    }
}

// The places at the text's ends and breaks, and a turned text's places.
TEST(CaretPlaces, EndsBreaksAndTurns) {
    const auto fonts = FontCache::with_default();
    const float line = text_metrics(fonts, "default", 40.0f).line_height;
    struct Place {
        std::size_t index;
        std::uint32_t line;
        bool at_line_start;
    };
    const struct {
        const char* text;
        std::size_t count;
        std::vector<Place> expected;
    } cases[] = {
        {"", 1, {{0, 0, true}}},
        {"ab\n", 4, {{2, 0, false}, {3, 1, true}}},
        {"ab\r\ncd", 7, {{2, 0, false}, {3, 0, false}, {4, 1, true}, {6, 1, false}}},
        {"a\n\nb", 5, {{2, 1, true}, {3, 2, true}, {4, 2, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto places = caret_places(fonts, params(c.text));
        ASSERT_TRUE(places);
        ASSERT_EQ(places->size(), c.count);
        for (const auto& e : c.expected) {
            const auto& got = (*places)[e.index];
            EXPECT_EQ(got.line, e.line) << e.index;
            EXPECT_FLOAT_EQ(got.top_y, static_cast<float>(e.line) * line) << e.index;
            if (e.at_line_start) {
                EXPECT_FLOAT_EQ(got.top_x, 0.0f) << e.index;
            } else {
                EXPECT_GT(got.top_x, 1.0f) << e.index;
            }
        }
    }

    // A centred text's empty last line has its caret on the centre.
    auto centred = params("ab\n");
    centred.alignment = TextAlignment::Center;
    const auto mid = caret_places(fonts, centred);
    ASSERT_TRUE(mid);
    EXPECT_NEAR(mid->back().top_x, 0.5f * ((*mid)[0].top_x + (*mid)[2].top_x), 0.5f);

    // Running down, the places go down the picture and the caret lies across.
    auto down = params("ab");
    down.orientation = TextOrientation::Vertical;
    const auto v = caret_places(fonts, down);
    ASSERT_TRUE(v);
    EXPECT_NEAR((*v)[0].top_x, 0.0f, 1e-3f);
    EXPECT_NEAR((*v)[0].top_y, 0.0f, 1e-3f);
    EXPECT_NEAR((*v)[0].bottom_x, -line, 1e-3f);
    EXPECT_NEAR((*v)[0].bottom_y, 0.0f, 1e-3f);
    EXPECT_GT((*v)[2].top_y, (*v)[1].top_y + 1.0f);
    EXPECT_NEAR((*v)[2].top_x, 0.0f, 1e-3f);

    EXPECT_FALSE(caret_places(FontCache{}, params("ab")));
}

// The size of a text's picture follows from its record alone, as a history
// step that cannot draw the text again needs it: for every turn, alignment
// and orientation, and for a text that draws nothing.
TEST(RenderText, TheDrawnSizeFollowsFromTheRecord) {
    const auto fonts = FontCache::with_default();
    const TextEffect turn = protocol::text_effect::Rotation{12.5f};
    const struct {
        const char* text;
        float angle;
        TextAlignment alignment;
        TextOrientation orientation;
        bool turned_by_effect;
    } cases[] = {
        {"Flat", 0.0f, TextAlignment::Left, TextOrientation::Horizontal, false},
        {"Two\nlines", 33.0f, TextAlignment::Center, TextOrientation::Horizontal, false},
        {"Right", -71.25f, TextAlignment::Right, TextOrientation::Horizontal, true},
        {"Down", 5.0f, TextAlignment::Left, TextOrientation::Vertical, false},
        {"   ", 45.0f, TextAlignment::Left, TextOrientation::Horizontal, false},
    };
    for (const auto& c : cases) {
        auto p = params(c.text);
        p.angle = c.angle;
        p.alignment = c.alignment;
        p.orientation = c.orientation;
        if (c.turned_by_effect) p.effects = std::span(&turn, 1);
        auto layer = create_text_layer(fonts, p, 10.0f, 10.0f);
        ASSERT_TRUE(layer) << c.text;
        ASSERT_TRUE(rerender_text_layer(fonts, *layer)) << c.text;
        EXPECT_EQ(drawn_text_size(*layer->data.text()), std::pair(layer->width, layer->height)) << c.text;
    }
}

TEST(RenderText, OrientationAndRotationEffects) {
    const auto fonts = FontCache::with_default();
    auto p = params("Tilt");
    p.orientation = TextOrientation::Vertical;
    const auto vertical = render(fonts, p);
    p.orientation = TextOrientation::Horizontal;
    p.angle = 90.0f;
    const auto turned = render(fonts, p);
    EXPECT_EQ(vertical.pixels, turned.pixels);
    EXPECT_EQ(vertical.width, turned.width);
    EXPECT_GT(vertical.height, vertical.width);

    const TextEffect effects[] = {protocol::text_effect::Rotation{10.0f}, protocol::text_effect::Warp{"arc", 1.0f},
                                  protocol::text_effect::Rotation{20.0f},
                                  protocol::text_effect::Extrude3D{5.0f, 30.0f, {1, 1, 1}}};
    p.angle = 15.0f;
    p.effects = effects;
    const auto combined = render(fonts, p);
    p.effects = {};
    p.angle = 45.0f;
    const auto direct = render(fonts, p);
    EXPECT_EQ(combined.pixels, direct.pixels);
    EXPECT_EQ(combined.offset_y, direct.offset_y);
}

TEST(RenderText, SyntheticBoldAndItalicWidenTheBlock) {
    const auto fonts = store_with({"Arial"});
    const auto plain = render(fonts, params("Hi", "Arial"));
    const auto bold = render(fonts, params("Hi", "Arial-Bold"));
    EXPECT_FLOAT_EQ(bold.unrotated_w - plain.unrotated_w, 2.0f);  // round(40 x 0.04) extra columns
    EXPECT_EQ(bold.unrotated_h, plain.unrotated_h);
    const auto italic = render(fonts, params("Hi", "Arial-Italic"));
    EXPECT_GT(italic.unrotated_w, plain.unrotated_w);
    // A font whose own name carries the style gets no synthetic styling.
    const auto named = store_with({"ArialBold"});
    EXPECT_FLOAT_EQ(render(named, params("Hi", "Arial-Bold")).unrotated_w, plain.unrotated_w);
    // At small sizes the spread is at least one column.
    EXPECT_FLOAT_EQ(render(fonts, params("Hi", "Arial-Bold", 10)).unrotated_w -
                        render(fonts, params("Hi", "Arial", 10)).unrotated_w,
                    1.0f);
}

TEST(RenderText, LinesBreakOnlyAtLineBreaks) {
    const auto fonts = FontCache::with_default();
    const auto one = render(fonts, params("A"));
    const auto long_line = render(fonts, params(std::string(300, 'A')));
    EXPECT_EQ(long_line.unrotated_h, one.unrotated_h);
    const auto two = render(fonts, params("A\nA"));
    const auto crlf = render(fonts, params("A\r\nA"));
    EXPECT_GT(two.unrotated_h, one.unrotated_h * 1.5f);
    EXPECT_EQ(crlf.unrotated_h, two.unrotated_h);
    EXPECT_EQ(render(fonts, params("A\n\nA")).unrotated_h > two.unrotated_h, true);
    // Control characters take no space, and no line break draws a glyph of
    // its own after a short line.
    EXPECT_EQ(render(fonts, params("A\tA")).unrotated_w, render(fonts, params("AA")).unrotated_w);
    for (std::string br : {"\n", "\r\n", "\u2028", "\u2029", "\u0085"}) {
        const auto lines = render(fonts, params("A" + br + "WWWW"));
        const auto narrow = render(fonts, params("A"));
        EXPECT_GT(lines.unrotated_h, one.unrotated_h * 1.5f);
        // Right of the first line's A, the first line stays empty.
        for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(narrow.unrotated_h); ++y)
            for (std::uint32_t x = narrow.width + 2; x < lines.width; ++x)
                ASSERT_EQ(lines.pixels[(y * lines.width + x) * 4 + 3], 0) << x << "," << y;
    }
}

TEST(RenderText, SizesFromOutsideAreBounded) {
    const auto fonts = FontCache::with_default();
    EXPECT_EQ(render(fonts, params("i", "default", NAN)).width, 0u);
    EXPECT_EQ(render(fonts, params("i", "default", -5)).width, 0u);
    const auto capped = render(fonts, params("i", "default", 1e9f));
    const auto at_cap = render(fonts, params("i", "default", kMaxTextSize));
    EXPECT_EQ(capped.unrotated_h, at_cap.unrotated_h);
    EXPECT_GT(capped.height, 1000u);
    // A block whose buffers would not fit 32-bit byte counts is refused.
    std::string many(30000, '\n');
    many += "x";
    EXPECT_EQ(render_text(fonts, params(std::string(40000, 'W') + many, "default", kMaxTextSize)).error(),
              "Text is too large to render");
}

}  // namespace
}  // namespace mesk::text
