#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include <fstream>

#include "engine_fixture.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/vector_shape.hpp"
#include "mesk/text/default_font.hpp"
#include "krita_peer.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace mesk::engine_api {
namespace {

using namespace testing;
namespace fs = std::filesystem;

TEST(EngineKra, ExportThenImportKeepsLayersAndCanvas) {
    Engine src = make_engine(70, 20, true);
    src.document.layers[0].pixels = solid(70, 20, 200, 10, 20, 255);
    src.document.layers[0].dirty = true;
    src.add_layer("Top & <b>");
    src.document.layers[1].pixels = solid(70, 20, 0, 0, 255, 128);
    src.document.layers[1].opacity = 0.6f;
    src.document.layers[1].dirty = true;
    src.document.resolution_ppi = 300.0f;
    const auto path = scratch_home() / "doc.kra";
    ASSERT_TRUE(src.export_kra(path));

    Engine e = make_engine(9, 9, true);
    e.add_layer("Keep");
    ASSERT_FALSE(e.import_kra(scratch_home() / "missing.kra"));
    EXPECT_EQ(e.document.layers.size(), 2u);
    EXPECT_EQ(e.document.width, 9u);

    ASSERT_TRUE(e.import_kra(path));
    ASSERT_EQ(e.document.layers.size(), 2u);
    EXPECT_EQ(e.document.width, 70u);
    EXPECT_EQ(e.document.height, 20u);
    EXPECT_FLOAT_EQ(e.document.resolution_ppi, 300.0f);
    EXPECT_EQ(e.document.layers[1].name, "Top & <b>");
    EXPECT_EQ(e.document.layers[0].pixels, src.document.layers[0].pixels);
    EXPECT_EQ(e.document.layers[1].pixels, src.document.layers[1].pixels);
    EXPECT_NEAR(e.document.layers[1].opacity, 0.6f, 1.0f / 255.0f);
    EXPECT_FALSE(e.document.modified);
    EXPECT_EQ(e.document.active_layer, 0u);
    EXPECT_EQ(EngineInternals::tile_layers(e).size(), 2u);
}

TEST(EngineKra, PatternOverlaysKeepTheDocumentsPattern) {
    Engine src = make_engine(12, 8, true);
    auto& layer = src.document.layers[0];
    layer.pixels = solid(12, 8, 0, 128, 0, 255);
    protocol::effect::PatternOverlay overlay;
    overlay.enabled = true;
    overlay.opacity = 1.0f;
    overlay.scale = 100.0f;
    overlay.pattern_id = "checker-2";
    overlay.pattern_name = "Checker";
    layer.effects.push_back(overlay);
    src.document.patterns = {{"checker-2", "Checker", 2, 2, {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255}}};
    const auto path = scratch_home() / "patterned.kra";
    ASSERT_TRUE(src.export_kra(path));

    Engine e = make_engine(4, 4, true);
    ASSERT_TRUE(e.import_kra(path));
    EXPECT_EQ(e.document.patterns, src.document.patterns);
    const auto drawn = e.composite_full();
    EXPECT_EQ(drawn, composite::composite_layers_parallel(src.document.layers, 12, 8, src.document.patterns));
    EXPECT_EQ(drawn[0], 255);  // the checker's red corner, not the layer's green
    EXPECT_EQ(drawn[4 + 2], 255);
}

// A text layer comes back drawn as it was saved: the file opens into a fresh
// engine, which holds no font until the built-in one is loaded for it (the
// text came back blank, with only a line in the log).
TEST(EngineKra, TextLayersComeBackDrawn) {
    install_vector_text_hooks();
    Engine src = make_engine(120, 40, true);
    ASSERT_TRUE(src.load_font(text::kDefaultFontName, text::default_font_bytes()));
    const auto id = src.create_text_layer("Hello", text::kDefaultFontName, 24.0f, 10.0f, 5.0f,
                                          protocol::pack_color({20, 40, 200, 255}), 0.0f, protocol::TextAlignment::Left,
                                          protocol::TextOrientation::Horizontal, {});
    const Bytes drawn = *src.layer_pixels(id);
    ASSERT_TRUE(std::ranges::any_of(drawn, [](std::uint8_t v) { return v != 0; }));
    const auto path = scratch_home() / "text.kra";
    ASSERT_TRUE(src.export_kra(path));

    Engine e = make_engine(9, 9, true);
    ASSERT_FALSE(e.has_font(text::kDefaultFontName));
    ASSERT_TRUE(e.import_kra(path));
    ASSERT_EQ(e.document.layers.size(), 2u);
    const protocol::Layer& back = e.document.layers[1];
    ASSERT_TRUE(back.data.text());
    EXPECT_EQ(back.data.text()->text, "Hello");
    EXPECT_EQ(back.pixels, drawn);
    EXPECT_EQ(e.get_composite_pixels(), src.get_composite_pixels());
}

// A shape layer opens showing what was saved, drawn as every later edit
// draws it: the file's SVG drawing, which puts a 2-px outline half a pixel
// off, was shown until the first edit redrew the shapes.
TEST(EngineKra, ShapeLayersComeBackAsTheyWereDrawn) {
    install_vector_text_hooks();
    Engine src = make_engine(31, 17, true);
    protocol::shape::Rect r;
    r.x1 = 3, r.y1 = 4, r.x2 = 20, r.y2 = 12;
    r.stroke = 2.0f;
    r.color = {0, 0, 0, 255};
    r.fill = true;
    r.fill_color = {255, 128, 0, 255};
    src.add_vector_shape_in_new_layer(r);
    const auto drawn = src.composite_full();
    const auto path = scratch_home() / "shapes.kra";
    ASSERT_TRUE(src.export_kra(path));

    Engine e = make_engine(9, 9, true);
    ASSERT_TRUE(e.import_kra(path));
    ASSERT_EQ(e.document.layers.size(), 2u);
    ASSERT_EQ(e.document.layers[1].data.shape_count(), 1u);
    EXPECT_EQ(e.composite_full(), drawn);
}

// A text's colour keeps its alpha through the file: an invisible text stays
// invisible and a see-through one stays see-through, each with its colour (the
// alpha was dropped and the text came back opaque).
TEST(EngineKra, TextColourKeepsItsAlpha) {
    install_vector_text_hooks();
    for (const std::uint8_t alpha : {std::uint8_t{0}, std::uint8_t{128}, std::uint8_t{255}}) {
        SCOPED_TRACE(static_cast<int>(alpha));
        Engine src = make_engine(120, 40, true);
        ASSERT_TRUE(src.load_font(text::kDefaultFontName, text::default_font_bytes()));
        const auto id = src.create_text_layer("Hello", text::kDefaultFontName, 24.0f, 10.0f, 5.0f,
                                              protocol::pack_color({20, 40, 200, alpha}), 0.0f,
                                              protocol::TextAlignment::Left, protocol::TextOrientation::Horizontal, {});
        const Bytes drawn = *src.layer_pixels(id);
        const auto path = scratch_home() / "see-through-text.kra";
        ASSERT_TRUE(src.export_kra(path));

        Engine e = make_engine(9, 9, true);
        ASSERT_TRUE(e.import_kra(path));
        ASSERT_EQ(e.document.layers.size(), 2u);
        const protocol::Layer& back = e.document.layers[1];
        ASSERT_TRUE(back.data.text());
        EXPECT_EQ(back.data.text()->color, (protocol::Color{20, 40, 200, alpha}));
        EXPECT_EQ(back.pixels, drawn);
        EXPECT_EQ(e.get_composite_pixels(), src.get_composite_pixels());
    }
}

}  // namespace
}  // namespace mesk::engine_api

namespace mesk::engine_api {
namespace {

// A text comes back from the file exactly where it was, with its alignment,
// whatever its place (SVG places text by its baseline, the editor by its top).
TEST(EngineKra, TextComesBackWhereItWasDrawn) {
    install_vector_text_hooks();
    Engine src = make_engine(160, 90, true);
    ASSERT_TRUE(src.load_font(text::kDefaultFontName, text::default_font_bytes()));
    const struct {
        float x, y, size;
        protocol::TextAlignment alignment;
    } texts[] = {{10.5f, 5.25f, 24.0f, protocol::TextAlignment::Left},
                 {80.0f, 40.7f, 13.0f, protocol::TextAlignment::Center},
                 {150.3f, 0.1f, 17.5f, protocol::TextAlignment::Right}};
    for (const auto& t : texts)
        ASSERT_NE(src.create_text_layer("Hi", text::kDefaultFontName, t.size, t.x, t.y, protocol::pack_color({0, 0, 0, 255}),
                                        0.0f, t.alignment, protocol::TextOrientation::Horizontal, {}),
                  0u);
    const auto path = scratch_home() / "placed-text.kra";
    ASSERT_TRUE(src.export_kra(path));
    Engine e = make_engine(9, 9, true);
    ASSERT_TRUE(e.import_kra(path));
    ASSERT_EQ(e.document.layers.size(), src.document.layers.size());
    for (std::size_t i = 1; i < src.document.layers.size(); ++i) {
        const auto* a = src.document.layers[i].data.text();
        const auto* b = e.document.layers[i].data.text();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->x, a->x);
        EXPECT_EQ(b->y, a->y);
        EXPECT_EQ(b->alignment, a->alignment);
        EXPECT_EQ(e.document.layers[i].pixels, src.document.layers[i].pixels);
    }
}

// The ink of a dark text on white between rows [y0, y1): left, right and bottom.
struct Ink {
    int left = 1 << 30, right = -1, bottom = -1;
};
Ink ink_in(const Bytes& rgba, std::uint32_t w, std::uint32_t y0, std::uint32_t y1) {
    Ink ink;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            if (rgba[(static_cast<std::size_t>(y) * w + x) * 4] < 128) {
                ink.left = std::min(ink.left, int(x));
                ink.right = std::max(ink.right, int(x));
                ink.bottom = std::max(ink.bottom, int(y));
            }
    return ink;
}

// A white document holding the built-in font, for texts Krita draws.
Engine white_text_document(std::uint32_t w, std::uint32_t h) {
    install_vector_text_hooks();
    Engine e = make_engine(w, h, false);
    EXPECT_TRUE(e.load_font(text::kDefaultFontName, text::default_font_bytes()));
    return e;
}

// What Krita draws of `src` saved under `name`: RGBA as large as our
// composite, or empty after a reported failure; `log` gets Krita's own words.
Bytes krita_drawing(Engine& src, const std::string& name, std::string& log) {
    const auto path = scratch_home() / name;
    if (!src.export_kra(path)) {
        ADD_FAILURE() << "no KRA file written";
        return {};
    }
    const auto drawn = mesk::testing::krita_render(path, mesk::testing::KritaRoad::Scripted);
    if (!drawn) {
        ADD_FAILURE() << "Krita drew nothing";
        return {};
    }
    log = drawn->log;
    const std::size_t expected = std::size_t{src.document.width} * src.document.height * 4;
    if (drawn->rgba.size() != expected) {
        ADD_FAILURE() << "Krita drew " << drawn->rgba.size() << " bytes, not " << expected << ": " << log;
        return {};
    }
    return Bytes(drawn->rgba.begin(), drawn->rgba.end());
}

// Krita draws the text of our files where we draw it: on the same baseline,
// and a centred text centred on its anchor. Krita drew it a line higher, and
// started a centred text at its anchor. Krita draws with its own font, so the
// width may differ; the baseline and the centre do not.
TEST(EngineKra, KritaDrawsOurTextWhereWeDrawIt) {
    if (!mesk::testing::krita_installed()) GTEST_SKIP() << "Krita is not installed: our files are not checked in it";
    constexpr std::uint32_t W = 240, H = 120;
    Engine src = white_text_document(W, H);
    src.create_text_layer("HIH", text::kDefaultFontName, 32.0f, 10.0f, 8.0f, protocol::pack_color({0, 0, 0, 255}), 0.0f,
                          protocol::TextAlignment::Left, protocol::TextOrientation::Horizontal, {});
    src.create_text_layer("HIH", text::kDefaultFontName, 32.0f, 160.0f, 62.0f, protocol::pack_color({0, 0, 0, 255}),
                          0.0f, protocol::TextAlignment::Center, protocol::TextOrientation::Horizontal, {});
    const Bytes ours = src.get_composite_pixels();
    std::string log;
    const Bytes theirs = krita_drawing(src, "text-for-krita.kra", log);
    ASSERT_EQ(theirs.size(), ours.size());
    for (const auto [y0, y1] : {std::pair{0u, 58u}, std::pair{58u, H}}) {
        SCOPED_TRACE(y0);
        const Ink a = ink_in(ours, W, y0, y1), b = ink_in(theirs, W, y0, y1);
        ASSERT_GE(a.right, 0);
        ASSERT_GE(b.right, 0) << log;
        std::printf("ours x %d..%d bottom %d; Krita x %d..%d bottom %d\n", a.left, a.right, a.bottom, b.left, b.right,
                    b.bottom);
        EXPECT_NEAR(b.bottom, a.bottom, 2);
        if (y0 == 0) EXPECT_NEAR(b.left, a.left, 3);
        else EXPECT_NEAR(b.left + b.right, a.left + a.right, 6);
    }
}

}  // namespace
}  // namespace mesk::engine_api

namespace mesk::engine_api {
namespace {

// The ink of a dark text on white inside a rectangle.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box ink_box(const Bytes& rgba, std::uint32_t w, int x0, int y0, int x1, int y1) {
    Box b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (rgba[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4] < 128) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Krita draws our multi-line, vertical and effect-turned texts where we draw
// them: each line on its own baseline, vertical text turned down the page
// beside its anchor, a rotation effect's turn. Before, all three were written
// as one horizontal line at the anchor. Krita draws with its own font, so
// only the edges that do not depend on the glyphs' widths and heights are
// compared: baselines and starting edges.
TEST(EngineKra, KritaDrawsOurLinesVerticalTextAndTurnsWhereWeDrawThem) {
    if (!mesk::testing::krita_installed()) GTEST_SKIP() << "Krita is not installed: our files are not checked in it";
    constexpr std::uint32_t W = 240, H = 160;
    Engine src = white_text_document(W, H);
    const auto black = protocol::pack_color({0, 0, 0, 255});
    using protocol::TextAlignment;
    using protocol::TextOrientation;
    // Two lines in the top left quarter.
    ASSERT_NE(src.create_text_layer("HIH\nHI", text::kDefaultFontName, 24.0f, 10.0f, 6.0f, black, 0.0f,
                                    TextAlignment::Left, TextOrientation::Horizontal, {}),
              0u);
    // Vertical text at the right, reading down from its anchor.
    ASSERT_NE(src.create_text_layer("HIHI", text::kDefaultFontName, 24.0f, 220.0f, 10.0f, black, 0.0f,
                                    TextAlignment::Left, TextOrientation::Vertical, {}),
              0u);
    // Turned upside down by its effect, in the bottom left quarter: it reads
    // leftwards from its anchor, above it.
    ASSERT_NE(
        src.create_text_layer("HIH", text::kDefaultFontName, 24.0f, 120.0f, 150.0f, black, 0.0f, TextAlignment::Left,
                              TextOrientation::Horizontal, {protocol::text_effect::Rotation{180.0f}}),
        0u);
    const Bytes ours = src.get_composite_pixels();
    std::string log;
    const Bytes theirs = krita_drawing(src, "lines-for-krita.kra", log);
    ASSERT_EQ(theirs.size(), ours.size());
    const auto both = [&](int x0, int y0, int x1, int y1) {
        const Box a = ink_box(ours, W, x0, y0, x1, y1), b = ink_box(theirs, W, x0, y0, x1, y1);
        std::printf("(%d,%d)-(%d,%d): ours %d,%d..%d,%d; Krita %d,%d..%d,%d\n", x0, y0, x1, y1, a.left, a.top, a.right,
                    a.bottom, b.left, b.top, b.right, b.bottom);
        EXPECT_GE(a.right, 0);
        EXPECT_GE(b.right, 0);
        return std::pair{a, b};
    };
    // The lines: each line's baseline and left edge.
    for (const auto [y0, y1] : {std::pair{0, 30}, std::pair{30, 60}}) {
        SCOPED_TRACE(y0);
        const auto [a, b] = both(0, y0, 150, y1);
        EXPECT_NEAR(b.bottom, a.bottom, 2);
        EXPECT_NEAR(b.left, a.left, 3);
    }
    {
        SCOPED_TRACE("vertical");
        // The baseline is the left edge of the turned glyphs, the start their top.
        const auto [a, b] = both(160, 0, W, 150);
        EXPECT_NEAR(b.left, a.left, 2);
        EXPECT_NEAR(b.top, a.top, 3);
        EXPECT_GT(a.bottom - a.top, 2 * (a.right - a.left));
        EXPECT_GT(b.bottom - b.top, 2 * (b.right - b.left));
    }
    {
        SCOPED_TRACE("turned by its effect");
        // Upside down: the baseline is the top edge, the start the right.
        const auto [a, b] = both(0, 70, 150, H);
        EXPECT_NEAR(b.top, a.top, 2);
        EXPECT_NEAR(b.right, a.right, 3);
        EXPECT_LE(b.bottom, 151);
    }
}

// Krita aligns every line of our centred and right-aligned texts as we draw
// them: each line centred on the anchor, or ending at it. Each line started
// at the block's left edge in both. Krita draws with its own font, so only
// the centres and right edges are compared.
TEST(EngineKra, KritaAlignsEachLineOfOurTextsAsWeDo) {
    if (!mesk::testing::krita_installed()) GTEST_SKIP() << "Krita is not installed: our files are not checked in it";
    constexpr std::uint32_t W = 240, H = 160;
    Engine src = white_text_document(W, H);
    const auto black = protocol::pack_color({0, 0, 0, 255});
    const int line = static_cast<int>(src.text_metrics(text::kDefaultFontName, 24.0f).line_height);
    ASSERT_GT(line, 20);
    // Spaces after a line's letters move it neither here nor there.
    ASSERT_NE(src.create_text_layer("HIHIHIH\nHI    ", text::kDefaultFontName, 24.0f, 110.0f, 6.0f, black, 0.0f,
                                    protocol::TextAlignment::Center, protocol::TextOrientation::Horizontal, {}),
              0u);
    ASSERT_NE(src.create_text_layer("HI   \nHIHIHIH", text::kDefaultFontName, 24.0f, 220.0f, 80.0f, black, 0.0f,
                                    protocol::TextAlignment::Right, protocol::TextOrientation::Horizontal, {}),
              0u);
    const Bytes ours = src.get_composite_pixels();
    std::string log;
    const Bytes theirs = krita_drawing(src, "aligned-lines-for-krita.kra", log);
    ASSERT_EQ(theirs.size(), ours.size());
    const auto both = [&](int y0, int y1) {
        const Box a = ink_box(ours, W, 0, y0, W, y1), b = ink_box(theirs, W, 0, y0, W, y1);
        std::printf("rows %d..%d: ours %d..%d; Krita %d..%d\n", y0, y1, a.left, a.right, b.left, b.right);
        EXPECT_GE(a.right, 0);
        EXPECT_GE(b.right, 0) << log;
        return std::pair{a, b};
    };
    for (const int top : {6, 6 + line}) {
        SCOPED_TRACE(top);
        const auto [a, b] = both(top, top + line);
        EXPECT_NEAR(a.left + a.right, 220, 3);  // ours: centred on the anchor
        EXPECT_NEAR(b.left + b.right, a.left + a.right, 6);
    }
    for (const int top : {80, 80 + line}) {
        SCOPED_TRACE(top);
        const auto [a, b] = both(top, top + line);
        EXPECT_NEAR(a.right, 219, 2);  // ours: ending at the anchor
        EXPECT_NEAR(b.right, a.right, 3);
    }
}

}  // namespace
}  // namespace mesk::engine_api
