/*
 * Runs history steps, reset, duplication, rotation, resizing and cropping on small engines, and
 * checks after each that what is derived from the layers still fits the document. The tests plant
 * entries or flags in the tile, below and effect caches through EngineInternals, call one public
 * operation, then look at whether the planted state was dropped, rebuilt or kept. A clone stroke
 * or clone source set beforehand is checked in the same way, since its coordinates belong to the
 * document as it was.
 */
#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "mesk/engine_api/text_refresh_report.hpp"
#include "mesk/support/log.hpp"

namespace mesk::engine_api {
namespace {

using namespace testing;

// A failed ASSERT in here returns from this helper alone and the calling test runs on, so the
// callers check the stroke's state again themselves.
void start_clone_stroke(Engine& e) {
    CloneStampSettings s;
    s.size = 3.0f;
    e.set_clone_settings(s);
    ASSERT_TRUE(e.set_clone_source(0, 0).has_value());
    ASSERT_EQ(e.begin_clone_stroke(2, 2, 1), CloneStampError::Ok);
    ASSERT_TRUE(e.clone_stamp.stroke_layer.has_value());
}

// The history is empty, so both calls return false, yet each must still end the open stroke. The
// stroke is started twice because the undo has already ended the first one. The final size of 0
// shows that ending a stroke this way records no entry.
TEST(History, NothingToUndoOrRedoStillEndsACloneStroke) {
    Engine e = make_engine(4, 4, false);
    start_clone_stroke(e);
    EXPECT_FALSE(e.undo());
    EXPECT_FALSE(e.clone_stamp.stroke_layer.has_value());
    start_clone_stroke(e);
    EXPECT_FALSE(e.redo());
    EXPECT_FALSE(e.clone_stamp.stroke_layer.has_value());
    EXPECT_EQ(e.document.history.size(), 0u);
}

TEST(History, StepsDropTheCachesAndKeepTheActiveIndexInRange) {
    Engine e = make_engine(4, 4);
    e.add_layer("a");
    e.add_layer("b");
    // Taken after both add_layer calls, because adding a layer can move the others and leave the
    // reference dangling.
    auto& fx = e.document.layers[0];
    fx.styles.push_back(protocol::LayerStyle(protocol::style::ColorOverlay{}));
    e.pre_tile_all_layers();
    // Plants caches that look valid: a clean flag, active index 2 and a 4 x 4 effect result of 64
    // bytes. If the undo left any of them alone, the checks below would find them.
    EngineInternals::below_cache_active_idx(e) = 2;
    EngineInternals::below_cache_dirty(e) = false;
    fx.effect_cache.store({std::vector<std::uint8_t>(64, 1), 4, 4});

    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.document.layers.size(), 2u);
    // Layer "b" was active at index 2. Undoing its creation leaves two layers, so an index kept at
    // 2 would point past the end.
    EXPECT_LT(e.document.active_layer, 2u);
    EXPECT_TRUE(EngineInternals::tile_layers(e).empty());
    EXPECT_FALSE(EngineInternals::below_cache(e).has_value());
    EXPECT_FALSE(EngineInternals::below_cache_active_idx(e).has_value());
    EXPECT_TRUE(EngineInternals::below_cache_dirty(e));
    EXPECT_TRUE(e.document.composite_dirty);
    EXPECT_FALSE(e.document.layers[0].effect_cache.lock()->has_value());
    // Unlike the caches above, the effect source is expected to be present after the step, because
    // this layer carries a style.
    EXPECT_TRUE(EngineInternals::effect_source_map(e).contains(e.document.layers[0].id));
    for (const auto& l : e.document.layers) EXPECT_TRUE(l.dirty);
    EXPECT_TRUE(canvas_matches(e));

    ASSERT_TRUE(e.redo());
    EXPECT_EQ(e.document.layers.size(), 3u);
    EXPECT_EQ(e.document.active_layer, 2u);
    EXPECT_FALSE(e.redo());

    // The two layer additions are entries 0 and 1, and the cursor names the last one applied. A
    // jump to -1 therefore undoes both, and a jump to 1 applies both again.
    e.jump_to_history(-1);
    EXPECT_EQ(e.document.layers.size(), 1u);
    EXPECT_EQ(e.document.active_layer, 0u);
    EXPECT_EQ(e.document.history.cursor(), -1);
    EXPECT_TRUE(canvas_matches(e));
    e.jump_to_history(1);
    EXPECT_EQ(e.document.layers.size(), 3u);
}

TEST(History, TextLayersAreRenderedAgainAfterEachStep) {
    // Static, so that the hook's lambda can use them without capturing.
    static int calls = 0;
    static bool fail = false;
    engine_hooks().rerender_text_layer = [](text::FontCache*, protocol::Layer& l) -> std::expected<void, std::string> {
        ++calls;
        if (fail) return std::unexpected(std::string("no font"));
        l.width = 2, l.height = 2, l.pixels = Bytes(16, 9);
        return {};
    };
    Engine e = make_engine(4, 4);
    e.add_layer("text");
    auto& t = e.document.layers[1];
    t.layer_type = protocol::LayerType::Text;
    t.data = protocol::layer_data::Text{};
    e.add_layer("plain");

    TextRefreshReport report;
    ASSERT_TRUE(e.undo());
    // Two layers remain after the undo, and the single call shows that the one which is not text
    // was passed over.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e.document.layers[1].pixels, Bytes(16, 9));
    EXPECT_TRUE(report.failures().empty());

    fail = true;
    // Gives the layer a size and buffer that disagree, so a failed render has something to repair.
    // Width 0 becomes 1, height stays 3, and the 5 bytes grow to 1 x 3 x 4 = 12 with the first one
    // kept.
    auto& broken = e.document.layers[1];
    broken.width = 0;
    broken.height = 3;
    broken.pixels = Bytes(5, 1);
    log::Capture capture;
    ASSERT_TRUE(e.redo());
    EXPECT_TRUE(capture.contains("Failed to refresh text layer"));
    EXPECT_TRUE(capture.contains("after history traversal: no font"));
    // Fetched again because the redo puts a layer back, which can invalidate the earlier
    // reference.
    const auto& l = e.document.layers[1];
    EXPECT_EQ(l.width, 1u);
    EXPECT_EQ(l.height, 3u);
    EXPECT_EQ(l.pixels.size(), 12u);
    EXPECT_EQ(l.pixels[0], 1);
    // The layer that was not drawn is listed, for the window to say so,
    // until the next step draws it.
    ASSERT_EQ(report.failures().size(), 1u);
    EXPECT_EQ(report.failures()[0].layer_id, l.id);
    EXPECT_EQ(report.failures()[0].layer_name, "text");
    EXPECT_EQ(report.failures()[0].reason, "no font");
    fail = false;
    ASSERT_TRUE(e.undo());
    EXPECT_TRUE(report.failures().empty());
    // The hook is not tied to this engine, so left in place it would also serve later tests in the
    // process.
    engine_hooks().rerender_text_layer = nullptr;
}

TEST(Lifecycle, ResetEmptiesTheDocumentButKeepsTheCanvas) {
    Engine e = make_engine(5, 4);
    e.add_layer("a");
    EngineInternals::layer_source_map(e)[1] = std::vector<std::uint8_t>{1};
    EngineInternals::effect_source_map(e)[1] = Bytes{1};
    e.select_all();
    e.pre_tile_all_layers();
    ASSERT_TRUE(e.set_clone_source(1, 1).has_value());
    e.reset_document();
    EXPECT_TRUE(e.document.layers.empty());
    EXPECT_EQ(e.document.history.size(), 0u);
    EXPECT_TRUE(EngineInternals::tile_layers(e).empty());
    EXPECT_TRUE(EngineInternals::layer_source_map(e).empty());
    EXPECT_TRUE(EngineInternals::effect_source_map(e).empty());
    EXPECT_FALSE(EngineInternals::below_cache(e).has_value());
    EXPECT_FALSE(e.clone_stamp.source_point.has_value());
    EXPECT_EQ(e.document.width, 5u);
    EXPECT_TRUE(e.document.selection_mask.has_value());
}

// The copy takes over the layers with their ids, the resolution and the layer sources, while
// history, selection, zoom and the modified flag start afresh.
TEST(Lifecycle, DuplicateDocument) {
    Engine src = make_engine(3, 2, false);
    src.add_layer("a");
    EngineInternals::layer_source_map(src)[src.document.layers[1].id] = std::vector<std::uint8_t>{7};
    src.select_all();
    src.document.zoom = 3.0f;
    src.document.resolution_ppi = 300.0f;

    auto copy = Engine::duplicate_document(src);
    ASSERT_TRUE(copy.has_value());
    const auto& d = copy->document;
    ASSERT_EQ(d.layers.size(), 2u);
    EXPECT_EQ(d.layers[0].id, src.document.layers[0].id);
    EXPECT_EQ(d.layers[1].id, src.document.layers[1].id);
    EXPECT_EQ(d.layers[0].pixels, src.document.layers[0].pixels);
    EXPECT_EQ(d.active_layer, 1u);
    EXPECT_EQ(d.history.size(), 0u);
    EXPECT_FALSE(d.selection_mask.has_value());
    EXPECT_EQ(d.zoom, 1.0f);
    EXPECT_EQ(d.resolution_ppi, 300.0f);
    EXPECT_FALSE(d.modified);
    EXPECT_FALSE(copy->font_cache.cache);
    EXPECT_EQ(EngineInternals::layer_source_map(*copy), EngineInternals::layer_source_map(src));
    EXPECT_EQ(EngineInternals::tile_layers(*copy).size(), 2u);

    // A 3 x 2 layer needs 24 bytes and now has 23, which is refused with the layer's name.
    src.document.layers[1].pixels.pop_back();
    src.document.layers[1].name = "short";
    EXPECT_EQ(Engine::duplicate_document(src).error(), "Layer 'short' has an invalid pixel buffer");
    // The short layer is still there, so this message also shows that the dimensions are checked
    // before the pixel buffers.
    src.document.width = 0;
    EXPECT_EQ(Engine::duplicate_document(src).error(), "Cannot duplicate a document with empty dimensions");
}

TEST(Lifecycle, WholeDocumentTransformsRebuildTheCaches) {
    Engine e = make_engine(6, 3);
    e.add_layer_with_pixels("fx", solid(6, 3, 1, 2, 3, 255), 6, 3);
    e.document.layers[1].styles.push_back(protocol::LayerStyle(protocol::style::ColorOverlay{}));
    e.pre_tile_all_layers();
    ASSERT_TRUE(e.set_clone_source(1, 1).has_value());
    ASSERT_TRUE(e.rotate_90_clockwise().value());
    EXPECT_EQ(e.document.width, 3u);
    EXPECT_EQ(e.document.dirty_bounds, (Rect{0, 0, 3, 6}));
    EXPECT_TRUE(EngineInternals::effect_source_map(e).contains(e.document.layers[1].id));
    ASSERT_EQ(EngineInternals::tile_layers(e).size(), 2u);
    EXPECT_EQ(EngineInternals::tile_layers(e)[1]->width, 3u);
    // The 6 x 3 canvas is now 3 x 6, so the cache of what lies below the active layer must hold 72
    // bytes.
    EXPECT_EQ(EngineInternals::below_cache(e)->size(), 3u * 6 * 4);
    EXPECT_FALSE(e.clone_stamp.source_point.has_value());
    EXPECT_TRUE(canvas_matches(e));

    // A zero width is refused, and the document keeps its size.
    EXPECT_FALSE(e.resize_image(0, 5, 1, 72.0f).has_value());
    EXPECT_EQ(e.document.width, 3u);
    e.resize_canvas(4, 7);
    EXPECT_EQ(e.document.width, 4u);
    EXPECT_EQ(EngineInternals::tile_layers(e)[1]->height, 7u);
    EXPECT_TRUE(canvas_matches(e));
}

TEST(Lifecycle, CropNeverLeavesOldSizedCaches) {
    Engine e = make_engine(8, 8, false);
    e.add_layer_with_pixels("top", solid(8, 8, 200, 0, 0, 128), 8, 8);
    ASSERT_TRUE(canvas_matches(e));
    // Plants a clean 8 x 8 cache of the bottom layer, which has the wrong size once the canvas is
    // cropped to 4 x 3.
    EngineInternals::below_cache(e) = composite::composite_layers_parallel(std::span(e.document.layers).first(1), 8, 8);
    EngineInternals::below_cache_active_idx(e) = 1;
    EngineInternals::below_cache_dirty(e) = false;
    e.crop(2, 2, 4, 3);
    EXPECT_EQ(e.document.width, 4u);
    for (const auto& t : EngineInternals::tile_layers(e)) {
        // A missing tile layer is acceptable here, but one that exists must have the new width.
        if (t) {
            EXPECT_EQ(t->width, 4u);
        }
    }
    EXPECT_TRUE(canvas_matches(e));
    // A tick right after the crop, from whatever cache there is.
    auto& top = e.document.layers[1];
    put_pixel(top.pixels, 4, 1, 1, 0xFF00FF00u);
    // The pixel was written straight into the buffer, so the test itself has to mark the layer and
    // the changed area.
    top.dirty = true;
    e.document.dirty_bounds = Rect{1, 1, 2, 2};
    EXPECT_TRUE(canvas_matches(e));

    // A crop of the whole canvas changes nothing and keeps the caches.
    const auto tiles = EngineInternals::tile_layers(e).size();
    e.crop(0, 0, 4, 3);
    EXPECT_EQ(EngineInternals::tile_layers(e).size(), tiles);
}

}  // namespace
}  // namespace mesk::engine_api
