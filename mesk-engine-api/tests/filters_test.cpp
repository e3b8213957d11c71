// The engine's filter bridges and the colour-mode conversion.

#include "engine_fixture.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <set>

using namespace mesk::engine_api;
using namespace mesk::engine_api::testing;
using mesk::document::ColorMode;
using mesk::protocol::LayerType;
using Json = nlohmann::json;

namespace {

// Opaque pixels whose colour bytes follow from their offset: the first pixel is 0, 7, 14, the
// second 28, 35, 42. As 251 is prime, no two colour bytes in the first 251 offsets are equal, so a
// shifted or swapped pixel shows up in these small buffers.
Bytes gradient(std::uint32_t w, std::uint32_t h) {
    Bytes px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 7 % 251);
    return px;
}

// Writes the pixels straight into the layer, which adds no history entry; tests can count entries
// from there. The size must be the layer's own, or the filters refuse the buffer.
Engine engine_with_pixels(std::uint32_t w = 4, std::uint32_t h = 3) {
    Engine e = make_engine(w, h);
    e.document.layers[0].pixels = gradient(w, h);
    return e;
}

}  // namespace

// The layer starts out both of the wrong kind and locked, so the first message shows which check
// comes first. Each later step removes one obstacle or adds the next.
TEST(EngineFilters, TryApplyChecksKindBeforeLock) {
    Engine e = engine_with_pixels();
    e.document.layers[0].layer_type = LayerType::Vector;
    e.document.layers[0].locked = true;
    EXPECT_EQ(e.try_apply_filter_to_active_layer("invert", {}).error(),
              "The active layer is not an editable raster layer");
    e.document.layers[0].layer_type = LayerType::Raster;
    EXPECT_EQ(e.try_apply_filter_to_active_layer("invert", {}).error(), "The active layer is locked");
    // The document has one layer, so index 5 points past the end of the list.
    e.document.active_layer = 5;
    EXPECT_EQ(e.try_apply_filter_to_active_layer("invert", {}).error(), "No active layer");
}

TEST(EngineFilters, TryApplyRecordsOnlyChanges) {
    Engine e = engine_with_pixels();
    const Bytes before = e.document.layers[0].pixels;
    const std::size_t history = e.document.history.size();
    // A blur of radius 0 succeeds but changes nothing. The result therefore has two levels: r says
    // whether the filter ran, *r whether a pixel changed, and only a change makes a history entry.
    auto r = e.try_apply_filter_to_active_layer("box_blur", Json{{"radius", 0}});
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
    EXPECT_EQ(e.document.history.size(), history);
    EXPECT_EQ(e.try_apply_filter_to_active_layer("nope", {}).error(), "Unknown filter: nope");
    r = e.try_apply_filter_to_active_layer("invert", {});
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
    EXPECT_EQ(e.document.history.size(), history + 1);
    EXPECT_EQ(e.document.history.names().back(), "Filter: invert");
    EXPECT_NE(e.document.layers[0].pixels, before);
    EXPECT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers[0].pixels, before);
}

// The selection limits the filter and a partly selected pixel (a feathered
// edge) takes the filtered colour in proportion: mask 1 keeps nearly the old
// one, 128 about half of each.
TEST(EngineFilters, SelectionLimitsTheFilterByItsStrengthWhenItFits) {
    Engine e = engine_with_pixels();
    const Bytes before = e.document.layers[0].pixels;
    // One mask byte for each of the 4 x 3 pixels, not one for each colour byte.
    std::vector<std::uint8_t> mask(12, 0);
    mask[1] = 1;
    mask[2] = 255;
    mask[3] = 128;
    e.document.selection_mask = mask;
    e.apply_filter_to_active_layer("invert", {});
    const Bytes& px = e.document.layers[0].pixels;
    for (std::size_t i = 0; i < 12; ++i)
        for (int c = 0; c < 3; ++c) {
            const double old = before[i * 4 + c], inverted = 255 - old;
            // Pixel 3 has red 84, inverted 171; with mask 128 that gives (84 * 127 + 171 * 128) /
            // 255, about 127.7. The tolerance of 1 leaves room for either rounding.
            ASSERT_NEAR(px[i * 4 + c], (old * (255 - mask[i]) + inverted * mask[i]) / 255.0, 1.0) << i;
        }
    EXPECT_EQ(e.document.history.names().back(), "Filter: invert");

    // A mask of another length is ignored: the whole layer is filtered.
    Engine whole = engine_with_pixels();
    // The mask is all zero, so if it were obeyed no pixel would change; inverted pixels prove it
    // was ignored.
    whole.document.selection_mask = std::vector<std::uint8_t>(5, 0);
    whole.apply_filter_without_history("invert", {});
    for (std::size_t i = 0; i < 12; ++i) ASSERT_EQ(whole.document.layers[0].pixels[i * 4], 255 - before[i * 4]);
    EXPECT_TRUE(whole.document.history.empty());
}

TEST(EngineFilters, BufferRunners) {
    Bytes px = gradient(2, 2);
    const Bytes before = px;
    // 3 x 2 pixels need 24 bytes and the buffer has 16, so the call must fail before it writes to
    // px.
    EXPECT_EQ(run_filter_on_pixels_masked("invert", {}, px, 3, 2, std::nullopt).error(),
              "Layer pixel buffer does not match its dimensions");
    EXPECT_EQ(px, before);
    // This runner's result is not looked at; an unknown name shows only in the pixels staying as
    // they were.
    run_filter_on_pixels("no_such", {}, px, 2, 2);
    EXPECT_EQ(px, before);
    auto r = run_filter_on_pixels_masked("invert", {}, px, 2, 2, std::nullopt);
    ASSERT_TRUE(r && *r);
    EXPECT_EQ(px[0], 255 - before[0]);
}

TEST(EngineColorMode, ConversionRecordsModePaletteAndPixels) {
    Engine e = engine_with_pixels();
    const Bytes before = e.document.layers[0].pixels;
    auto r = e.convert_color_mode(ColorMode::Indexed, ColorModeOptions{"adaptive", 1, false, 128});
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
    EXPECT_EQ(e.document.color_mode, ColorMode::Indexed);
    EXPECT_EQ(e.document.palette.size(), 256u);  // the greys, for a document without a palette
    std::set<std::array<std::uint8_t, 3>> colours;
    const Bytes& px = e.document.layers[0].pixels;
    for (std::size_t i = 0; i < px.size(); i += 4) colours.insert({px[i], px[i + 1], px[i + 2]});
    EXPECT_EQ(colours.size(), 2u);  // colors 1 means 2
    EXPECT_EQ(e.document.history.names().back(), "Convert to Indexed");

    ASSERT_TRUE(e.convert_color_mode(ColorMode::Grayscale, {}));
    EXPECT_TRUE(e.document.palette.empty());
    // Each undo takes back one conversion with its mode: first Grayscale to Indexed, then Indexed
    // to Rgb with the original pixels.
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.color_mode, ColorMode::Indexed);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.color_mode, ColorMode::Rgb);
    EXPECT_EQ(e.document.layers[0].pixels, before);

    // The mode the document is in already: nothing to record, and the
    // undone conversions can still be redone.
    const auto entries = e.document.history.names();
    // The names alone would not show a moved cursor, and the cursor is what separates the applied
    // steps from those that can be redone.
    const auto cursor = e.document.history.cursor();
    auto rgb = e.convert_color_mode(ColorMode::Rgb, {});
    ASSERT_TRUE(rgb);
    EXPECT_FALSE(*rgb);
    EXPECT_EQ(e.document.history.names(), entries);
    EXPECT_EQ(e.document.history.cursor(), cursor);
    EXPECT_EQ(e.document.layers[0].pixels, before);
    // Out of another mode, unchanged pixels still make a step: the mode changes.
    ASSERT_TRUE(e.redo());
    ASSERT_TRUE(e.convert_color_mode(ColorMode::Grayscale, {}));
    rgb = e.convert_color_mode(ColorMode::Rgb, {});
    ASSERT_TRUE(rgb);
    // The result tells whether pixels changed, not whether the mode did: grey pixels stay the same
    // in Rgb, yet the step is recorded.
    EXPECT_FALSE(*rgb);
    EXPECT_EQ(e.document.history.names().back(), "Convert to Rgb");
    EXPECT_EQ(e.document.color_mode, ColorMode::Rgb);
}

TEST(EngineColorMode, NothingEditableIsRefused) {
    Engine e = engine_with_pixels();
    // This is the only layer, so locking it leaves nothing to convert, and the mode must not
    // change on its own.
    e.document.layers[0].locked = true;
    EXPECT_EQ(e.convert_color_mode(ColorMode::Bitmap, {}).error(), "No editable raster layers to convert");
    EXPECT_EQ(e.document.color_mode, ColorMode::Rgb);
}

TEST(EngineColorMode, FailureMidwayPutsBackConvertedLayers) {
    Engine e = engine_with_pixels(4, 3);
    // A second layer smaller than the canvas: the canvas-sized selection does
    // not fit it, so its conversion fails after the first layer is done.
    e.add_layer_with_pixels("small", gradient(2, 2), 2, 2);
    // Twelve bytes fit the 4 x 3 first layer but not the 2 x 2 second, which needs 4. At 255 they
    // select the first layer fully, so its conversion does change pixels that must be put back.
    // Unlike the filter above, a conversion reports a mask of the wrong length as an error.
    e.document.selection_mask = std::vector<std::uint8_t>(12, 255);
    const Bytes first = e.document.layers[0].pixels, second = e.document.layers[1].pixels;
    const std::size_t history = e.document.history.size();
    // The modes share one engine, so each pass also relies on the one before having restored
    // everything.
    for (ColorMode mode : {ColorMode::Grayscale, ColorMode::Bitmap, ColorMode::Indexed}) {
        auto r = e.convert_color_mode(mode, {});
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find("expected 4 bytes, got 12"), std::string::npos) << r.error();
        EXPECT_EQ(e.document.layers[0].pixels, first);
        EXPECT_EQ(e.document.layers[1].pixels, second);
        EXPECT_EQ(e.document.color_mode, ColorMode::Rgb);
        EXPECT_EQ(e.document.history.size(), history);
    }
}
