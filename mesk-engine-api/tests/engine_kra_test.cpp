#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include <fstream>

#include "engine_fixture.hpp"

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

}  // namespace
}  // namespace mesk::engine_api
