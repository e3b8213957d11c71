#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include <fstream>

#include "engine_fixture.hpp"
#include "mesk/composite/compositor.hpp"
#include "mesk/engine_api/vector_text_hooks.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/vector_shape.hpp"
#include "mesk/text/default_font.hpp"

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
