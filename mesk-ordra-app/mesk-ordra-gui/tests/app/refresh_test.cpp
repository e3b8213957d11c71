#include "test_support.hpp"

#include "panels/canvas/canvas_view.hpp"
#include "panels/canvas/input.hpp"
#include "panels/layers/thumbnails.hpp"

using namespace mesk::ordra_gui;
using test::boot;

namespace {

// Paints an opaque rectangle into the background layer the way an edit
// does: pixels changed, layer and composite dirty, dirty bounds set.
void paint(App& app, DirtyRect r, std::uint8_t red) {
    auto& engine = app.active_tab().engine;
    auto& layer = engine.document.layers[0];
    for (std::uint32_t y = r.y0; y < r.y1; ++y)
        for (std::uint32_t x = r.x0; x < r.x1; ++x) {
            std::uint8_t* p = &layer.pixels[(std::size_t(y) * layer.width + x) * 4];
            p[0] = red;
            p[3] = 255;
        }
    engine.invalidate_layer(0);
    engine.document.dirty_bounds = mesk::document::Rect{r.x0, r.y0, r.x1, r.y1};
}

TEST(CompositeRefresh, AnEditStagesOnlyItsRectangle) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    canvas::shader_canvas_for(tab, 0, 0, false).upload_ticket->store(true);  // the first frame, drawn
    const auto generation = tab.composite_generation;

    paint(app, {10, 10, 20, 20}, 200);
    app.active_tab().render_composite_region();
    EXPECT_EQ(tab.dirty_region, (DirtyRect{10, 10, 20, 20}));
    EXPECT_FALSE(tab.full_upload);
    EXPECT_EQ(tab.composite_generation, generation + 1);
    EXPECT_FALSE(tab.engine.document.composite_dirty);
    EXPECT_TRUE(tab.dirty_layers.contains(tab.layer_rows[0].id));
    const auto* shown = tab.composite_pixels->read([](std::span<const std::uint8_t> px) {
        EXPECT_EQ(px[(15 * 800 + 15) * 4], 200);
        return px.data();
    });

    // A second edit before the next frame grows the pending rectangle.
    paint(app, {30, 5, 40, 15}, 90);
    app.active_tab().render_composite_region();
    EXPECT_EQ(tab.dirty_region, (DirtyRect{10, 5, 40, 20}));
    // One copy of the composite: the engine drew into the one the canvas
    // shows, in place, and keeps none of its own.
    EXPECT_EQ(tab.composite_pixels->read([](std::span<const std::uint8_t> px) { return px.data(); }), shown);
    EXPECT_EQ(tab.composite()[(10 * 800 + 35) * 4], 90);
    EXPECT_TRUE(tab.engine.take_composite_buffer().empty());

    // The canvas view takes the rectangle and packs exactly it.
    auto program = canvas::shader_canvas_for(tab, 0, 0, false);
    ASSERT_TRUE(program.texture_update);
    EXPECT_EQ(program.texture_update->region, (DirtyRect{10, 5, 40, 20}));
    EXPECT_EQ(program.texture_update->pixels->size(), 30u * 15 * 4);
    EXPECT_FALSE(program.full_upload);
    EXPECT_FALSE(tab.dirty_region);
    program.upload_ticket->store(true);
    // Nothing pending: the next frame carries no update.
    EXPECT_FALSE(canvas::shader_canvas_for(tab, 0, 0, false).texture_update);
}

TEST(CompositeRefresh, ResizedCanvasTakesTheFullPath) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    canvas::shader_canvas_for(tab, 0, 0, false);
    tab.engine.resize_canvas(400, 300);
    tab.engine.document.dirty_bounds = mesk::document::Rect{0, 0, 10, 10};
    tab.engine.document.composite_dirty = true;
    app.active_tab().render_composite_region();
    EXPECT_EQ(tab.composite().size(), 400u * 300 * 4);
    EXPECT_TRUE(tab.full_upload);
    EXPECT_FALSE(tab.dirty_region);
    auto program = canvas::shader_canvas_for(tab, 0.25f, 0, false);
    EXPECT_TRUE(program.full_upload);
    EXPECT_FALSE(program.texture_update);
    EXPECT_EQ(program.canvas_w, 400u);
    EXPECT_EQ(program.anim_time, 0.5f);
}

TEST(CompositeRefresh, CleanDocumentStillSyncsTheSelection) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    std::vector<std::uint8_t> mask(800 * 600, 0);
    mask[0] = 255;
    tab.engine.document.selection_mask = mask;
    tab.engine.document.composite_dirty = false;
    tab.selection_sync_pending = true;
    const auto generation = tab.composite_generation;
    app.active_tab().render_composite_region();
    EXPECT_EQ(tab.composite_generation, generation);
    EXPECT_EQ(tab.selection_bounds, (DirtyRect{0, 0, 1, 1}));
    EXPECT_FALSE(tab.selection_sync_pending);
    auto program = canvas::shader_canvas_for(tab, 0, 0, false);
    EXPECT_TRUE(program.selection_dirty);
    EXPECT_TRUE(program.selection_mask);
    EXPECT_FALSE(tab.selection_dirty);  // the view took it
}

TEST(PanelCacheRefresh, ThumbnailsFollowDirtyAndDeletedLayers) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    app.active_tab().panel_cache_refresh();
    const auto id = tab.layer_rows.at(0).id;
    ASSERT_TRUE(tab.thumbnails.contains(id));
    EXPECT_EQ(tab.thumbnails[id].width, 48u);
    EXPECT_EQ(tab.thumbnails[id].height, 36u);
    const auto generation = tab.thumbnail_generation;
    app.active_tab().panel_cache_refresh();  // nothing changed: the cached thumbnail stays
    EXPECT_EQ(tab.thumbnail_generation, generation);

    paint(app, {0, 0, 800, 600}, 255);
    app.active_tab().render_composite_region();
    app.active_tab().panel_cache_refresh();
    EXPECT_EQ(tab.thumbnail_generation, generation + 1);
    EXPECT_EQ(tab.thumbnails[id].image.pixels()->bytes[0], 255);
    EXPECT_TRUE(tab.dirty_layers.empty());

    const auto second = tab.engine.add_layer("Second");
    app.active_tab().panel_cache_refresh();
    EXPECT_TRUE(tab.thumbnails.contains(second));
    tab.engine.delete_layer(second);
    app.active_tab().panel_cache_refresh();
    EXPECT_FALSE(tab.thumbnails.contains(second));
    EXPECT_EQ(tab.history_cursor_seen, tab.engine.document.history.cursor());
    for (const auto& [index, name] : tab.history_names) EXPECT_FALSE(name.empty());
}

}  // namespace

namespace {

TEST(CanvasFrames, ChangesOfAFrameThatWasNeverDrawnReachTheNextOne) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    auto first = canvas::shader_canvas_for(tab, 0, 0, false);
    first.upload_ticket->store(true);  // drawn

    paint(app, {10, 10, 20, 20}, 200);
    app.active_tab().render_composite_region();
    auto lost = canvas::shader_canvas_for(tab, 0, 0, false);  // rebuilt again before any draw
    ASSERT_TRUE(lost.texture_update);
    paint(app, {50, 50, 60, 55}, 100);
    app.active_tab().render_composite_region();
    auto next = canvas::shader_canvas_for(tab, 0, 0, false);
    ASSERT_TRUE(next.texture_update);
    EXPECT_EQ(next.texture_update->region, (DirtyRect{10, 10, 60, 55}));

    // Once drawn, nothing is handed on.
    next.upload_ticket->store(true);
    EXPECT_FALSE(canvas::shader_canvas_for(tab, 0, 0, false).texture_update);
}

}  // namespace

// A picture opened from the command line shows its thumbnail in the first
// frame, not a placeholder until some later message refreshes the panels.
TEST(PanelCacheRefresh, APictureOpenedAtStartHasItsThumbnailAtOnce) {
    const auto path = test::write_png(test::scratch_dir("start-thumbnail") / "p.png", 80, 60);
    App app = std::move(App::create(path, std::nullopt).first);
    const DocumentTab& tab = app.active_tab();
    ASSERT_EQ(tab.layer_rows.size(), 1u);
    const auto it = tab.thumbnails.find(tab.layer_rows[0].id);
    ASSERT_NE(it, tab.thumbnails.end());
    EXPECT_EQ(it->second.width, 48u);
    EXPECT_EQ(it->second.height, 36u);
    EXPECT_EQ(it->second.image.pixels()->bytes[2], 200);  // the picture's blue, not a placeholder
}

// Image › Flip and Rotate, and their undo, turn every layer: each thumbnail
// then shows its layer as it is now, not as it was before the turn.
TEST(PanelCacheRefresh, ThumbnailsFollowTheWholeImageTurned) {
    const auto path = test::write_png(test::scratch_dir("turn-thumbnail") / "p.png", 80, 60);
    App app = std::move(App::create(path, std::nullopt).first);
    DocumentTab& tab = app.active_tab();
    const auto shows_its_layer = [&] {
        const auto& layer = tab.engine.document.layers.at(0);
        const auto it = tab.thumbnails.find(layer.id);
        return it != tab.thumbnails.end() &&
               it->second.image.pixels()->bytes ==
                   panels::thumbnails::layer_thumbnail(layer.pixels, layer.width, layer.height,
                                                       panels::thumbnails::kThumbnailWidth);
    };
    ASSERT_TRUE(shows_its_layer());
    for (const MenuAction& turn : {MenuAction{MenuAction::FlipHorizontal}, MenuAction{MenuAction::FlipVertical},
                                  MenuAction{MenuAction::Rotate90Cw}, MenuAction{MenuAction::Rotate180}}) {
        SCOPED_TRACE(menu_action_text(turn));
        app.update(msg::MenuCommand{turn});
        EXPECT_TRUE(shows_its_layer());
        app.update(msg::Undo{});
        EXPECT_TRUE(shows_its_layer()) << "after undo";
    }
}
