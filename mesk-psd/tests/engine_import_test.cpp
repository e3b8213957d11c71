// Opening a PSD file through the engine.
#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "mesk/engine_api/engine.hpp"
#include "mesk/support/files.hpp"
#include "mesk/support/log.hpp"

namespace mesk::engine_api {
namespace {

std::filesystem::path data(const char* name) { return std::filesystem::path(MESK_TEST_DATA_DIR) / name; }

class EngineImportPsd : public ::testing::Test {
protected:
    void SetUp() override {
        // An engine seeds its custom shapes folder on creation: keep it out of the real home.
        home_ = std::filesystem::temp_directory_path() / ("mesk-psd-home-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home_);
        for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(var, home_.c_str(), 1);
    }
    void TearDown() override {
        engine_hooks().rerender_text_layer = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    std::filesystem::path home_;
};

TEST_F(EngineImportPsd, ReplacesTheDocumentAndRendersTextLayers) {
    auto made = Engine::create("doc", 20, 10, false);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    engine.document.resolution_ppi = 150.0f;
    static int rendered = 0;
    rendered = 0;
    engine_hooks().rerender_text_layer = [](text::FontCache*, protocol::Layer& l) -> std::expected<void, std::string> {
        ++rendered;
        if (l.name == "Title") return std::unexpected(std::string("no fonts"));
        return {};
    };
    log::Capture capture;
    ASSERT_TRUE(engine.import_psd(data("ag_features.psd").string()));
    const auto& doc = engine.document;
    EXPECT_EQ(doc.width, 8u);
    EXPECT_EQ(doc.height, 6u);
    EXPECT_EQ(doc.layers.size(), 8u);
    EXPECT_EQ(doc.layers.front().name, "Background");
    EXPECT_EQ(doc.active_layer, 0u);
    EXPECT_FLOAT_EQ(doc.resolution_ppi, 150.0f);
    EXPECT_FALSE(doc.modified);
    EXPECT_TRUE(EngineInternals::layer_effects_present(engine));
    EXPECT_EQ(EngineInternals::tile_layers(engine).size(), doc.layers.size());
    EXPECT_EQ(rendered, 1);
    EXPECT_TRUE(capture.contains("Failed to refresh imported PSD text layer: no fonts"));
    // The layer with effects keeps a copy of its own pixels as the effect source.
    std::size_t sources = 0;
    for (const auto& l : doc.layers)
        if (!l.effects.empty()) sources += EngineInternals::effect_source_map(engine).contains(l.id);
    EXPECT_EQ(sources, 1u);
}

TEST_F(EngineImportPsd, AFailureLeavesTheDocumentAsItWas) {
    auto made = Engine::create("doc", 20, 10, false);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    const auto before = engine.document.layers.size();
    const auto id = engine.document.layers.front().id;

    const auto bad = home_ / "bad.psd";
    ASSERT_TRUE(files::atomic_write(bad, std::string_view("8BPS\0\2", 6)));
    auto r = engine.import_psd(bad.string());
    ASSERT_FALSE(r);
    EXPECT_FALSE(engine.import_psd((home_ / "missing.psd").string()));
    EXPECT_EQ(engine.document.width, 20u);
    EXPECT_EQ(engine.document.layers.size(), before);
    EXPECT_EQ(engine.document.layers.front().id, id);
}

TEST_F(EngineImportPsd, ColourModeComesFromTheFile) {
    auto made = Engine::create("doc", 4, 4, true);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    engine.document.color_mode = document::ColorMode::Grayscale;
    ASSERT_TRUE(engine.import_psd(data("im_layers8.psd").string()));
    EXPECT_EQ(engine.document.color_mode, document::ColorMode::Rgb);
    EXPECT_EQ(engine.document.layers.size(), 3u);
    EXPECT_FALSE(EngineInternals::layer_effects_present(engine));
}

TEST_F(EngineImportPsd, OverlaysSurviveTheNativeFileAndPsdExport) {
    // PSD -> native file -> PSD: the gradient and pattern overlays, with the
    // document's pattern, come back pixel for pixel.
    auto made = Engine::create("doc", 4, 4, false);
    ASSERT_TRUE(made);
    Engine engine = std::move(*made);
    ASSERT_TRUE(engine.import_psd(data("ag_overlays.psd").string()));
    ASSERT_EQ(engine.document.patterns.size(), 1u);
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
    ASSERT_EQ(after.size(), before.size());
    int worst = 0;
    for (std::size_t i = 0; i < after.size(); ++i) worst = std::max(worst, std::abs(int(after[i]) - int(before[i])));
    EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace mesk::engine_api
