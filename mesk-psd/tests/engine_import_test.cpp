// Opening a PSD file through the engine.
#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "mesk/engine_api/engine.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/log.hpp"
#include "psd_builder.hpp"

namespace mesk::engine_api {
namespace {

std::filesystem::path data(const char* name) { return std::filesystem::path(MESK_TEST_DATA_DIR) / name; }

// Each test runs with its own scratch home, which also holds the PSD files the tests write. The
// process id in the folder's name keeps test processes running side by side apart; tests within
// one process reuse the same path in turn, since TearDown removes it.
class EngineImportPsd : public ::testing::Test {
protected:
    void SetUp() override {
        // An engine seeds its custom shapes folder on creation: keep it out of the real home.
        home_ = std::filesystem::temp_directory_path() / ("mesk-psd-home-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home_);
        // These have to be set before a test calls Engine::create, because the engine seeds its
        // folder on creation. The last argument, 1, replaces values the environment already has.
        for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(var, home_.c_str(), 1);
    }
    void TearDown() override {
        // The hook is reached through a free function, not through an engine, so a lambda left in
        // it would carry over into the next test. Clearing it here also covers a test that an
        // ASSERT ended early.
        engine_hooks().rerender_text_layer = nullptr;
        std::error_code ec;
        // The overload taking an error code keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(home_, ec);
    }
    std::filesystem::path home_;
};

TEST_F(EngineImportPsd, ReplacesTheDocumentAndRendersTextLayers) {
    auto made = Engine::create("doc", 20, 10, false);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    // Differs from the 72 expected after the import, so a resolution left over from the replaced
    // document would show.
    engine.document.resolution_ppi = 150.0f;
    // Static, so the lambda can count without a capture. The separate reset below matters when the
    // test is repeated in one process, as the initialiser runs only once.
    static int rendered = 0;
    rendered = 0;
    engine_hooks().rerender_text_layer = [](text::FontCache*, protocol::Layer& l) -> std::expected<void, std::string> {
        ++rendered;
        // The file's one text layer fails to render on purpose: the import must still succeed and
        // only log the reason.
        if (l.name == "Title") return std::unexpected(std::string("no fonts"));
        return {};
    };
    // Has to be in place before the import, whose warning is looked for below.
    log::Capture capture;
    ASSERT_TRUE(engine.import_psd(data("ag_features.psd").string()));
    const auto& doc = engine.document;
    EXPECT_EQ(doc.width, 8u);
    EXPECT_EQ(doc.height, 6u);
    EXPECT_EQ(doc.layers.size(), 8u);
    EXPECT_EQ(doc.layers.front().name, "Background");
    EXPECT_EQ(doc.active_layer, 0u);
    EXPECT_FLOAT_EQ(doc.resolution_ppi, 72.0f);  // the file names none
    EXPECT_FALSE(doc.modified);
    EXPECT_TRUE(EngineInternals::layer_effects_present(engine));
    EXPECT_EQ(EngineInternals::tile_layers(engine).size(), doc.layers.size());
    // Every layer covers the whole canvas, 8 x 6 pixels of 4 bytes or 192 bytes, including
    // adjustment layers, which the reader delivers without pixels.
    for (const auto& l : doc.layers) EXPECT_EQ(l.pixels.size(), 8u * 6u * 4u) << l.name;
    EXPECT_EQ(rendered, 1);
    EXPECT_TRUE(capture.contains("Failed to refresh imported PSD text layer: no fonts"));
    // The layer with effects keeps a copy of its own pixels as the effect source.
    std::size_t sources = 0;
    // contains() adds 0 or 1 per layer with effects, so the sum counts such layers that have a
    // stored source.
    for (const auto& l : doc.layers)
        if (!l.effects.empty()) sources += EngineInternals::effect_source_map(engine).contains(l.id);
    EXPECT_EQ(sources, 1u);
}

TEST_F(EngineImportPsd, AFailureLeavesTheDocumentAsItWas) {
    auto made = Engine::create("doc", 20, 10, false);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    const auto before = engine.document.layers.size();
    // The id tells the original layer from a new one in a document with the same number of layers.
    const auto id = engine.document.layers.front().id;

    const auto bad = home_ / "bad.psd";
    // The length is given because the literal holds a zero byte, where a plain C string would end.
    // The file is the signature and a version field of 2, then stops inside the header.
    ASSERT_TRUE(files::atomic_write(bad, std::string_view("8BPS\0\2", 6)));
    auto r = engine.import_psd(bad.string());
    ASSERT_FALSE(r);
    // A second failure on the same engine, so the checks below cover both an unreadable file and
    // an absent one.
    EXPECT_FALSE(engine.import_psd((home_ / "missing.psd").string()));
    EXPECT_EQ(engine.document.width, 20u);
    EXPECT_EQ(engine.document.layers.size(), before);
    EXPECT_EQ(engine.document.layers.front().id, id);
}

TEST_F(EngineImportPsd, ALayerWithoutARectangleGetsATransparentCanvas) {
    // The reader hands such a layer over without pixels; in the document it
    // is a layer like the others, to be painted on and saved.
    psd::test::BFile f;
    f.width = 6;
    f.height = 4;
    // Compression code 1 (RLE) with no rows after it: the pixels checked here come from the
    // layers.
    f.image_data = psd::test::Bytes{0, 1};
    psd::test::BLayer painted;
    painted.name = "painted";
    painted.bottom = painted.right = 2;
    // Channel -1 is transparency, 0 to 2 are red, green and blue. Each holds four samples of 9,
    // one per pixel of the 2 x 2 rectangle.
    for (std::int16_t id : {-1, 0, 1, 2}) painted.channels.push_back(psd::test::raw_channel(id, psd::test::Bytes(4, 9)));
    psd::test::BLayer inverted;
    inverted.name = "inverted";
    // The edges are swapped: bottom minus top is 1 - 5 = -4, so the rectangle encloses nothing.
    inverted.top = inverted.left = 5;
    inverted.bottom = inverted.right = 1;
    for (std::int16_t id : {-1, 0, 1, 2}) inverted.channels.push_back({id, 1, {}});
    f.layers = {painted, inverted};
    const auto path = home_ / "inverted.psd";
    ASSERT_TRUE(files::atomic_write(path, psd::test::build_psd(f)));
    auto made = Engine::create("doc", 20, 10, false);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    ASSERT_TRUE(engine.import_psd(path.string()));
    const auto& layers = engine.document.layers;
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1].name, "inverted");
    EXPECT_EQ(layers[1].pixels, std::vector<std::uint8_t>(6 * 4 * 4, 0));
    EXPECT_EQ(layers[0].pixels.size(), 6u * 4u * 4u);
    // Pixel (1, 1) is the last one inside the painted square. All four channels are 9, so the
    // expected value doesn't depend on byte order.
    EXPECT_EQ(layers[0].get_pixel(1, 1), 0x09090909u);
}

TEST_F(EngineImportPsd, ColourModeComesFromTheFile) {
    auto made = Engine::create("doc", 4, 4, true);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    // Set to something other than RGB, so the mode found after the import can only come from the
    // file.
    engine.document.color_mode = document::ColorMode::Grayscale;
    ASSERT_TRUE(engine.import_psd(data("im_layers8.psd").string()));
    EXPECT_EQ(engine.document.color_mode, document::ColorMode::Rgb);
    EXPECT_EQ(engine.document.layers.size(), 3u);
    EXPECT_FALSE(EngineInternals::layer_effects_present(engine));
}

// An Indexed file's document keeps the file's palette, which its colour
// mode conversions then work from.
TEST_F(EngineImportPsd, AnIndexedFileKeepsItsPalette) {
    psd::test::BFile f;
    f.mode = 2;
    f.channels = 1;
    f.width = 2;
    f.height = 1;
    // Without layers in the file, the document's single layer is made from the merged image.
    f.no_layer_section = true;
    f.mode_data.assign(768, 0);
    // The palette is stored as planes: 256 reds, 256 greens, then the blues from offset 512. Entry
    // k is therefore (0, 0, k).
    for (std::size_t k = 0; k < 256; ++k) f.mode_data[512 + k] = static_cast<std::uint8_t>(k);
    // Two bytes of compression code 0 (raw), then one palette index per pixel: 4 and 6.
    f.image_data = psd::test::Bytes{0, 0, 4, 6};
    const auto path = home_ / "indexed.psd";
    ASSERT_TRUE(files::atomic_write(path, psd::test::build_psd(f)));
    auto made = Engine::create("doc", 4, 4, true);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    ASSERT_TRUE(engine.import_psd(path.string()));
    EXPECT_EQ(engine.document.color_mode, document::ColorMode::Indexed);
    ASSERT_EQ(engine.document.palette.size(), 256u);
    EXPECT_EQ(engine.document.palette[6], (std::array<std::uint8_t, 3>{0, 0, 6}));
    // Index 6 gives blue 6 at full alpha; get_pixel packs alpha in the top byte, then blue, green
    // and red.
    EXPECT_EQ(engine.document.layers.at(0).get_pixel(1, 0), 0xFF060000u);
}

TEST_F(EngineImportPsd, TheResolutionTravelsThroughTheFile) {
    auto made = Engine::create("doc", 6, 4, false);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    engine.document.resolution_ppi = 300.0f;
    const auto first = home_ / "first.psd";
    ASSERT_TRUE(engine.export_psd(first.string()));
    // Opens each file in a new engine, so no resolution carries over from an earlier one. The
    // checks are EXPECT because ASSERT can't be used in a function that returns a value.
    const auto opened = [&](const std::filesystem::path& path) {
        auto fresh = Engine::create("other", 2, 2, false);
        EXPECT_TRUE(fresh);
        EXPECT_TRUE(fresh->import_psd(path.string()));
        return std::move(*fresh);
    };
    Engine reopened = opened(first);
    EXPECT_FLOAT_EQ(reopened.document.resolution_ppi, 300.0f);
    // Its layers keep the file's resources; the resolution set since wins.
    ASSERT_TRUE(reopened.document.layers.front().psd_image_resources);
    reopened.document.resolution_ppi = 150.5f;
    const auto second = home_ / "second.psd";
    ASSERT_TRUE(reopened.export_psd(second.string()));
    EXPECT_FLOAT_EQ(opened(second).document.resolution_ppi, 150.5f);
    // A stored resolution below one pixel per inch is none.
    EXPECT_FLOAT_EQ(opened(data("im_layers8.psd")).document.resolution_ppi, 72.0f);
}

TEST_F(EngineImportPsd, OverlaysSurviveTheNativeFileAndPsdExport) {
    // PSD -> native file -> PSD: the gradient and pattern overlays, with the
    // document's pattern, come back pixel for pixel.
    auto made = Engine::create("doc", 4, 4, false);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    ASSERT_TRUE(engine.import_psd(data("ag_overlays.psd").string()));
    ASSERT_EQ(engine.document.patterns.size(), 1u);
    // The reference picture for both legs: the native file must reproduce it exactly, the PSD
    // export to within one level per channel.
    const auto before = engine.composite_full();
    const auto native = home_ / "overlays.mesk";
    const auto psd = home_ / "overlays.psd";
    ASSERT_TRUE(engine.save_native(native));
    auto fresh = Engine::create("other", 4, 4, false);
    ASSERT_TRUE(fresh);
    Engine reopened = std::move(*fresh);
    ASSERT_TRUE(reopened.open_native(native));
    EXPECT_EQ(reopened.document.patterns, engine.document.patterns);
    EXPECT_EQ(reopened.composite_full(), before);
    ASSERT_TRUE(reopened.export_psd(psd.string()));
    auto last = Engine::create("last", 4, 4, false);
    ASSERT_TRUE(last);
    Engine again = std::move(*last);
    ASSERT_TRUE(again.import_psd(psd.string()));
    EXPECT_EQ(again.document.patterns, engine.document.patterns);
    const auto after = again.composite_full();
    // Stops here on a size mismatch, since the loop below indexes both pictures by the size of
    // one.
    ASSERT_EQ(after.size(), before.size());
    int worst = 0;
    for (std::size_t i = 0; i < after.size(); ++i) worst = std::max(worst, std::abs(int(after[i]) - int(before[i])));
    EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace mesk::engine_api
