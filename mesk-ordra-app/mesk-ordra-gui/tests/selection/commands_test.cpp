// The selection commands and the selection tools' messages driven through
// App::update: the rectangle drag, Select All and its undo, Deselect over a
// floating box, Inverse, Save and Load, Selection to Layer Mask, the lasso,
// the polygon, the gradient and the crop.
#include "dispatch_fixture.hpp"
#include "layers_without_pixels.hpp"
#include "panels/history/steps.hpp"
#include "rendered_now.hpp"

#include <algorithm>
#include <functional>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

constexpr std::uint32_t W = 64, H = 48;

void drag_rect(App& app, float x0, float y0, float x1, float y1) {
    app.update(msg::SelectRectStart{x0, y0});
    app.update(msg::SelectRectDrag{x1, y1});
    app.update(msg::SelectRectEnd{});
}

// The selected rectangle's bounds (x0, y0, x1, y1 inclusive) and count.
struct Box {
    std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
    std::size_t count = 0;
};
Box selected_box(App& app) {
    Box b;
    const auto& mask = *app.active_tab().engine.document.selection_mask;
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x)
            if (mask[std::size_t(y) * W + x]) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
                ++b.count;
            }
    return b;
}

TEST(SelectRect, ADragSelectsBothCornerPixels) {
    App app = app_with_canvas(W, H);
    drag_rect(app, 10.4f, 10.6f, 20.9f, 30.2f);
    const Box b = selected_box(app);
    EXPECT_EQ(b.x0, 10u);
    EXPECT_EQ(b.y0, 10u);
    EXPECT_EQ(b.x1, 20u);
    EXPECT_EQ(b.y1, 30u);
    EXPECT_EQ(b.count, 11u * 21u);
    EXPECT_FALSE(app.active_tab().selection_rect_drag);
    // The canvas shows the new selection once the message is handled.
    EXPECT_TRUE(app.active_tab().selection_bounds);

    // Beyond the canvas the rectangle is clipped; a start above and left of it starts at 0.
    drag_rect(app, -5.0f, -3.0f, 100.0f, 100.0f);
    EXPECT_EQ(selected_count(app), std::size_t(W) * H);
}

// A new selection is shown in the memory of one shown before it: nothing of
// the earlier one remains on the canvas.
TEST(SelectRect, TheCanvasShowsOnlyTheNewSelection) {
    App app = app_with_canvas(W, H);
    for (int round = 0; round < 3; ++round) {
        drag_rect(app, 0, 0, W - 1, H - 1);
        app.update(msg::Deselect{});
        drag_rect(app, 5, 5, 9, 9);
        const DocumentTab& tab = app.active_tab();
        ASSERT_TRUE(tab.selection_mask && tab.selection_overlay && tab.engine.document.selection_mask);
        EXPECT_EQ(*tab.selection_mask, *tab.engine.document.selection_mask) << round;
        // The 5 x 5 box: its 16 edge pixels on the border, 9 inside.
        EXPECT_EQ(std::count(tab.selection_overlay->begin(), tab.selection_overlay->end(), 255), 16) << round;
        EXPECT_EQ(std::count(tab.selection_overlay->begin(), tab.selection_overlay->end(), 128), 9) << round;
    }
}

TEST(SelectRect, AClickDropsTheSelectionUnlessItAddsOrTakesAway) {
    for (auto [x, y] : {std::pair{30.0f, 20.0f}, {40.0f, 20.0f}, {30.0f, 45.0f}}) {
        App app = app_with_canvas(W, H);
        drag_rect(app, 5, 5, 9, 9);
        const std::size_t before = selected_count(app);
        // While Shift adds or Alt takes away, an empty rectangle changes nothing.
        for (const std::uint32_t mods : {kModShift, kModAlt}) {
            app.modifiers = mods;
            drag_rect(app, 30, 20, x, y);
            EXPECT_EQ(selected_count(app), before) << mods;
        }
        // A plain click (or a drag along one line) drops the selection; Undo
        // brings it back.
        app.modifiers = 0;
        drag_rect(app, 30, 20, x, y);
        EXPECT_FALSE(app.active_tab().engine.document.selection_mask) << x << "," << y;
        EXPECT_FALSE(app.active_tab().selection_bounds);
        EXPECT_FALSE(app.active_tab().selection_rect_drag);
        app.update(msg::Undo{});
        EXPECT_EQ(selected_count(app), before);
    }
}

TEST(MagicWand, AClickBesideThePictureSelectsNothingThere) {
    const auto deselects = [](const ui::Task& task) {
        const auto m = single_message(task);
        return m && m->as<msg::Deselect>() != nullptr;
    };
    // Left of, above, right of and below the picture: no seed is clamped onto
    // an edge pixel, and no empty selection is left to block painting.
    for (auto [x, y] : {std::pair{-3.0f, 5.0f}, {5.0f, -0.5f}, {float(W) + 2, 5.0f}, {5.0f, float(H)}}) {
        App app = app_with_canvas(W, H);
        app.update(msg::SelectTool{Tool{ToolKind::MagicWand}});
        EXPECT_FALSE(deselects(press(app, x, y)));
        EXPECT_FALSE(app.active_tab().engine.document.selection_mask) << x << "," << y;

        // With a selection, a plain click there drops it; Shift keeps it.
        drag_rect(app, 5, 5, 9, 9);
        const std::size_t before = selected_count(app);
        app.modifiers = kModShift;
        EXPECT_FALSE(deselects(press(app, x, y)));
        EXPECT_EQ(selected_count(app), before);
        app.modifiers = 0;
        EXPECT_TRUE(deselects(press(app, x, y))) << x << "," << y;
        app.update(msg::Deselect{});
        EXPECT_FALSE(app.active_tab().engine.document.selection_mask);
    }
}

// A text layer keeps its pixels at the text's own size beside an offset: the
// wand reads them where the letters are drawn, so a click on a letter
// selects that letter and nothing beside it.
TEST(MagicWand, OnATextLayerSelectsTheLetterUnderTheClick) {
    constexpr std::uint32_t cw = 160, ch = 100;
    App app = app_with_canvas(cw, ch);
    type_text_layer(app, 40, 30);
    const auto& doc = app.active_tab().engine.document;
    const auto& text = doc.layers.at(doc.active_layer);
    ASSERT_TRUE(text.data.text());
    ASSERT_NE(text.width, cw);
    const auto ox = std::int64_t(text.data.text()->offset_x), oy = std::int64_t(text.data.text()->offset_y);
    std::optional<std::pair<std::int64_t, std::int64_t>> ink;
    for (std::uint32_t y = 0; y < text.height && !ink; ++y)
        for (std::uint32_t x = 0; x < text.width && !ink; ++x)
            if (text.pixels[(std::size_t(y) * text.width + x) * 4 + 3] == 255) ink = std::pair{ox + x, oy + y};
    ASSERT_TRUE(ink);
    ASSERT_TRUE(ink->first >= 0 && ink->first < cw && ink->second >= 0 && ink->second < ch);

    // Exactly the letter's own colour, with no softened edge around it.
    app.settings.tool_settings.magic_wand_tolerance = 0;
    app.settings.tool_settings.selection_anti_alias = false;
    app.update(msg::SelectTool{Tool{ToolKind::MagicWand}});
    press(app, float(ink->first) + 0.5f, float(ink->second) + 0.5f);
    const auto& mask = app.active_tab().engine.document.selection_mask;
    ASSERT_TRUE(mask);
    EXPECT_NE((*mask)[std::size_t(ink->second) * cw + std::size_t(ink->first)], 0);
    std::size_t selected = 0;
    for (std::uint32_t y = 0; y < ch; ++y)
        for (std::uint32_t x = 0; x < cw; ++x)
            if ((*mask)[std::size_t(y) * cw + x]) {
                ++selected;
                ASSERT_EQ(text.get_pixel(std::int32_t(x), std::int32_t(y)) >> 24, 255u) << x << "," << y;
            }
    EXPECT_GT(selected, 4u);
}

// A group or an adjustment layer has no pixels of its own to match: the wand
// says so and keeps the selection there was, instead of putting an empty one
// in its place that every brush would then paint nothing through.
TEST(MagicWand, OnAGroupOrAnAdjustmentLayerSaysWhyAndKeepsTheSelection) {
    for (const auto& c : test::layers_without_pixels()) {
        SCOPED_TRACE(c.what);
        App app = app_with_canvas(W, H);
        drag_rect(app, 5, 5, 9, 9);
        const auto before = *app.active_tab().engine.document.selection_mask;
        auto& engine = app.active_tab().engine;
        engine.set_active_layer(c.make(engine));
        app.update(msg::SelectTool{Tool{ToolKind::MagicWand}});
        press(app, 20, 20);
        ASSERT_TRUE(app.active_tab().engine.document.selection_mask);
        EXPECT_EQ(*app.active_tab().engine.document.selection_mask, before);
        ASSERT_TRUE(app.status_message);
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_EQ(app.status_message->text, std::string("Nothing to select from: ") + c.reason);
    }
}

TEST(SelectRect, HeldKeysOrTheDocumentModeCombineWithTheSelectionBefore) {
    // First 0..19 x 0..9, then 10..29 x 0..9: 20 columns overlap by 10.
    struct Case {
        std::uint32_t mods;
        SelectionCombineMode mode;
        std::size_t count;
    };
    using enum SelectionCombineMode;
    const Case cases[] = {
        {0, Replace, 200},
        {kModShift, Replace, 300},                  // add
        {kModAlt, Replace, 100},                    // subtract
        {kModControl | kModShift, Replace, 100},    // intersect
        {0, Add, 300},                              // the document's mode
        {kModControl, Intersect, 100},              // Ctrl alone: the document's mode
    };
    for (const Case& c : cases) {
        App app = app_with_canvas(W, H);
        app.update(msg::SetSelectionMode{c.mode});
        drag_rect(app, 0, 0, 19, 9);
        app.modifiers = c.mods;
        drag_rect(app, 10, 0, 29, 9);
        EXPECT_EQ(selected_count(app), c.count) << c.mods << " " << int(c.mode);
    }
}

TEST(SelectAll, UndoBringsBackTheSelectionBeforeWithoutTouchingTheHistory) {
    App app = app_with_canvas(W, H);
    app.update(msg::ClearSelectedPixels{});  // one engine entry: "Clear Layer"
    const std::size_t entries = history_size(app);
    const auto cursor = app.active_tab().engine.document.history.cursor();
    drag_rect(app, 2, 2, 5, 5);
    app.update(msg::SelectAll{});
    EXPECT_EQ(selected_count(app), std::size_t(W) * H);

    app.update(msg::Undo{});
    EXPECT_EQ(selected_count(app), 16u);
    EXPECT_EQ(app.active_tab().engine.document.history.cursor(), cursor);
    app.update(msg::Undo{});  // the rectangle
    EXPECT_EQ(selected_count(app), 0u);
    EXPECT_EQ(app.active_tab().engine.document.history.cursor(), cursor);
    app.update(msg::Undo{});  // now the engine's newest entry
    EXPECT_EQ(app.active_tab().engine.document.history.cursor(), cursor - 1);
    EXPECT_EQ(history_size(app), entries);
}

// Select All and Load Selection while a lifted box floats put the box down
// where it was moved, then select: the new selection is not dropped by the
// box's later placing, and the moved pixels are not lost.
TEST(SelectAll, AndLoadSelectionPutAFloatingBoxDownFirst) {
    for (const bool load : {false, true}) {
        SCOPED_TRACE(load);
        App app = app_with_canvas(W, H);
        drag_rect(app, 0, 0, W - 1, H - 1);
        app.update(msg::SaveSelection{});
        lift(app);
        press(app, 15, 15);
        drag(app, 35, 15);
        app.update(msg::CanvasReleased{});
        ASSERT_TRUE(app.active_tab().transform);
        if (load) app.update(msg::LoadSelection{});
        else app.update(msg::SelectAll{});
        EXPECT_FALSE(app.active_tab().transform);
        EXPECT_EQ(last_entry(app), "Move Selection");
        EXPECT_EQ(pixel(layer_pixels(app), W, 32, 12), (std::array<std::uint8_t, 4>{12, 12, 100, 255}));
        EXPECT_EQ(selected_count(app), std::size_t(W) * H);
        // No box is left for a later Apply to place and drop the selection with.
        app.update(msg::TransformApply{});
        EXPECT_EQ(selected_count(app), std::size_t(W) * H);
    }
}

TEST(InvertSelection, WithoutASelectionSelectsEverythingAndPaintingStillLands) {
    App app = app_with_canvas(W, H);
    app.update(msg::InvertSelection{});
    const auto& doc = app.active_tab().engine.document;
    ASSERT_TRUE(doc.selection_mask);
    EXPECT_TRUE(doc.selection_active);
    EXPECT_EQ(selected_count(app), std::size_t(W) * H);
    EXPECT_EQ(doc.selection_mask->size(), std::size_t(W) * H);
    // A fill still reaches the layer.
    app.primary_color = 0xFF0000FFu;
    app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
    press(app, 5, 5);
    EXPECT_EQ(pixel(layer_pixels(app), W, 5, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    app.update(msg::Undo{});
    app.update(msg::Undo{});  // back to no selection
    EXPECT_FALSE(app.active_tab().engine.document.selection_mask);
}

TEST(SelectionCommands, UndoTakesBackEachSelectionChangeAndNotThePaintingBefore) {
    // Each command changes a 4 x 4 selection made after one engine entry; one
    // Undo gives the rectangle back and leaves the engine's history alone.
    const struct {
        const char* what;
        std::function<void(App&)> change;
    } cases[] = {
        {"Inverse", [](App& app) { app.update(msg::InvertSelection{}); }},
        {"Inverse from the menu", [](App& app) { app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::Inverse)}); }},
        {"Load Selection",
         [](App& app) {
             app.active_tab().saved_selection = std::vector<std::uint8_t>(std::size_t(W) * H, 255);
             app.update(msg::LoadSelection{});
         }},
        {"Grow",
         [](App& app) {
             app.update(msg::OpenDialog{DialogKind::selection_modify("Grow")});
             app.update(msg::ApplySelectionModify{});
         }},
    };
    for (const auto& c : cases) {
        App app = app_with_canvas(W, H);
        app.update(msg::ClearSelectedPixels{});  // one engine entry
        const auto cursor = app.active_tab().engine.document.history.cursor();
        drag_rect(app, 2, 2, 5, 5);
        c.change(app);
        EXPECT_NE(selected_count(app), 16u) << c.what;
        app.update(msg::Undo{});
        EXPECT_EQ(selected_count(app), 16u) << c.what;
        EXPECT_EQ(app.active_tab().engine.document.history.cursor(), cursor) << c.what;
    }
}

// Each road that loads or saves nothing says why in the window.
TEST(SaveSelection, LoadGivesItBackOnlyWhileTheCanvasFits) {
    App app = app_with_canvas(W, H);
    const auto warned = [&](std::string_view text) {
        const bool said = app.status_message && app.status_message->warning && app.status_message->text == text;
        app.status_message.reset();
        return said;
    };
    app.update(msg::LoadSelection{});  // nothing saved
    EXPECT_EQ(selected_count(app), 0u);
    EXPECT_TRUE(warned("No selection has been saved in this document"));
    app.update(msg::SaveSelection{});  // no selection: saves none
    EXPECT_TRUE(warned("There is no selection to save"));
    drag_rect(app, 0, 0, 3, 3);
    app.update(msg::LoadSelection{});
    EXPECT_EQ(selected_count(app), 16u);

    app.update(msg::SaveSelection{});
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Selection saved");
    app.update(msg::Deselect{});
    // Saving with nothing selected keeps the selection saved before.
    app.update(msg::SaveSelection{});
    EXPECT_TRUE(warned("There is no selection to save"));
    app.update(msg::LoadSelection{});
    EXPECT_EQ(selected_count(app), 16u);
    app.update(msg::LoadSelection{});  // the saved mask stays for more loads
    EXPECT_EQ(selected_count(app), 16u);

    drag_rect(app, 10, 10, 11, 11);
    app.active_tab().engine.resize_canvas(W + 1, H);
    app.active_tab().engine.select_all();
    app.update(msg::LoadSelection{});
    EXPECT_EQ(selected_count(app), std::size_t(W + 1) * H);
    EXPECT_TRUE(warned("The saved selection does not fit the canvas since its size changed"));
}

TEST(SelectionToLayerMask, TheMaskTakesTheSelectionAndUndoRestoresTheFormerMask) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectionToLayerMask{});  // no selection: nothing
    EXPECT_FALSE(app.active_tab().engine.document.layers[0].mask);
    const std::size_t entries = history_size(app);

    drag_rect(app, 4, 4, 7, 7);
    const auto selection = *app.active_tab().engine.document.selection_mask;
    app.update(msg::SelectionToLayerMask{});
    const auto& doc = app.active_tab().engine.document;
    ASSERT_TRUE(doc.layers[0].mask);
    EXPECT_EQ(*doc.layers[0].mask, selection);
    EXPECT_FALSE(doc.selection_mask);
    EXPECT_TRUE(app.active_tab().engine.editing_mask());
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_EQ(last_entry(app), "Selection to Layer Mask");
    EXPECT_TRUE(app.active_tab().unsaved());

    // The layer had no mask: after undo it has none again, and painting
    // goes to its pixels.
    app.update(msg::Undo{});
    EXPECT_FALSE(app.active_tab().engine.document.layers[0].mask);
    EXPECT_FALSE(app.active_tab().engine.editing_mask());
    app.update(msg::Redo{});
    EXPECT_EQ(*app.active_tab().engine.document.layers[0].mask, selection);
}

// Clear on a layer that would not keep it says so and changes nothing: a
// layer drawn from shapes or text draws its pixels again at the next redraw,
// and a locked layer keeps them. A raster layer is cleared as one entry.
TEST(ClearSelectedPixels, ALayerThatWouldNotKeepTheClearRefusesItAndSaysWhy) {
    const struct {
        const char* what;
        std::function<void(App&)> make;
        bool refused;
    } cases[] = {
        {"raster", [](App&) {}, false},
        {"locked raster", [](App& app) { app.active_tab().engine.document.layers[0].locked = true; }, true},
        {"vector, no shape chosen",
         [](App& app) {
             drag_vector_rect(app, 4, 4, 30, 30);
             app.active_tab().selected_shape.reset();
         },
         true},
        {"text", [](App& app) { type_text_layer(app, 4, 4); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        App app = app_with_canvas(W, H);
        c.make(app);
        app.active_tab().mark_saved();
        const auto& doc = app.active_tab().engine.document;
        const std::size_t layer = doc.active_layer;
        const Pixels before = doc.layers[layer].pixels;
        const std::size_t entries = history_size(app);
        drag_rect(app, 0, 0, W - 1, H - 1);
        app.status_message.reset();
        app.update(msg::ClearSelectedPixels{});
        if (!c.refused) {
            EXPECT_NE(doc.layers[layer].pixels, before);
            EXPECT_EQ(history_size(app), entries + 1);
            EXPECT_TRUE(app.active_tab().unsaved());
            continue;
        }
        ASSERT_TRUE(app.status_message);
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_EQ(app.status_message->text, "Clear needs an unlocked raster layer");
        EXPECT_EQ(doc.layers[layer].pixels, before);
        EXPECT_EQ(history_size(app), entries);
        EXPECT_FALSE(app.active_tab().unsaved());
    }
}

// Delete over a vector layer with a shape chosen removes that shape, as one
// entry that undo takes back, and leaves the other shapes.
TEST(ClearSelectedPixels, OnAVectorLayerRemovesTheChosenShape) {
    App app = app_with_canvas(W, H);
    drag_vector_rect(app, 4, 4, 20, 20);
    drag_vector_rect(app, 30, 10, 50, 40);
    auto& tab = app.active_tab();
    const auto& doc = tab.engine.document;
    const std::size_t layer = doc.active_layer;
    ASSERT_EQ(doc.layers[layer].data.shapes()->size(), 2u);
    tab.selected_shape = 0;
    const auto kept = (*doc.layers[layer].data.shapes())[1].name();
    tab.mark_saved();
    const std::size_t entries = history_size(app);
    app.update(msg::ClearSelectedPixels{});
    ASSERT_EQ(doc.layers[layer].data.shapes()->size(), 1u);
    EXPECT_EQ((*doc.layers[layer].data.shapes())[0].name(), kept);
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_TRUE(tab.unsaved());
    app.update(msg::Undo{});
    EXPECT_EQ(doc.layers[layer].data.shapes()->size(), 2u);
    EXPECT_FALSE(tab.unsaved());
}

TEST(Deselect, CancelsAFloatingBoxSoTheLiftedPixelsComeBack) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    drag_rect(app, 10, 10, 19, 19);
    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 12, 12, 0});
    ASSERT_TRUE(app.active_tab().transform);
    app.update(msg::CanvasDragged{std::chrono::steady_clock::now(), 30, 20});

    app.update(msg::Deselect{});
    EXPECT_FALSE(app.active_tab().transform);
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_EQ(selected_count(app), 0u);
    EXPECT_FALSE(app.active_tab().selection_bounds);
    // The selection the box came from is what undo brings back.
    app.update(msg::Undo{});
    EXPECT_EQ(selected_count(app), 100u);
}

// --- lasso, polygon, gradient, crop ---------------------------------------------

TEST(Lasso, PointsAreRoundedAndRepeatsDropped) {
    App app = app_with_canvas(W, H);
    app.update(msg::LassoPoint{10.4f, 5.6f});
    app.update(msg::LassoPoint{9.6f, 6.4f});
    using Points = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(app.active_tab().lasso_points, (Points{{10, 6}}));
    app.update(msg::LassoPoint{-3.0f, 2.5f});
    EXPECT_EQ(app.active_tab().lasso_points.back(), (std::pair<std::uint32_t, std::uint32_t>{0, 3}));

    app.update(msg::LassoFinish{});  // two points: no area
    EXPECT_TRUE(app.active_tab().lasso_points.empty());
    EXPECT_EQ(selected_count(app), 0u);
    for (auto [x, y] : {std::pair{5.0f, 5.0f}, {30.0f, 5.0f}, {30.0f, 30.0f}}) app.update(msg::LassoPoint{x, y});
    app.update(msg::LassoFinish{});
    EXPECT_GT(selected_count(app), 100u);
    // The lasso without an area made no step: one Undo takes back all there is.
    app.update(msg::Undo{});
    EXPECT_EQ(selected_count(app), 0u);
    EXPECT_FALSE(handlers::undo_would_act(app.active_tab()));
}

TEST(PolygonSelect, ClosesWithinTenPixelsOfTheFirstVertex) {
    for (auto [last_x, closes] : {std::pair{15.0f, true}, {16.0f, false}}) {
        App app = app_with_canvas(W, H);
        app.update(msg::SelectTool{Tool{ToolKind::PolygonSelect}});
        for (auto [x, y] : {std::pair{5.0f, 5.0f}, {40.0f, 5.0f}, {40.0f, 40.0f}})
            app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), x, y, 0});
        EXPECT_EQ(app.active_tab().polygon_points.size(), 3u);
        app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), last_x, 5.0f, 0});
        EXPECT_EQ(selected_count(app) > 0, closes) << last_x;
        EXPECT_EQ(app.active_tab().polygon_points.size(), closes ? 0u : 4u);
    }
    // A second click on the only vertex drops it without a selection.
    App app = app_with_canvas(W, H);
    app.update(msg::SelectTool{Tool{ToolKind::PolygonSelect}});
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 5, 5, 0});
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 6, 6, 0});
    EXPECT_TRUE(app.active_tab().polygon_points.empty());
    EXPECT_EQ(selected_count(app), 0u);
}

// A lasso click without a drag, or a polygon closed on its only vertex,
// encloses nothing: plainly it drops the selection, as a click of the
// rectangle tool does; Shift or Alt keep it.
TEST(OutlineTools, AClickWithoutAreaDropsTheSelectionUnlessItAddsOrTakesAway) {
    const auto deselects = [](const ui::Task& task) {
        const auto m = single_message(task);
        return m && m->as<msg::Deselect>() != nullptr;
    };
    const std::pair<const char*, std::function<ui::Task(App&)>> clicks[] = {
        {"lasso",
         [](App& app) {
             app.update(msg::SelectTool{Tool{ToolKind::Lasso}});
             app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 30, 20, 0});
             return app.update(msg::LassoFinish{});
         }},
        {"polygon",
         [](App& app) {
             app.update(msg::SelectTool{Tool{ToolKind::PolygonSelect}});
             app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 30, 20, 0});
             return app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 31, 20, 0});
         }},
    };
    for (const auto& [name, click] : clicks) {
        SCOPED_TRACE(name);
        App app = app_with_canvas(W, H);
        drag_rect(app, 5, 5, 9, 9);
        const std::size_t before = selected_count(app);
        for (const std::uint32_t mods : {kModShift, kModAlt}) {
            app.modifiers = mods;
            EXPECT_FALSE(deselects(click(app))) << mods;
            EXPECT_EQ(selected_count(app), before) << mods;
        }
        app.modifiers = 0;
        EXPECT_TRUE(deselects(click(app)));
        EXPECT_EQ(selected_count(app), before);  // nothing else happened
    }
}

// Each selection tool, Shift held, adds its area to the selection there was,
// and one Undo gives back exactly that selection.
TEST(SelectionTools, ShiftAddsToTheSelectionAndUndoGivesItBack) {
    const std::pair<const char*, std::function<void(App&)>> gestures[] = {
        {"rectangle", [](App& app) { drag_rect(app, 30, 20, 39, 29); }},
        {"lasso",
         [](App& app) {
             app.update(msg::SelectTool{Tool{ToolKind::Lasso}});
             press(app, 30, 20, kModShift);
             for (auto [x, y] : {std::pair{40.0f, 20.0f}, {40.0f, 30.0f}}) app.update(msg::LassoPoint{x, y});
             app.update(msg::LassoFinish{});
         }},
        {"region",
         [](App& app) {
             app.update(msg::SelectTool{Tool{ToolKind::VisionSelect}});
             press(app, 30, 20, kModShift);
             app.update(msg::GradientDrag{39, 29});
             app.update(msg::CanvasReleased{});
         }},
    };
    for (const auto& [name, gesture] : gestures) {
        SCOPED_TRACE(name);
        App app = app_with_canvas(W, H);
        drag_rect(app, 2, 2, 5, 5);
        const auto before = *app.active_tab().engine.document.selection_mask;
        app.modifiers = kModShift;
        gesture(app);
        app.modifiers = 0;
        const auto& mask = *app.active_tab().engine.document.selection_mask;
        EXPECT_EQ(mask[3 * W + 3], 255);    // the selection there was
        EXPECT_EQ(mask[22 * W + 38], 255);  // and the added area
        app.update(msg::Undo{});
        ASSERT_TRUE(app.active_tab().engine.document.selection_mask);
        EXPECT_EQ(*app.active_tab().engine.document.selection_mask, before);
    }
}

TEST(Gradient, TheFillIsOneUndoableEntry) {
    App app = app_with_canvas(W, H);
    const std::size_t entries = history_size(app);
    app.update(msg::GradientDragEnd{});  // no drag: nothing at all
    EXPECT_EQ(history_size(app), entries);
    EXPECT_FALSE(app.active_tab().unsaved());

    const Pixels before = layer_pixels(app);
    app.update(msg::GradientDragStart{0, 0});
    EXPECT_TRUE(app.tool_state.stroke_active);
    app.update(msg::GradientDrag{63, 0});
    app.update(msg::GradientDragEnd{});
    EXPECT_NE(layer_pixels(app), before);
    EXPECT_EQ(last_entry(app), "Gradient");
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app), before);
}

// While the layer mask is edited, the gradient and the bucket fill work on the
// mask, read as grey, and leave the layer's colours alone: a black-to-white
// gradient on the mask is the usual way to fade a layer out.
TEST(MaskEditing, GradientAndFillPaintTheMaskAsOneEntryEach) {
    App app = app_with_canvas(W, H);
    auto& engine = app.active_tab().engine;
    engine.add_layer_mask(engine.document.layers[0].id);
    engine.set_editing_mask(true);
    const auto mask = [&] { return *engine.document.layers[0].mask; };
    const Pixels colours = layer_pixels(app);
    const mesk::PixelBytes white = mask();
    app.active_tab().mark_saved();
    const std::size_t entries = history_size(app);
    app.primary_color = 0xFF000000u;    // black
    app.secondary_color = 0xFFFFFFFFu;  // white

    app.update(msg::SelectTool{Tool{ToolKind::Gradient}});
    const auto start = single_message(press(app, 0, 0));
    EXPECT_FALSE(app.tool_notice);
    ASSERT_TRUE(start && start->as<msg::GradientDragStart>());
    app.update(msg::GradientDragStart{0, 0});
    app.update(msg::GradientDrag{63, 0});
    app.update(msg::GradientDragEnd{});
    const mesk::PixelBytes faded = mask();
    EXPECT_LE(faded[0], 5);
    EXPECT_GE(faded[63], 250);
    EXPECT_LT(faded[20], faded[40]);
    EXPECT_EQ(faded[20], faded[30 * W + 20]);  // the same along each column
    EXPECT_EQ(layer_pixels(app), colours);
    EXPECT_EQ(entries_since(app, entries), std::vector<std::string>{"Gradient"});
    EXPECT_TRUE(app.active_tab().unsaved());

    // With the greatest tolerance the fill reaches the whole mask.
    app.settings.tool_settings.flood_fill_tolerance = 255;
    app.primary_color = 0xFF808080u;
    app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
    press(app, 5, 5);
    EXPECT_FALSE(app.tool_notice);
    EXPECT_EQ(mask(), mesk::PixelBytes(std::size_t(W) * H, 128));
    EXPECT_EQ(layer_pixels(app), colours);
    EXPECT_EQ(entries_since(app, entries), (std::vector<std::string>{"Gradient", "Flood Fill"}));

    app.update(msg::Undo{});
    EXPECT_EQ(mask(), faded);
    app.update(msg::Undo{});
    EXPECT_EQ(mask(), white);
    EXPECT_FALSE(app.active_tab().unsaved());
}

// A fill that changes no pixel (the seed already has the colour, on the layer
// or on its mask) and a gradient click without a drag leave the document as
// it was: no history entry and no unsaved mark.
TEST(FillTools, AStepThatChangesNothingIsNoStep) {
    const std::pair<const char*, std::function<void(App&)>> gestures[] = {
        {"fill on the layer",
         [](App& app) {
             app.primary_color = 0xFF640000u | (20u << 8) | 10u;  // the colour at (10, 20)
             app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
             press(app, 10, 20);
         }},
        {"fill on the mask",
         [](App& app) {
             auto& engine = app.active_tab().engine;
             engine.add_layer_mask(engine.document.layers[0].id);
             engine.set_editing_mask(true);
             app.active_tab().mark_saved();
             app.primary_color = 0xFFFFFFFFu;  // the new mask is white already
             app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
             press(app, 10, 20);
         }},
        {"gradient click",
         [](App& app) {
             app.update(msg::GradientDragStart{10, 20});
             app.update(msg::GradientDragEnd{});
         }},
    };
    for (const auto& [name, gesture] : gestures) {
        SCOPED_TRACE(name);
        App app = app_with_canvas(W, H);
        app.settings.tool_settings.flood_fill_tolerance = 0;
        app.active_tab().mark_saved();
        const std::size_t entries = history_size(app);
        gesture(app);
        EXPECT_EQ(history_size(app), entries);
        EXPECT_FALSE(app.active_tab().unsaved());
    }
}

// The bucket fill and the gradient keep to the selection there is now, and a
// feathered edge takes the paint by its strength: half selected is half
// painted, on an opaque layer and on a clear one, where the colour stays whole
// and only its alpha falls.
TEST(FillTools, TheSelectionBoundsThePaintAndItsFeatheredEdgeFadesIt) {
    const std::pair<const char*, std::function<void(App&)>> tools[] = {
        {"bucket fill",
         [](App& app) {
             app.settings.tool_settings.flood_fill_tolerance = 255;
             app.update(msg::SelectTool{Tool{ToolKind::FloodFill}});
             press(app, 5, 5);
         }},
        {"gradient",
         [](App& app) {
             app.secondary_color = app.primary_color;
             app.update(msg::GradientDragStart{0, 0});
             app.update(msg::GradientDrag{63, 0});
             app.update(msg::GradientDragEnd{});
         }},
    };
    // Columns 0..19 selected, 20..29 half selected, the rest not at all.
    std::vector<std::uint8_t> mask(std::size_t(W) * H);
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) mask[std::size_t(y) * W + x] = x < 20 ? 255 : x < 30 ? 128 : 0;
    using Rgba = std::array<std::uint8_t, 4>;
    for (const bool clear : {false, true})
        for (const auto& [name, paint] : tools) {
            SCOPED_TRACE(std::string(name) + (clear ? " on a clear layer" : " on an opaque layer"));
            App app = app_with_canvas(W, H);
            if (clear) app.active_tab().engine.set_active_layer_pixels(Pixels(std::size_t(W) * H * 4, 0));
            app.active_tab().engine.set_selection_mask(mask);
            const Pixels before = layer_pixels(app);
            app.primary_color = 0xFF0000FFu;  // opaque red
            paint(app);
            const Pixels& after = layer_pixels(app);
            EXPECT_EQ(pixel(after, W, 5, 7), (Rgba{255, 0, 0, 255}));
            EXPECT_EQ(pixel(after, W, 35, 7), pixel(before, W, 35, 7));
            const Rgba half = pixel(after, W, 25, 7);
            if (clear) {
                EXPECT_EQ(half, (Rgba{255, 0, 0, 128}));
            } else {
                // (25, 7, 100) halfway to red.
                EXPECT_NEAR(half[0], 140, 1);
                EXPECT_NEAR(half[1], 3, 1);
                EXPECT_NEAR(half[2], 50, 1);
                EXPECT_EQ(half[3], 255);
            }
            app.update(msg::Undo{});
            EXPECT_EQ(layer_pixels(app), before);
        }
}

TEST(Crop, ARectangleOfMoreThanOnePixelEachWayCropsAtWholePixels) {
    App app = app_with_canvas(W, H);
    app.update(msg::CropDragStart{10.7f, 20.2f});
    app.update(msg::CropDrag{11.7f, 70.2f});  // 1 x 27.8 after clamping
    app.update(msg::CropDragEnd{});
    app.update(msg::ApplyCrop{});
    EXPECT_EQ(app.active_tab().engine.document.width, W);
    EXPECT_TRUE(app.active_tab().crop.rect);

    app.update(msg::CropDragStart{-50.0f, 30.0f});
    EXPECT_EQ(app.active_tab().crop.rect->x, 0.0f);
    app.update(msg::CancelCrop{});
    EXPECT_FALSE(app.active_tab().crop.rect);

    app.update(msg::CropDragStart{10.7f, 20.2f});
    app.update(msg::CropDrag{12.7f, 22.2f});
    app.update(msg::CropDragEnd{});
    EXPECT_TRUE(rendered_now(app, [&] { return app.update(msg::ApplyCrop{}); }));
    const auto& doc = app.active_tab().engine.document;
    ASSERT_EQ(doc.width, 2u);
    ASSERT_EQ(doc.height, 2u);
    EXPECT_EQ(pixel(doc.layers[0].pixels, 2, 0, 0), (std::array<std::uint8_t, 4>{10, 20, 100, 255}));
    EXPECT_TRUE(app.active_tab().unsaved());
    EXPECT_EQ(app.active_tab().composite().size(), 2u * 2u * 4u);
    EXPECT_FALSE(app.active_tab().crop.rect);
}

// A crop box that holds the whole canvas (dragged past its edges) crops
// nothing: no entry, and a saved document stays unmarked; a box inside it
// is one entry that undo takes back to unmarked.
TEST(Crop, ABoxOverTheWholeCanvasIsNoStepAndLeavesTheMark) {
    App app = app_with_canvas(W, H);
    app.active_tab().mark_saved();
    app.update(msg::CropDragStart{0.0f, 0.0f});
    app.update(msg::CropDrag{float(W + 20), float(H + 20)});
    app.update(msg::CropDragEnd{});
    app.update(msg::ApplyCrop{});
    EXPECT_EQ(app.active_tab().engine.document.width, W);
    EXPECT_TRUE(app.active_tab().engine.document.history.empty());
    EXPECT_FALSE(app.active_tab().unsaved());
    EXPECT_FALSE(app.active_tab().crop.rect);

    app.update(msg::CropDragStart{2.0f, 2.0f});
    app.update(msg::CropDrag{float(W + 20), float(H + 20)});
    app.update(msg::CropDragEnd{});
    app.update(msg::ApplyCrop{});
    EXPECT_EQ(app.active_tab().engine.document.width, W - 2);
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    EXPECT_EQ(app.active_tab().engine.document.width, W);
    EXPECT_FALSE(app.active_tab().unsaved());
}

}  // namespace
