/*
 * Checks the state of a newly created engine and that a change of tool leaves the document as it
 * was. An engine comes from make_engine, or from Engine::create after a call to scratch_home,
 * because creating one fills a shapes folder under the data folder. The tests then read the
 * document's fields directly.
 */
#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "mesk/support/log.hpp"

namespace mesk::engine_api {
namespace {

using testing::make_engine;

TEST(EngineCreate, BackgroundLayerAndDefaults) {
    for (const bool transparent : {true, false}) {
        Engine e = make_engine(3, 2, transparent);
        const auto& doc = e.document;
        ASSERT_EQ(doc.layers.size(), 1u);
        const auto& bg = doc.layers[0];
        EXPECT_EQ(bg.name, "Background");
        EXPECT_EQ(bg.width, 3u);
        EXPECT_EQ(bg.height, 2u);
        // 3 x 2 pixels of 4 bytes make 24: all 0 for a transparent canvas, all 255 for opaque
        // white.
        EXPECT_EQ(bg.pixels, Bytes(24, transparent ? 0 : 255));
        EXPECT_TRUE(bg.dirty);
        EXPECT_EQ(doc.history.size(), 0u);
        EXPECT_EQ(doc.history.cursor(), -1);
        EXPECT_EQ(doc.history.max_entries(), 128u);
        EXPECT_EQ(doc.resolution_ppi, 72.0f);
        EXPECT_TRUE(doc.composite_dirty);
        EXPECT_FALSE(doc.modified);
        // The shared value is the layer's id, not its index in the list.
        EXPECT_EQ(doc.shared_active_layer->load(), bg.id);
        EXPECT_EQ(e.brush.size, 10.0f);
        EXPECT_EQ(e.brush.hardness, 0.8f);
        EXPECT_EQ(e.brush_color(), 0xFF000000u);
        EXPECT_TRUE(EngineInternals::below_cache_dirty(e));
        EXPECT_EQ(e.clone_stamp.settings, CloneStampSettings{});
    }
}

TEST(EngineCreate, ShapesFolderStaysInTheScratchHome) {
    Engine e = make_engine();
    const auto home = testing::scratch_home();
    EXPECT_EQ(e.custom_shapes.folder, home / "data" / "mesk" / "shapes");
    EXPECT_TRUE(std::filesystem::exists(home / "data" / "mesk" / "shapes" / "star.svg"));
    // The scratch folder lasts for the whole process, so a test that left a shape file in it could
    // upset this count.
    EXPECT_EQ(e.custom_shapes.shapes.size(), 11u);
}

TEST(EngineCreate, RefusesCanvasesTooLargeToHold) {
    testing::scratch_home();
    // 70000 x 70000 is 4,900,000,000 pixels, which no longer fits in 32 bits, and four times that
    // in bytes.
    EXPECT_FALSE(Engine::create("Huge", 70000, 70000, true).has_value());
}

TEST(EngineTool, NamesAndLogRecord) {
    EXPECT_EQ(protocol::tool_name({protocol::ToolKind::Pen}), "Pen");
    EXPECT_EQ(protocol::tool_name({protocol::ToolKind::AiObjectRemoval}), "AiObjectRemoval");
    EXPECT_EQ(protocol::tool_name({protocol::ToolKind::CloneStamp}), "CloneStamp");
    EXPECT_EQ(protocol::tool_name(protocol::Tool::custom(3)), "CustomShape(3)");

    Engine e = make_engine();
    const auto before = e.document.layers[0].pixels;
    // Capturing starts after the engine is made, so that records from its creation cannot spoil
    // the count of one.
    log::Capture capture;
    e.set_active_tool(protocol::Tool::custom(3));
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::Level::Info);
    EXPECT_EQ(records[0].target, "mesk_engine_api");
    EXPECT_EQ(records[0].message, "[engine] active tool changed to CustomShape(3)");
    EXPECT_EQ(e.document.layers[0].pixels, before);
    EXPECT_EQ(e.document.history.size(), 0u);
}

}  // namespace
}  // namespace mesk::engine_api
