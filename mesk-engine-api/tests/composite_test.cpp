/*
 * Checks that the canvas, updated piece by piece, stays equal to a composite made from scratch.
 * render_composite_region takes the dirty layers and bounds, brings the tiles up to date, blends
 * the touched rectangle and clears the dirty state. On a stroke it may read the layers below the
 * active one from a prepared cache, and stale use of that cache is what many tests provoke, by
 * planting cache state through EngineInternals and then painting. Captured log text tells whether
 * the cache was used. The later tests cover sync_dirty_tiles, tile slots and invalidation on their
 * own.
 */
#include "engine_internals.hpp"
#include <gtest/gtest.h>

#include <functional>

#include "engine_fixture.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/log.hpp"

namespace mesk::engine_api {
namespace {

using namespace testing;
using protocol::LayerType;

// What the stroke start leaves behind: the composite of the layers below the
// active one, marked valid for the active index.
void build_below_cache(Engine& e) {
    const std::size_t a = e.document.active_layer;
    // Brings vector pixels and effect renders up to date first, since the composite reads the
    // layers as they stand.
    e.sync_dirty_tiles();
    EngineInternals::below_cache(e) = composite::composite_layers_parallel(std::span(e.document.layers).first(a), e.document.width,
                                                         e.document.height);
    // Bytes, index and flag belong together: a cache is meant for one active index, and a set flag
    // rules it out.
    EngineInternals::below_cache_active_idx(e) = a;
    EngineInternals::below_cache_dirty(e) = false;
}

// Three layers on a canvas wider than one tile: an opaque gradient, a
// half-transparent Multiply layer and an empty active layer on top.
Engine three_layers(std::uint32_t w = 300, std::uint32_t h = 40) {
    // The default width of 300 spans two tiles, columns 0 to 255 and 256 to 299. Tests that do not
    // care about tile borders ask for a smaller canvas.
    Engine e = make_engine(w, h);
    auto& bg = e.document.layers[0].pixels;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            put_pixel(bg, w, x, y, 0xFF000000u | (x & 0xFF) | ((y * 5 & 0xFF) << 8) | (0x40u << 16));
    e.add_layer_with_pixels("mid", solid(w, h, 200, 30, 90, 128), w, h);
    e.set_layer_blend_mode(e.document.layers[1].id, blend::BlendMode::Multiply);
    e.add_layer("top");
    return e;
}

// Paints as a stroke would be reported: straight into the pixels, then the layer's dirty flag and
// the document's bounds. Pixels are clipped to the layer, but the bounds keep the unclipped
// rectangle, so a test can hand the renderer bounds that reach past the canvas. Without flag and
// bounds the next render would have nothing to go by.
void paint_rect(Engine& e, std::size_t index, Rect r, std::uint32_t rgba) {
    auto& l = e.document.layers[index];
    for (std::uint32_t y = r.y0; y < std::min(r.y1, l.height); ++y)
        for (std::uint32_t x = r.x0; x < std::min(r.x1, l.width); ++x) put_pixel(l.pixels, l.width, x, y, rgba);
    l.dirty = true;
    auto& db = e.document.dirty_bounds;
    db = db ? Rect{std::min(db->x0, r.x0), std::min(db->y0, r.y0), std::max(db->x1, r.x1), std::max(db->y1, r.y1)} : r;
}

TEST(RenderCompositeRegion, NothingDirtyReturnsNothingAndKeepsTiles) {
    Engine e = make_engine(4, 4, false);
    const auto first = e.render_composite_region();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->rect, (Rect{0, 0, 4, 4}));
    ASSERT_EQ(EngineInternals::tile_layers(e).size(), 1u);
    EXPECT_EQ(EngineInternals::tile_layers(e)[0]->tile_count(), 1u);
    // Empties the slot as a probe: had the second render touched the tiles, it would have been
    // filled again.
    EngineInternals::tile_layers(e)[0].reset();
    EXPECT_FALSE(e.render_composite_region().has_value());
    EXPECT_FALSE(EngineInternals::tile_layers(e)[0].has_value());
}

TEST(RenderCompositeRegion, StrokeTicksFromTheBelowCacheMatchAFullComposite) {
    Engine e = three_layers();
    ASSERT_TRUE(canvas_matches(e));
    build_below_cache(e);

    // The picture should come out right with or without the cache, so the log is needed to show
    // which way was taken. Capturing starts here to keep out messages of the first render.
    log::Capture capture;
    // Ticks that cross the tile boundary at x = 256 and overlap each other.
    paint_rect(e, 2, {250, 5, 270, 20}, 0xC00000FFu);
    const auto tick = e.render_composite_region();
    ASSERT_TRUE(tick.has_value());
    EXPECT_EQ(tick->rect, (Rect{250, 5, 270, 20}));
    EXPECT_TRUE(capture.contains("CACHE HIT"));
    EXPECT_FALSE(capture.contains("CACHE MISS"));
    EXPECT_TRUE(canvas_matches(e));

    paint_rect(e, 2, {0, 30, 10, 45}, 0x8000FF00u);  // reaches past the bottom edge
    const auto clamped = e.render_composite_region();
    ASSERT_TRUE(clamped.has_value());
    EXPECT_EQ(clamped->rect, (Rect{0, 30, 10, 40}));
    EXPECT_TRUE(canvas_matches(e));
    EXPECT_FALSE(e.document.composite_dirty);
    EXPECT_FALSE(e.document.dirty_bounds.has_value());
    for (const auto& l : e.document.layers) EXPECT_FALSE(l.dirty);
}

TEST(RenderCompositeRegion, BottomLayerActiveIsAlwaysACacheMiss) {
    Engine e = three_layers(20, 20);
    ASSERT_TRUE(canvas_matches(e));
    e.set_active_layer(e.document.layers[0].id);
    ASSERT_TRUE(canvas_matches(e));
    // A cache that looks valid for index 0 but holds only zeros. Nothing lies below the bottom
    // layer, so it must be ignored and the miss logged.
    EngineInternals::below_cache(e) = Bytes(20 * 20 * 4, 0);
    EngineInternals::below_cache_active_idx(e) = 0;
    EngineInternals::below_cache_dirty(e) = false;
    log::Capture capture;
    paint_rect(e, 0, {2, 2, 6, 6}, 0xFF123456u);
    EXPECT_TRUE(canvas_matches(e));
    EXPECT_TRUE(capture.contains("CACHE MISS"));
}

TEST(RenderCompositeRegion, ChangedLayerBelowTheActiveOneIsNotReadFromTheStaleCache) {
    Engine e = three_layers(20, 20);
    ASSERT_TRUE(canvas_matches(e));
    build_below_cache(e);
    // Content below the active layer changes without a layer operation (a
    // shape or effect re-render): only its dirty flag and the bounds tell.
    paint_rect(e, 0, {3, 3, 9, 9}, 0xFF0000FFu);
    EXPECT_TRUE(canvas_matches(e));
    EXPECT_TRUE(EngineInternals::below_cache_dirty(e));
}

// The active layer inside a group, with a sibling below it: the cache (made
// from the layers below the active one, outside their group) may stand in
// for them only where the group lets them blend straight onto the canvas.
TEST(RenderCompositeRegion, ActiveLayerInsideAGroup) {
    struct Case {
        const char* name;
        std::function<void(protocol::Layer& group, protocol::Layer& active)> setup;
        bool cache_hit;
    };
    // With plain pass-through the group's layers blend onto the canvas one after another, which is
    // what the cache holds. Fading, isolating or hiding the group needs its content apart from the
    // background, and a clipped layer needs the layer beneath it by itself; the flattened cache
    // can give neither.
    const std::vector<Case> cases = {
        {"pass-through", [](auto&, auto&) {}, true},
        {"isolated, half opacity", [](auto& g, auto&) { g.blend_mode = blend::BlendMode::Normal, g.opacity = 0.5f; },
         false},
        {"isolated, screen", [](auto& g, auto&) { g.blend_mode = blend::BlendMode::Screen; }, false},
        {"pass-through, half opacity", [](auto& g, auto&) { g.opacity = 0.5f; }, false},
        {"hidden group", [](auto& g, auto&) { g.visible = false; }, false},
        {"clipped active layer", [](auto&, auto& a) { a.clipping_mask = true; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e = make_engine(16, 16, false);
        const auto lower = e.add_layer_with_pixels("lower", solid(16, 16, 0, 120, 255, 160), 16, 16);
        const auto gid = e.group_layer(lower, "G").value();
        const auto active = e.add_layer("active");
        auto& layers = e.document.layers;
        // Into the group, above `lower`: [bg, lower, active, G].
        std::swap(layers[2], layers[3]);
        layers[2].parent_id = gid;
        ASSERT_TRUE(e.document.validate_hierarchy().has_value());
        // The swap went past the engine, so the tile slots, held by position, would now belong to
        // the wrong layers; clearing them forces new ones.
        EngineInternals::tile_layers(e).clear();
        layers[3].blend_mode = blend::BlendMode::PassThrough;
        c.setup(layers[3], layers[2]);
        e.set_active_layer(active);
        ASSERT_TRUE(canvas_matches(e));
        // The group stands above the active layer in the list, so the cache gets the background
        // and lower only, without the group's own settings.
        build_below_cache(e);
        log::Capture capture;
        paint_rect(e, 2, {4, 4, 12, 12}, 0xC02040F0u);
        EXPECT_TRUE(canvas_matches(e));
        EXPECT_EQ(capture.contains("CACHE HIT"), c.cache_hit);
    }
}

// The picture does not depend on the active layer: choosing one composites
// nothing. Choosing away, changing the layer that lay below, and choosing back
// must not show the cache of below that was made before the change.
TEST(RenderCompositeRegion, ChoosingALayerCompositesNothing) {
    Engine e = three_layers(20, 20);
    ASSERT_TRUE(canvas_matches(e));
    build_below_cache(e);
    const auto mid = e.document.layers[1].id, top = e.document.layers[2].id;
    for (const auto id : {mid, top, mid}) {
        e.set_active_layer(id);
        EXPECT_FALSE(e.document.composite_dirty);
        EXPECT_FALSE(e.document.dirty_bounds.has_value());
        EXPECT_FALSE(e.render_composite_region().has_value());
    }
    // Mid is active: it changes, then top is chosen again and painted on.
    paint_rect(e, 1, {0, 0, 10, 10}, 0xFF0000FFu);
    EXPECT_TRUE(canvas_matches(e));
    // Going back to top must not revive the cache made earlier, which still holds mid without the
    // rectangle painted meanwhile.
    e.set_active_layer(top);
    EXPECT_FALSE(e.render_composite_region().has_value());
    paint_rect(e, 2, {5, 5, 15, 15}, 0x8000FF00u);
    EXPECT_TRUE(canvas_matches(e));
}

TEST(RenderCompositeRegion, StaleSizedBelowCacheIsNeverCopied) {
    Engine e = three_layers(20, 20);
    ASSERT_TRUE(canvas_matches(e));
    build_below_cache(e);
    // Index and flag still call the cache valid; only its length, 400 bytes where the canvas needs
    // 1600, gives it away. Copying rows from it would show wrong content or run past its end.
    EngineInternals::below_cache(e)->assign(10 * 10 * 4, 0x7F);  // made for another canvas size
    paint_rect(e, 2, {0, 0, 20, 20}, 0x40FFFFFFu);
    EXPECT_TRUE(canvas_matches(e));
}

TEST(RenderCompositeRegion, EmptyClampedRectangleStillClearsTheDirtyState) {
    Engine e = make_engine(4, 4);
    ASSERT_TRUE(canvas_matches(e));
    e.document.layers[0].dirty = true;
    e.document.dirty_bounds = Rect{10, 10, 20, 20};
    const auto r = e.render_composite_region();
    ASSERT_TRUE(r.has_value());
    // Both corners are clamped to (4, 4), which leaves an empty rectangle. A value is returned all
    // the same, and the dirty state is cleared, or the next render would meet the same bounds
    // again.
    EXPECT_EQ(r->rect, (Rect{4, 4, 4, 4}));
    EXPECT_FALSE(e.document.dirty_bounds.has_value());
    EXPECT_FALSE(e.document.layers[0].dirty);
}

// Every operation that changes what the canvas shows must leave the engine in
// a state where the next tick, started from a below cache that was valid
// before the operation, still shows the document as it is.
TEST(RenderCompositeRegion, OperationsInvalidateWhatTheyChange) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> op;
    };
    const auto lower = [](Engine& e) { return e.document.layers[1].id; };
    const std::vector<Case> cases = {
        {"hide lower", [&](Engine& e) { e.set_layer_visible(lower(e), false); }},
        {"lower opacity", [&](Engine& e) { e.set_layer_opacity(lower(e), 0.25f); }},
        {"lower blend", [&](Engine& e) { e.set_layer_blend_mode(lower(e), blend::BlendMode::Screen); }},
        {"lower mask",
         [&](Engine& e) {
             e.set_layer_mask(lower(e), Bytes(10 * 10, 0), protocol::MaskBounds{0, 0, 10, 10});
             // Selects top again so that the stroke after the operation is painted above the
             // masked layer.
             e.set_active_layer(e.document.layers[2].id);
         }},
        {"add mask", [&](Engine& e) { e.add_layer_mask(lower(e)); }},
        {"lower pixels", [&](Engine& e) { e.set_layer_pixels(lower(e), solid(20, 20, 1, 2, 3, 255)); }},
        {"move down", [&](Engine& e) { (void)e.move_layer_down(e.document.layers[2].id); }},
        {"move up", [&](Engine& e) { (void)e.move_layer_up(e.document.layers[0].id); }},
        {"delete lower", [&](Engine& e) { e.delete_layer(lower(e)); }},
        {"group lower", [&](Engine& e) { (void)e.group_layer(lower(e), "G"); }},
        {"switch active", [&](Engine& e) { e.set_active_layer(lower(e)); }},
        {"adjustment layer",
         [&](Engine& e) {
             (void)e.try_add_adjustment_layer("BC", protocol::adjustment::BrightnessContrast{40.0f, 10.0f});
         }},
        {"merge down", [&](Engine& e) { e.merge_down(); }},
        {"flatten", [&](Engine& e) { e.flatten(); }},
        {"clear active", [&](Engine& e) { e.clear_active_layer(); }},
        {"undo", [&](Engine& e) { e.undo(); }},
        {"undo undo redo", [&](Engine& e) { e.undo(), e.undo(), e.redo(); }},
        {"jump to start", [&](Engine& e) { e.jump_to_history(-1); }},
        {"rotate", [&](Engine& e) { (void)e.rotate_90_clockwise(); }},
        {"crop", [&](Engine& e) { e.crop(2, 3, 12, 9); }},
        {"resize canvas", [&](Engine& e) { e.resize_canvas(25, 18); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e = three_layers(20, 20);
        paint_rect(e, 2, {5, 5, 15, 15}, 0xA0FF8000u);
        ASSERT_TRUE(canvas_matches(e));
        build_below_cache(e);
        // The cache is valid up to this point. An operation that changes the picture without
        // marking the cache or the bounds shows up as a mismatch either at once or after the
        // stroke below.
        c.op(e);
        EXPECT_TRUE(canvas_matches(e));
        // And a stroke tick afterwards, on whatever is active now.
        if (e.document.active_layer < e.document.layers.size() &&
            e.document.layers[e.document.active_layer].width == e.document.width) {
            paint_rect(e, e.document.active_layer, {1, 1, 4, 4}, 0xFF00FF00u);
            EXPECT_TRUE(canvas_matches(e));
        }
    }
}

TEST(SyncDirtyTiles, BuildsUpdatesAndRebuildsTiledLayers) {
    Engine e = make_engine(300, 10, false);
    log::Capture capture;
    e.sync_dirty_tiles();  // no bounds: a full build
    ASSERT_EQ(EngineInternals::tile_layers(e).size(), 1u);
    // 300 pixels at 256 a tile need two tiles, the second one 44 wide.
    EXPECT_EQ(EngineInternals::tile_layers(e)[0]->tile_count(), 2u);
    EXPECT_TRUE(capture.contains("full rebuild TiledLayer for layer[0]"));

    // A layer resized behind the tiles' back is rebuilt whole.
    auto& l = e.document.layers[0];
    l.width = 20;
    l.height = 10;
    l.pixels = solid(20, 10, 9, 9, 9, 255);
    l.dirty = true;
    // The bounds cover only a corner, but a tiled layer 300 wide cannot be patched for one of 20,
    // so the size check must win over the bounds.
    e.document.dirty_bounds = Rect{0, 0, 5, 5};
    e.sync_dirty_tiles();
    EXPECT_TRUE(capture.contains("size mismatch - full rebuild TiledLayer for layer[0]"));
    EXPECT_EQ(EngineInternals::tile_layers(e)[0]->width, 20u);
    EXPECT_FALSE(l.dirty);

    // A dirty layer with no pixels keeps its flag.
    l.pixels.clear();
    l.dirty = true;
    // Nothing could be tiled, so the work stays marked as pending.
    e.sync_dirty_tiles();
    EXPECT_TRUE(l.dirty);
}

TEST(SyncDirtyTiles, RendersEffectsOnlyWhileEffectsArePresent) {
    Engine e = make_engine(4, 4, false);
    auto& l = e.document.layers[0];
    l.fill_opacity = 0.5f;
    protocol::style::ColorOverlay overlay;
    overlay.enabled = true;
    l.styles.push_back(protocol::LayerStyle(overlay));
    l.effects_dirty = true;

    // The style is enabled and marked dirty, yet the engine-wide switch is off, so nothing is
    // rendered.
    e.sync_dirty_tiles();
    EXPECT_FALSE(l.effect_cache.lock()->has_value());

    EngineInternals::layer_effects_present(e) = true;
    l.effects_dirty = true;
    e.sync_dirty_tiles();
    {
        auto cache = l.effect_cache.lock();
        ASSERT_TRUE(cache->has_value());
        EXPECT_EQ((*cache)->width, 4u);
        EXPECT_EQ((*cache)->pixels[3], 128);  // fill opacity applied
    }
    EXPECT_FALSE(l.effects_dirty);
    EXPECT_TRUE(EngineInternals::effect_source_map(e).contains(l.id));

    // All entries disabled: the render and the source copy are dropped.
    std::get<protocol::style::ColorOverlay>(l.styles[0]).enabled = false;
    // effects_dirty is clear at this point; the pass must drop the render because of the disabled
    // style alone.
    e.sync_dirty_tiles();
    EXPECT_FALSE(l.effect_cache.lock()->has_value());
    EXPECT_FALSE(EngineInternals::effect_source_map(e).contains(l.id));
}

TEST(SyncDirtyTiles, VectorLayersAreRedrawnThroughTheInstalledRasteriser) {
    Engine e = make_engine(4, 4);
    auto& l = e.document.layers[0];
    l.layer_type = LayerType::Vector;
    l.data = protocol::layer_data::Vector{};
    l.pixels = solid(4, 4, 1, 1, 1, 255);
    engine_hooks().rasterize_vector_shapes = [](protocol::Layer& layer) {
        // A stand-in rasteriser: marks one pixel; the engine cleared the rest.
        layer.pixels[3] = 7;
    };
    e.sync_dirty_tiles();
    // The hook does not belong to this one engine, so it is taken out right after use, before the
    // comparison, to keep it from other tests.
    engine_hooks().rasterize_vector_shapes = nullptr;
    Bytes want(64, 0);
    // Only the marked byte may be non-zero: a leftover 1 or 255 would mean the old pixels were not
    // cleared.
    want[3] = 7;
    EXPECT_EQ(l.pixels, want);
}

TEST(TileLayers, ReorderFollowsTheLayerIds) {
    Engine e = three_layers(20, 20);
    e.pre_tile_all_layers();
    ASSERT_EQ(EngineInternals::tile_layers(e).size(), 3u);
    const auto* mid_tiles = &*EngineInternals::tile_layers(e)[1];
    // Copied now, because the pointer refers into the list that the move reorders.
    const auto mid_count = mid_tiles->tile_count();
    const auto top = e.document.layers[2].id;
    ASSERT_TRUE(e.move_layer_down(top).value());
    ASSERT_EQ(EngineInternals::tile_layers(e).size(), 3u);
    EXPECT_EQ(e.document.layers[2].name, "mid");
    ASSERT_TRUE(EngineInternals::tile_layers(e)[2].has_value());
    EXPECT_EQ(EngineInternals::tile_layers(e)[2]->tile_count(), mid_count);

    e.delete_layer(e.document.layers[2].id);
    // Slots run parallel to the layers: deleting takes one away, and a new layer gets an empty one
    // until it is tiled.
    EXPECT_EQ(EngineInternals::tile_layers(e).size(), 2u);
    e.add_layer("new");
    ASSERT_EQ(EngineInternals::tile_layers(e).size(), 3u);
    EXPECT_FALSE(EngineInternals::tile_layers(e)[2].has_value());
}

TEST(TileLayers, PreTileAllocatesBuffersAndClearsDirtyFlags) {
    Engine e = three_layers(20, 10);
    e.pre_tile_all_layers();
    // 20 x 10 pixels take 800 bytes in RGBA; the stroke mask has one byte a pixel, hence 200.
    EXPECT_EQ(EngineInternals::composite_buffer(e)->size(), 800u);
    EXPECT_EQ(EngineInternals::below_cache(e)->size(), 800u);
    EXPECT_EQ(EngineInternals::stroke_mask(e)->size(), 200u);
    for (const auto& l : e.document.layers) EXPECT_FALSE(l.dirty);
    for (const auto& t : EngineInternals::tile_layers(e)) EXPECT_TRUE(t.has_value());
}

TEST(Invalidation, InvalidateLayerMarksTheBelowCacheOnlyForLowerLayers) {
    Engine e = three_layers(20, 20);
    EngineInternals::below_cache_dirty(e) = false;
    // Layer 2 is the active one, so the cache of what lies below it stays valid, though the whole
    // canvas is marked for rendering. Layer 1 is part of the cache and spoils it.
    e.invalidate_layer(2);
    EXPECT_FALSE(EngineInternals::below_cache_dirty(e));
    EXPECT_EQ(e.document.dirty_bounds, (Rect{0, 0, 20, 20}));
    e.invalidate_layer(1);
    EXPECT_TRUE(EngineInternals::below_cache_dirty(e));
    e.invalidate_layer(99);  // ignored

    auto& l = e.document.layers[0];
    l.styles.push_back(protocol::LayerStyle(protocol::style::ColorOverlay{}));
    l.effect_cache.store({std::vector<std::uint8_t>(4), 1, 1});
    e.invalidate_layer(0);
    EXPECT_TRUE(l.effects_dirty);
    EXPECT_FALSE(l.effect_cache.lock()->has_value());
    EXPECT_EQ(EngineInternals::effect_source_map(e).at(l.id), l.pixels);
}

TEST(Invalidation, CompositeFullLeavesTheDirtyStateAlone) {
    Engine e = three_layers(20, 20);
    const Bytes full = e.composite_full();
    EXPECT_EQ(full, reference(e));
    // composite_full only looks: the work stays pending and the next render still has something to
    // return. get_composite_pixels below takes the work over, so no region is left afterwards.
    EXPECT_TRUE(e.document.composite_dirty);
    EXPECT_TRUE(e.render_composite_region().has_value());

    e.document.composite_dirty = true;
    const Bytes pixels = e.get_composite_pixels();
    EXPECT_EQ(pixels, full);
    EXPECT_FALSE(e.document.composite_dirty);
    EXPECT_FALSE(e.render_composite_region().has_value());
}

}  // namespace
}  // namespace mesk::engine_api
