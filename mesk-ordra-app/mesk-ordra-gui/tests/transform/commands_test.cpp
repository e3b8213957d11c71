// The floating transform driven through App::update: the Move press, handle
// drags with their preview staging, Apply and Cancel; the clipboard commands
// that open a transform; and the Canvas panel drawing a floating box.
#include "dispatch_fixture.hpp"
#include "layers_without_pixels.hpp"
#include "menus/menu_action.hpp"
#include "messages/menus.hpp"
#include "messages/viewer.hpp"
#include "panels/layer_styles/effect_kinds.hpp"

#include "panels/canvas/view.hpp"
#include "panels/canvas/input.hpp"
#include "transform/preview.hpp"
#include "rendered_now.hpp"

#include <mesk/ui/clipboard.hpp>
#include <mesk/ui/elements.hpp>
#include <mesk/ui/offscreen.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

constexpr std::uint32_t W = 64, H = 48;
constexpr float kPi = std::numbers::pi_v<float>;

// Selects 10..19 x 10..19 and lifts it with the Move tool at (12, 12).
App lifted() {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectRectStart{10, 10});
    app.update(msg::SelectRectDrag{19, 19});
    app.update(msg::SelectRectEnd{});
    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    press(app, 12, 12);
    return app;
}

TEST(MovePress, LiftsTheSelectionLeavingAHoleAndTheOutline) {
    App app = lifted();
    DocumentTab& tab = app.active_tab();
    ASSERT_TRUE(tab.transform);
    EXPECT_EQ(tab.transform->source_width, 10u);
    EXPECT_EQ(tab.transform->x, 10.0f);
    EXPECT_EQ(tab.transform_handle, BoxHandle::Move);
    EXPECT_EQ(pixel(layer_pixels(app), W, 12, 12)[3], 0);   // the hole
    EXPECT_EQ(pixel(layer_pixels(app), W, 9, 12)[3], 255);  // outside it
    EXPECT_FALSE(tab.engine.document.selection_mask);        // no engine selection
    EXPECT_TRUE(tab.selection_bounds);                       // the outline stays
    // The box floats in the composite: the lifted pixel shows at its place.
    EXPECT_EQ(pixel(tab.composite(), W, 12, 12), (std::array<std::uint8_t, 4>{12, 12, 100, 255}));
    EXPECT_EQ(pixel(*tab.composite_before_transform, W, 12, 12)[3], 0);
    EXPECT_EQ(history_size(app), 0u);
}

TEST(SelectionLift, AFeatheredEdgeLiftsItsShareAndLeavesTheRest) {
    const std::pair<const char*, std::function<void(App&)>> lifts[] = {
        {"Move tool", [](App& app) {
             app.update(msg::SelectTool{Tool{ToolKind::Move}});
             press(app, 12, 12);
         }},
        {"Free Transform", [](App& app) { app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::FreeTransform)}); }},
    };
    for (const auto& [name, lift_it] : lifts) {
        SCOPED_TRACE(name);
        App app = app_with_canvas(W, H);
        std::vector<std::uint8_t> mask(std::size_t(W) * H, 0);
        mask[12 * W + 12] = 255, mask[12 * W + 13] = 128;
        app.active_tab().engine.set_selection_mask(mask);
        lift_it(app);
        const DocumentTab& tab = app.active_tab();
        ASSERT_TRUE(tab.transform);
        ASSERT_EQ(tab.transform->source_width, 2u);
        EXPECT_EQ(pixel(tab.transform->pixels, 2, 1, 0), (std::array<std::uint8_t, 4>{13, 12, 100, 128}));
        EXPECT_EQ(pixel(layer_pixels(app), W, 13, 12), (std::array<std::uint8_t, 4>{13, 12, 100, 127}));
        EXPECT_EQ(pixel(layer_pixels(app), W, 12, 12), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    }
}

TEST(MovePress, WithoutASelectionMovesTheWholeLayer) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    press(app, 12, 12);
    ASSERT_TRUE(app.active_tab().transform);
    EXPECT_FALSE(app.active_tab().selection_bounds);  // no outline: nothing was selected
    drag(app, 22, 15);
    app.update(msg::CanvasReleased{});
    app.update(msg::TransformApply{});
    EXPECT_EQ(history_size(app), 1u);
    EXPECT_EQ(pixel(layer_pixels(app), W, 10, 3), (std::array<std::uint8_t, 4>{0, 0, 100, 255}));
    EXPECT_EQ(pixel(layer_pixels(app), W, 30, 20), (std::array<std::uint8_t, 4>{20, 17, 100, 255}));
    EXPECT_EQ(pixel(layer_pixels(app), W, 5, 20)[3], 0);  // uncovered on the left
    EXPECT_FALSE(app.active_tab().engine.document.selection_mask);

    // Cancel puts the layer back and leaves no selection behind.
    const Pixels moved = layer_pixels(app);
    press(app, 12, 12);
    drag(app, 2, 2);
    app.update(msg::CanvasReleased{});
    app.update(msg::TransformCancel{});
    EXPECT_EQ(layer_pixels(app), moved);
    EXPECT_FALSE(app.active_tab().transform);
    EXPECT_FALSE(app.active_tab().engine.document.selection_mask);
    EXPECT_FALSE(app.active_tab().selection_bounds);
}

TEST(MovePress, LiftsNothingOutsideTheSelectionOrFromALockedLayer) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    app.update(msg::SelectRectStart{10, 10});
    app.update(msg::SelectRectDrag{19, 19});
    app.update(msg::SelectRectEnd{});
    press(app, 30, 30);  // outside it
    EXPECT_FALSE(app.active_tab().transform);
    app.active_tab().engine.document.layers[0].locked = true;
    const Pixels before = layer_pixels(app);
    press(app, 12, 12);
    EXPECT_FALSE(app.active_tab().transform);
    EXPECT_EQ(layer_pixels(app), before);
}

TEST(TransformDrag, MovesTheBoxAndStagesOnlyTheUnionOfOldAndNewPlace) {
    App app = lifted();
    DocumentTab& tab = app.active_tab();
    tab.dirty_region.reset();
    EXPECT_TRUE(rendered_now(app, [&] { return drag(app, 22, 32); }));  // by (10, 20)
    EXPECT_EQ(tab.transform->x, 20.0f);
    EXPECT_EQ(tab.transform->y, 30.0f);
    ASSERT_TRUE(tab.dirty_region);
    EXPECT_EQ(*tab.dirty_region, (DirtyRect{10, 10, 30, 40}));
    // The old place shows the hole again, the new one the lifted pixels.
    EXPECT_EQ(pixel(tab.composite(), W, 12, 12)[3], 0);
    EXPECT_EQ(pixel(tab.composite(), W, 22, 32), (std::array<std::uint8_t, 4>{12, 12, 100, 255}));
    app.update(msg::CanvasReleased{});
    EXPECT_FALSE(tab.transform_drag_point);
    EXPECT_TRUE(tab.transform);
}

// At 300 % each screen pixel of the pointer is a third of a canvas pixel:
// the box steps by whole pixels, keeping the pointer's fraction for the next
// move, so the outline stays on the pixels and Apply copies them unblurred.
TEST(TransformDrag, AMoveByFractionsStepsByWholePixels) {
    App app = lifted();
    DocumentTab& tab = app.active_tab();
    const struct {
        float x, y;    // pointer
        float bx, by;  // box corner
    } steps[] = {{12.34f, 12.0f, 10, 10}, {12.67f, 11.67f, 11, 10}, {13.0f, 11.34f, 11, 9}, {14.67f, 13.67f, 13, 12}};
    for (const auto& s : steps) {
        drag(app, s.x, s.y);
        EXPECT_EQ(tab.transform->x, s.bx) << s.x;
        EXPECT_EQ(tab.transform->y, s.by) << s.y;
    }
    app.update(msg::CanvasReleased{});
    app.update(msg::TransformApply{});
    // The lifted 10 x 10 square, 3 right and 2 down, each pixel exact.
    for (std::uint32_t y = 10; y < 20; ++y)
        for (std::uint32_t x = 10; x < 20; ++x)
            ASSERT_EQ(pixel(layer_pixels(app), W, x + 3, y + 2),
                      (std::array<std::uint8_t, 4>{std::uint8_t(x), std::uint8_t(y), 100, 255}))
                << x << "," << y;
}

TEST(TransformPreview, APendingRegionGrowsByTheStagedOne) {
    App app = app_with_canvas(W, H);
    DocumentTab& tab = app.active_tab();
    tab.composite_before_transform = tab.composite();
    tab.dirty_region = DirtyRect{0, 0, 10, 10};
    stage_transform_preview(tab, DirtyRect{20, 20, 30, 30});
    EXPECT_EQ(*tab.dirty_region, (DirtyRect{0, 0, 30, 30}));
    // A previous rectangle without height restores nothing yet is staged.
    tab.dirty_region.reset();
    stage_transform_preview(tab, DirtyRect{5, 7, 9, 7});
    EXPECT_EQ(*tab.dirty_region, (DirtyRect{5, 7, 9, 7}));
}

TEST(TransformPreview, TheMovingBoxLooksAsApplyWillDrawItsLayer) {
    // A red block on its own layer over the opaque background; the Move tool
    // takes the whole layer and drags it by (12, 8) in two steps, then its
    // corner handle scales it. At each step the picture while moving is the
    // one Apply gives: the layer's styles, opacity and blend mode included.
    namespace st = mesk::protocol::style;
    using mesk::blend::BlendMode;
    const struct {
        const char* name;
        float opacity;
        BlendMode mode;
        bool shadow;
    } cases[] = {
        {"opaque with a shadow", 1.0f, BlendMode::Normal, true},
        {"half multiply with a shadow", 0.5f, BlendMode::Multiply, true},
        {"half screen", 0.5f, BlendMode::Screen, false},
    };
    // The picture while moving after the first `steps` steps, and after Apply.
    const auto run = [&](const auto& c, int steps) {
        App app = app_with_canvas(W, H);
        auto& engine = app.active_tab().engine;
        Pixels block(std::size_t(W) * H * 4, 0);
        for (std::uint32_t y = 10; y < 20; ++y)
            for (std::uint32_t x = 10; x < 20; ++x) {
                const std::uint8_t red[4] = {200, 40, 40, 255};
                std::copy_n(red, 4, &block[(std::size_t(y) * W + x) * 4]);
            }
        const std::uint64_t id = engine.add_layer_with_pixels("block", block, W, H);
        engine.set_active_layer(id);
        engine.set_layer_opacity(id, c.opacity);
        engine.set_layer_blend_mode(id, c.mode);
        if (c.shadow)
            engine.set_layer_style(id,
                                   st::DropShadow{true, 1.0f, 120.0f, 6.0f, 0.0f, 0.0f, {0, 0, 0, 255}, "Multiply"});
        app.active_tab().render_composite_region();
        app.update(msg::SelectTool{Tool{ToolKind::Move}});
        press(app, 12, 12);
        drag(app, 18, 16);
        app.update(msg::CanvasReleased{});
        if (steps > 1) {  // a second drag of the floating box
            app.update(msg::TransformDragStart{18, 16});
            app.update(msg::TransformDrag{24, 20});
            app.update(msg::CanvasReleased{});
        }
        if (steps > 2 && app.active_tab().transform) {
            // Scaled as a handle drag does: the old place is put back.
            DocumentTab& tab = app.active_tab();
            const auto previous = transform_preview_reach(tab);
            tab.transform->width *= 0.75f;
            tab.transform->height *= 0.5f;
            stage_transform_preview(tab, previous);
        }
        EXPECT_TRUE(app.active_tab().transform);
        std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> pictures;
        pictures.first = app.active_tab().composite();
        app.update(msg::TransformApply{});
        pictures.second = app.active_tab().composite();
        return pictures;
    };
    for (const auto& c : cases)
        for (const int steps : {1, 2, 3}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", steps " << steps);
            const auto [moving, applied] = run(c, steps);
            ASSERT_EQ(moving.size(), applied.size());
            int worst = 0;
            for (std::size_t i = 0; i < moving.size(); ++i)
                worst = std::max(worst, std::abs(int(moving[i]) - int(applied[i])));
            EXPECT_LE(worst, 2);
            if (steps != 2) continue;
            // Moved by (12, 8): the block blends with the background below
            // it, and a shadow falls right of and below it (at 120 degrees,
            // about (3, 5) away).
            if (c.mode != BlendMode::Normal)
                EXPECT_NE(pixel(moving, W, 25, 21), (std::array<std::uint8_t, 4>{200, 40, 40, 255}));
            EXPECT_EQ(pixel(moving, W, 5, 5), (std::array<std::uint8_t, 4>{5, 5, 100, 255}));
            if (c.shadow) EXPECT_LT(pixel(moving, W, 33, 30)[0], c.opacity < 1.0f ? 20 : 10);
        }
}

TEST(TransformDrag, RotatingBackGivesTheStartAngleAndKeepsThePlacement) {
    App app = lifted();
    app.update(msg::CanvasReleased{});
    DocumentTab& tab = app.active_tab();
    const TransformBox start = *tab.transform;
    // The rotate knob sits 20 screen pixels above the top edge's middle.
    press(app, 15.0f, 10.0f - 20.0f);
    ASSERT_EQ(tab.transform_handle, BoxHandle::Rotate);
    drag(app, 40.0f, 15.0f);
    EXPECT_NE(tab.transform->angle, start.angle);
    drag(app, 15.0f, -10.0f);
    EXPECT_EQ(tab.transform->angle, start.angle);
    EXPECT_EQ(tab.transform->x, start.x);
    EXPECT_EQ(tab.transform->width, start.width);
}

// Shift keeps the source's proportions by growing the shorter side; the
// corner or side opposite the dragged handle stays where it was, as without
// Shift, also when the box is turned.
TEST(TransformDrag, ShiftKeepsTheSideOppositeTheHandleInPlace) {
    const struct {
        const char* name;
        float press_x, press_y, to_x, to_y;
        float x, y, w, h;  // the box after the drag (10 x 10 at (10, 10) before)
    } cases[] = {
        {"top left", 10, 10, 0, 8, 0, 0, 20, 20},      {"top right", 20, 10, 30, 8, 10, 0, 20, 20},
        {"left", 10, 15, 0, 15, 0, 5, 20, 20},         {"top", 15, 10, 15, 0, 5, 0, 20, 20},
        {"bottom", 15, 20, 15, 30, 5, 10, 20, 20},     {"bottom right", 20, 20, 30, 22, 10, 10, 20, 20},
        {"bottom left", 10, 20, 0, 22, 0, 10, 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = lifted();
        app.update(msg::CanvasReleased{});
        DocumentTab& tab = app.active_tab();
        press(app, c.press_x, c.press_y);
        ASSERT_NE(tab.transform_handle, BoxHandle::Move);
        app.modifiers = kModShift;
        drag(app, c.to_x, c.to_y);
        app.update(msg::CanvasReleased{});
        EXPECT_FLOAT_EQ(tab.transform->x, c.x);
        EXPECT_FLOAT_EQ(tab.transform->y, c.y);
        EXPECT_FLOAT_EQ(tab.transform->width, c.w);
        EXPECT_FLOAT_EQ(tab.transform->height, c.h);
    }
    // A quarter-turned box: its top-left handle (now at the top right) drags
    // outwards; the corner opposite it (now bottom left, at (10, 20)) stays.
    App app = lifted();
    app.update(msg::CanvasReleased{});
    DocumentTab& tab = app.active_tab();
    tab.transform->angle = kPi / 2;
    press(app, 20, 10);
    ASSERT_EQ(tab.transform_handle, BoxHandle::TopLeft);
    app.modifiers = kModShift;
    drag(app, 22, 0);
    const TransformBox& b = *tab.transform;
    EXPECT_NEAR(b.width, b.height, 1e-3f);
    const float cx = b.x + b.width / 2, cy = b.y + b.height / 2;
    // The bottom-right corner of the box's own frame, turned a quarter.
    EXPECT_NEAR(cx - b.height / 2, 10.0f, 1e-3f);
    EXPECT_NEAR(cy + b.width / 2, 20.0f, 1e-3f);
}

// Shift turns the box in steps of 15 degrees, as it turns a shape. A quarter
// turn of a 6 x 5 block, whose centre lies between pixels, lands on whole
// pixels: every pixel of the block reaches one canvas pixel, unblended. And
// a turn keeps the shape of a box stretched before, Shift or not.
TEST(TransformDrag, ShiftTurnsInStepsAndAQuarterTurnLandsOnWholePixels) {
    const auto turned = [](float stretch) {
        App app = app_with_canvas(W, H);
        app.update(msg::SelectRectStart{10, 10});
        app.update(msg::SelectRectDrag{15, 14});
        app.update(msg::SelectRectEnd{});
        app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::FreeTransform)});
        DocumentTab& tab = app.active_tab();
        tab.transform->width *= stretch;
        const TransformBox start = *tab.transform;
        // The knob sits 20 screen pixels above the middle of the top edge; a
        // drag to the right of the centre, a little below it, is nearly a
        // quarter turn clockwise.
        const float cx = start.x + start.width / 2, cy = start.y + start.height / 2;
        press(app, cx, start.y - 20.0f / tab.zoom);
        EXPECT_EQ(tab.transform_handle, BoxHandle::Rotate);
        app.modifiers = kModShift;
        drag(app, cx + 30.0f, cy + 2.0f);
        app.update(msg::CanvasReleased{});
        app.modifiers = 0;
        EXPECT_EQ(tab.transform->angle, std::round(tab.transform->angle / (kPi / 12)) * (kPi / 12));
        EXPECT_NEAR(tab.transform->angle, kPi / 2, 1e-5f);
        EXPECT_EQ(tab.transform->width, start.width);
        EXPECT_EQ(tab.transform->height, start.height);
        return app;
    };
    App app = turned(1.0f);
    app.update(msg::TransformApply{});
    // Centred on (13, 12.5), the turned block covers columns 11..15 and rows
    // 10..15: source pixel (10 + i, 10 + j) goes to (15 - j, 10 + i).
    for (std::uint32_t i = 0; i < 6; ++i)
        for (std::uint32_t j = 0; j < 5; ++j)
            EXPECT_EQ(pixel(layer_pixels(app), W, 15 - j, 10 + i),
                      (std::array<std::uint8_t, 4>{std::uint8_t(10 + i), std::uint8_t(10 + j), 100, 255}))
                << i << "," << j;
    for (std::size_t k = 3; k < layer_pixels(app).size(); k += 4)
        ASSERT_TRUE(layer_pixels(app)[k] == 0 || layer_pixels(app)[k] == 255) << "half-covered pixel " << k / 4;
    turned(2.0f);
}

TEST(TransformApply, RecordsTheMoveOnceAndNothingForAnUnchangedLayer) {
    {
        App app = lifted();
        drag(app, 32, 12);
        app.update(msg::CanvasReleased{});
        app.update(msg::TransformApply{});
        EXPECT_EQ(history_size(app), 1u);
        EXPECT_EQ(last_entry(app), "Move Selection");
        EXPECT_EQ(pixel(layer_pixels(app), W, 32, 12), (std::array<std::uint8_t, 4>{12, 12, 100, 255}));
        EXPECT_EQ(pixel(layer_pixels(app), W, 12, 12)[3], 0);
        EXPECT_FALSE(app.active_tab().transform);
        EXPECT_FALSE(app.active_tab().selection_bounds);
        EXPECT_TRUE(app.active_tab().unsaved());
        // After Apply the composite follows the layer again.
        EXPECT_EQ(pixel(app.active_tab().composite(), W, 12, 12)[3], 0);
        app.update(msg::Undo{});
        EXPECT_EQ(pixel(layer_pixels(app), W, 12, 12)[3], 255);
    }
    {
        App app = lifted();  // put back where it came from
        const Pixels original = *app.active_tab().layer_before_transform;
        app.update(msg::CanvasReleased{});
        app.update(msg::TransformApply{});
        EXPECT_EQ(history_size(app), 0u);
        EXPECT_EQ(layer_pixels(app), original);
        EXPECT_FALSE(app.active_tab().engine.document.selection_mask);
    }
}

TEST(TransformApply, WritesIntoTheLayerTheBoxWasLiftedFrom) {
    App app = lifted();
    auto& engine = app.active_tab().engine;
    const std::uint64_t other = engine.add_layer("Other");
    engine.set_active_layer(other);
    const Pixels other_before = engine.layer_pixels(other).value();
    app.update(msg::TransformApply{});
    EXPECT_EQ(engine.layer_pixels(other).value(), other_before);
    EXPECT_EQ(pixel(layer_pixels(app, 0), W, 12, 12)[3], 255);
}

TEST(TransformCancel, RestoresTheLayerAndTheSelection) {
    App app = lifted();
    const Pixels original = *app.active_tab().layer_before_transform;
    drag(app, 40, 30);
    app.update(msg::TransformCancel{});
    DocumentTab& tab = app.active_tab();
    EXPECT_FALSE(tab.transform);
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_EQ(selected_count(app), 100u);
    EXPECT_TRUE(tab.selection_bounds);
    EXPECT_EQ(history_size(app), 0u);
    EXPECT_EQ(pixel(tab.composite(), W, 12, 12)[3], 255);
    EXPECT_EQ(pixel(tab.composite(), W, 45, 35), pixel(original, W, 45, 35));
}

TEST(TransformCancel, UndoWhileABoxFloatsCancelsItAndUndoesNothingElse) {
    App app = app_with_canvas(W, H);
    const Pixels shown = layer_pixels(app);
    app.update(msg::ClearSelectedPixels{});  // an entry an undo could reach
    app.active_tab().engine.set_active_layer_pixels(shown);
    app.active_tab().render_composite_region();
    app.update(msg::SelectRectStart{10, 10});
    app.update(msg::SelectRectDrag{19, 19});
    app.update(msg::SelectRectEnd{});
    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    press(app, 12, 12);
    drag(app, 30, 30);
    const auto cursor = app.active_tab().engine.document.history.cursor();
    app.update(msg::Undo{});
    EXPECT_FALSE(app.active_tab().transform);
    EXPECT_EQ(layer_pixels(app), shown);
    EXPECT_EQ(app.active_tab().engine.document.history.cursor(), cursor);
    EXPECT_EQ(selected_count(app), 100u);
}

// A box put down deselects as part of its step: undo gives back the pixels
// and the selection the step began with, redo the moved pixels and none.
TEST(TransformApply, UndoGivesBackTheSelectionTheStepBeganWith) {
    const std::pair<const char*, std::function<void(App&)>> roads[] = {
        {"Move tool",
         [](App& app) {
             app.update(msg::SelectTool{Tool{ToolKind::Move}});
             press(app, 12, 12);
             drag(app, 32, 14);
             app.update(msg::CanvasReleased{});
         }},
        {"Free Transform",
         [](App& app) {
             app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::FreeTransform)});
             press(app, 14, 14);
             drag(app, 34, 16);
             app.update(msg::CanvasReleased{});
         }},
    };
    for (const auto& [name, move] : roads) {
        SCOPED_TRACE(name);
        App app = app_with_canvas(W, H);
        app.update(msg::SelectRectStart{10, 10});
        app.update(msg::SelectRectDrag{19, 19});
        app.update(msg::SelectRectEnd{});
        const auto& doc = app.active_tab().engine.document;
        ASSERT_TRUE(doc.selection_mask);
        const auto selection = *doc.selection_mask;
        const Pixels original = layer_pixels(app);
        move(app);
        app.update(msg::EnterPressed{});
        ASSERT_FALSE(app.active_tab().transform);
        const Pixels moved = layer_pixels(app);
        ASSERT_NE(moved, original);
        EXPECT_FALSE(doc.selection_mask);
        for (int round = 0; round < 2; ++round) {
            app.update(msg::Undo{});
            EXPECT_EQ(layer_pixels(app), original);
            ASSERT_TRUE(doc.selection_mask);
            EXPECT_TRUE(*doc.selection_mask == selection);
            EXPECT_EQ(selected_count(app), 100u);
            app.update(msg::Redo{});
            EXPECT_EQ(layer_pixels(app), moved);
            EXPECT_FALSE(doc.selection_mask);
        }
    }
}

// --- a layer's mask goes with the whole layer ----------------------------------------

// The mask value that applies at canvas pixel (x, y), as the compositor reads it.
int mask_at(const mesk::protocol::Layer& l, std::int64_t x, std::int64_t y) {
    if (!l.mask || !l.mask_bounds) return 255;
    const auto& b = *l.mask_bounds;
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return l.mask_default_color;
    const std::size_t i = std::size_t(y - b.top) * std::size_t(b.right - b.left) + std::size_t(x - b.left);
    return i < l.mask->size() ? (*l.mask)[i] : l.mask_default_color;
}

// Moving or transforming the whole layer takes its mask along in the same
// step: undo gives back the pixels and the mask exactly, redo both again,
// and the unsaved mark follows. Moving a selection moves only its pixels.
TEST(TransformApply, AWholeLayerTakesItsMaskAlongInOneStep) {
    struct Road {
        std::string name;
        std::function<void(App&)> act;
        int dx, dy;    // how far the mask goes (a whole-pixel move)
        bool carries;  // whether the mask goes at all
    };
    const auto free_transform = [](App& app) {
        app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::FreeTransform)});
    };
    const Road roads[] = {
        {"Move tool",
         [](App& app) {
             app.update(msg::SelectTool{Tool{ToolKind::Move}});
             press(app, 12, 12);
             drag(app, 22, 17);
             app.update(msg::CanvasReleased{});
         },
         10, 5, true},
        {"Move tool to the upper left",
         [](App& app) {
             app.update(msg::SelectTool{Tool{ToolKind::Move}});
             press(app, 30, 30);
             drag(app, 23, 21);
             app.update(msg::CanvasReleased{});
         },
         -7, -9, true},
        {"Free Transform moved by its inside",
         [&](App& app) {
             free_transform(app);
             press(app, 30, 20);
             drag(app, 34, 26);
             app.update(msg::CanvasReleased{});
         },
         4, 6, true},
        {"Move tool on a selection",
         [](App& app) {
             select_square(app);
             app.update(msg::SelectTool{Tool{ToolKind::Move}});
             press(app, 12, 12);
             drag(app, 22, 17);
             app.update(msg::CanvasReleased{});
         },
         0, 0, false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        App app = app_with_canvas(W, H);
        DocumentTab& tab = app.active_tab();
        auto& engine = tab.engine;
        const std::uint64_t id = engine.document.layers[0].id;
        // A mask over part of the canvas, hiding the rest of the layer.
        Pixels bytes(std::size_t(26) * 14, 0);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(1 + (i * 37) % 250);
        engine.set_layer_mask(id, bytes, mesk::protocol::MaskBounds{8, 6, 22, 32});
        tab.render_composite_region();
        tab.mark_saved();
        const auto& layer = engine.document.layers[0];
        const Pixels pixels_before = layer.pixels;
        const mesk::document::MaskState mask_before = mesk::document::MaskState::of(layer);
        const mesk::protocol::Layer layer_before = layer;

        road.act(app);
        // While the box floats, the picture shows the layer through the mask
        // that Apply will give it: the mask value at (9, 11) went along.
        const auto shown = [&] {
            if (!road.carries) return -1;
            return int(pixel(tab.composite(), W, 9 + road.dx, 11 + road.dy)[3]);
        };
        if (road.carries) EXPECT_NEAR(shown(), mask_at(layer_before, 9, 11), 1) << "while the box floats";
        app.update(msg::TransformApply{});
        ASSERT_EQ(history_size(app), 1u);
        if (road.carries) EXPECT_NEAR(shown(), mask_at(layer_before, 9, 11), 1) << "once it is put down";
        EXPECT_NE(layer.pixels, pixels_before);
        EXPECT_TRUE(tab.unsaved());
        for (std::int64_t y = 0; y < H; ++y)
            for (std::int64_t x = 0; x < W; ++x) {
                if (!road.carries) {
                    ASSERT_EQ(mask_at(layer, x, y), mask_at(layer_before, x, y)) << x << ", " << y;
                    continue;
                }
                const std::int64_t sx = x - road.dx, sy = y - road.dy;
                // Where the mask came from off the canvas, the default applies.
                const int expected = sx < 0 || sy < 0 || sx >= W || sy >= H ? layer_before.mask_default_color
                                                                            : mask_at(layer_before, sx, sy);
                ASSERT_EQ(mask_at(layer, x, y), expected) << x << ", " << y;
            }
        const Pixels pixels_after = layer.pixels;
        const mesk::document::MaskState mask_after = mesk::document::MaskState::of(layer);

        app.update(msg::Undo{});
        EXPECT_EQ(layer.pixels, pixels_before);
        EXPECT_EQ(mesk::document::MaskState::of(layer), mask_before);
        EXPECT_FALSE(tab.unsaved());
        app.update(msg::Redo{});
        EXPECT_EQ(layer.pixels, pixels_after);
        EXPECT_EQ(mesk::document::MaskState::of(layer), mask_after);
        EXPECT_TRUE(tab.unsaved());
    }
}

// A layer with styles shows through its mask while its box floats as it
// will once put down: the mask that goes along hides the shadow too. (The
// floating shadow showed where the mask hides the layer.)
TEST(TransformPreview, AStyledLayerShowsThroughItsMaskAsApplyWill) {
    App app = app_with_canvas(W, H);
    DocumentTab& tab = app.active_tab();
    auto& engine = tab.engine;
    const std::uint64_t id = engine.document.layers[0].id;
    // An opaque square with a drop shadow, over nothing.
    Pixels pixels(std::size_t(W) * H * 4, 0);
    for (std::uint32_t y = 14; y < 30; ++y)
        for (std::uint32_t x = 20; x < 36; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * W + x) * 4];
            p[0] = 200, p[3] = 255;
        }
    engine.set_active_layer_pixels(pixels);
    auto shadow = std::get<mesk::protocol::style::DropShadow>(layer_styles::default_entry(0));
    shadow.distance = 6.0f;
    shadow.size = 2.0f;
    engine.set_layer_style(id, shadow);
    // The mask shows the left part of the canvas and hides the right.
    Pixels bytes(std::size_t(W) * H, 0);
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < 30; ++x) bytes[std::size_t(y) * W + x] = 255;
    engine.set_layer_mask(id, bytes, mesk::protocol::MaskBounds{0, 0, std::int32_t(H), std::int32_t(W)});
    tab.render_composite_region();

    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    press(app, 25, 20);
    drag(app, 29, 23);
    app.update(msg::CanvasReleased{});
    ASSERT_TRUE(tab.transform);
    const std::vector<std::uint8_t> floating = tab.composite();
    app.update(msg::TransformApply{});
    ASSERT_FALSE(tab.transform);
    const std::vector<std::uint8_t> applied = tab.composite();
    ASSERT_EQ(floating.size(), applied.size());
    int worst = 0;
    for (std::size_t i = 0; i < applied.size(); ++i)
        worst = std::max(worst, std::abs(int(floating[i]) - int(applied[i])));
    EXPECT_LE(worst, 2);
    // The mask went along by (4, 3): the square shows left of column 34 and
    // neither it nor its shadow right of it.
    EXPECT_EQ(pixel(applied, W, 30, 20)[3], 255);
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 34; x < W; ++x) ASSERT_EQ(pixel(applied, W, x, y)[3], 0) << x << ", " << y;
}

// Free Transform that scales or turns the layer scales or turns its whole
// mask the same way, about the box that hugs the layer's content.
TEST(TransformApply, FreeTransformScalesAndTurnsTheMaskWithTheLayer) {
    struct Case {
        std::string name;
        std::function<void(TransformBox&)> place;
        // A canvas point and the one whose mask value lands there (-1: none
        // does, the default applies).
        std::vector<std::array<int, 4>> lands;
    };
    const Case cases[] = {
        {"twice as wide from the left edge",
         [](TransformBox& b) { b.width *= 2; },
         {{4, 10, 6, 10}, {30, 10, 19, 10}, {50, 30, 29, 30}, {61, 5, 34, 5}}},
        {"half turn",
         [](TransformBox& b) { b.angle = 3.14159265f; },
         {{4, 10, 43, 37}, {30, 10, 17, 37}, {40, 30, 7, 17}, {50, 20, -1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = app_with_canvas(W, H);
        DocumentTab& tab = app.active_tab();
        auto& engine = tab.engine;
        const std::uint64_t id = engine.document.layers[0].id;
        // The layer holds columns 8..39; the box hugs them.
        Pixels pixels = layer_pixels(app);
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x)
                if (x < 8 || x >= 40) pixels[(y * W + x) * 4 + 3] = 0;
        engine.set_active_layer_pixels(pixels);
        // Blocks of 8 x 8 mask values, so that a sample inside one reads it whole.
        Pixels bytes(std::size_t(W) * H, 0);
        for (std::uint32_t y = 0; y < H; ++y)
            for (std::uint32_t x = 0; x < W; ++x)
                bytes[y * W + x] = std::uint8_t(1 + ((x / 8) * 5 + (y / 8) * 40) % 250);
        engine.set_layer_mask(id, bytes, mesk::protocol::MaskBounds{0, 0, std::int32_t(H), std::int32_t(W)});
        tab.render_composite_region();
        const mesk::protocol::Layer before = engine.document.layers[0];
        app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::FreeTransform)});
        ASSERT_TRUE(tab.transform);
        ASSERT_EQ(std::tuple(tab.transform->x, tab.transform->width), std::tuple(8.0f, 32.0f));
        c.place(*tab.transform);
        app.update(msg::TransformApply{});
        ASSERT_EQ(history_size(app), 1u);
        const auto& layer = engine.document.layers[0];
        for (const auto& [x, y, sx, sy] : c.lands)
            EXPECT_EQ(mask_at(layer, x, y), sx < 0 ? before.mask_default_color : mask_at(before, sx, sy))
                << x << ", " << y;
        app.update(msg::Undo{});
        EXPECT_EQ(mesk::document::MaskState::of(layer), mesk::document::MaskState::of(before));
        EXPECT_EQ(layer.pixels, before.pixels);
    }
}

TEST(ShapeDrag, KeepsItsStartAndFollowsThePointer) {
    App app = app_with_canvas(W, H);
    app.update(msg::ShapeDragUpdate{1, 1});
    EXPECT_FALSE(app.active_tab().shape_drag);
    app.update(msg::ShapeDragStart{3, 4});
    app.update(msg::ShapeDragUpdate{9, 8});
    EXPECT_EQ(app.active_tab().shape_drag->start, (std::pair{3.0f, 4.0f}));
    EXPECT_EQ(app.active_tab().shape_drag->current, (std::pair{9.0f, 8.0f}));
}

// --- clipboard ----------------------------------------------------------------------

TEST(Clipboard, CopyThenPasteFloatsTheCopyTenPixelsRightAndDown) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectRectStart{10, 10});
    app.update(msg::SelectRectDrag{19, 19});
    app.update(msg::SelectRectEnd{});
    ui::MemoryClipboard clipboard;
    const ui::Task copied = run_clipboard_step(app.update(msg::Copy{}), clipboard);
    const auto answer = ready_message<msg::ImageCopied>(copied);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->result);
    const auto image = clipboard.read_image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 10u);

    // The paste request reads the clipboard; its answer opens the transform.
    const ui::Task read = app.update(msg::Paste{});
    const auto pasted = ready_message<msg::PasteResult>(run_clipboard_step(read, clipboard));
    ASSERT_TRUE(pasted);
    app.update(*pasted);
    DocumentTab& tab = app.active_tab();
    ASSERT_TRUE(tab.transform);
    EXPECT_EQ(tab.transform->x, 20.0f);
    EXPECT_EQ(tab.transform->y, 20.0f);
    EXPECT_TRUE(tab.floating_paste);
    EXPECT_EQ(pixel(tab.composite(), W, 20, 20), (std::array<std::uint8_t, 4>{10, 10, 100, 255}));

    // Dragging the pasted copy by its inside moves it; Apply records it.
    app.update(msg::SelectTool{Tool{ToolKind::Select}});
    press(app, 25, 25);
    ASSERT_EQ(tab.transform_handle, BoxHandle::Move);
    drag(app, 35, 25);
    app.update(msg::CanvasReleased{});
    app.update(msg::TransformApply{});
    EXPECT_EQ(pixel(layer_pixels(app), W, 30, 20), (std::array<std::uint8_t, 4>{10, 10, 100, 255}));
    EXPECT_EQ(last_entry(app), "Move Selection");
}

// A text layer's pixels sit at the text's own size beside an offset: Copy
// takes the letters under the selection as they are drawn there.
TEST(Clipboard, CopyOnATextLayerTakesTheLettersUnderTheSelection) {
    constexpr std::uint32_t cw = 160, ch = 100;
    App app = app_with_canvas(cw, ch);
    type_text_layer(app, 40, 30);
    const auto& doc = app.active_tab().engine.document;
    const auto& text = doc.layers.at(doc.active_layer);
    ASSERT_TRUE(text.data.text());
    ASSERT_NE(text.width, cw);
    app.update(msg::SelectAll{});
    ui::MemoryClipboard clipboard;
    const auto answer = ready_message<msg::ImageCopied>(run_clipboard_step(app.update(msg::Copy{}), clipboard));
    ASSERT_TRUE(answer && answer->result);
    const auto image = clipboard.read_image();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, cw);
    ASSERT_EQ(image->height, ch);
    std::size_t ink = 0;
    for (std::uint32_t y = 0; y < ch; ++y)
        for (std::uint32_t x = 0; x < cw; ++x) {
            const std::uint32_t drawn = text.get_pixel(std::int32_t(x), std::int32_t(y));
            const auto copied = pixel(image->bytes, cw, x, y);
            ASSERT_EQ(copied[3], drawn >> 24) << x << "," << y;
            if (copied[3] == 255) {
                ++ink;
                ASSERT_EQ(copied[0], drawn & 0xff) << x << "," << y;
            }
        }
    EXPECT_GT(ink, 10u);
}

TEST(Clipboard, APastedCopyFromNearTheEdgeStaysOnTheCanvas) {
    // The copy floats 10 pixels right of and below its place, but is held
    // inside the right and bottom edges: a copy taken at a corner, or from a
    // canvas cropped since, is not pasted where it cannot be seen or grabbed.
    const struct {
        const char* what;
        float x0, y0, x1, y1;          // the copied rectangle, corners included
        std::uint32_t crop_w, crop_h;  // the canvas cropped to this size before the paste (0: not cropped)
        float x, y;                    // where the pasted copy floats
    } cases[] = {
        {"inside", 10, 10, 19, 19, 0, 0, 20, 20},
        {"bottom right corner", 50, 40, 63, 47, 0, 0, 50, 40},
        {"right edge", 58, 5, 63, 9, 0, 0, 58, 15},
        {"whole canvas", 0, 0, W - 1, H - 1, 0, 0, 0, 0},
        {"canvas cropped since", 30, 20, 39, 29, 32, 24, 22, 14},
    };
    for (const auto& c : cases) {
        App app = app_with_canvas(W, H);
        app.update(msg::SelectRectStart{c.x0, c.y0});
        app.update(msg::SelectRectDrag{c.x1, c.y1});
        app.update(msg::SelectRectEnd{});
        app.update(msg::Copy{});
        if (c.crop_w) app.active_tab().engine.crop(0, 0, c.crop_w, c.crop_h);
        app.update(msg::PasteResult{std::optional<RgbaPicture>()});
        const DocumentTab& tab = app.active_tab();
        ASSERT_TRUE(tab.transform) << c.what;
        EXPECT_EQ(tab.transform->x, c.x) << c.what;
        EXPECT_EQ(tab.transform->y, c.y) << c.what;
        EXPECT_EQ(tab.transform->width, c.x1 - c.x0 + 1) << c.what;
    }
}

TEST(Clipboard, ASecondPasteWithinASecondIsIgnored) {
    App app = app_with_canvas(W, H);
    const auto first = std::chrono::steady_clock::now();
    EXPECT_FALSE(app.update(msg::Paste{}).is_none());
    const bool paste_ignored = app.update(msg::Paste{}).is_none();
    const bool layer_paste_ignored = app.update(msg::PasteAsNewLayer{}).is_none();
    if (std::chrono::steady_clock::now() - first < std::chrono::seconds(1)) {  // else the machine stalled a second
        EXPECT_TRUE(paste_ignored);
        EXPECT_TRUE(layer_paste_ignored);
    }
    app.last_paste = std::chrono::steady_clock::now() - std::chrono::milliseconds(1100);
    EXPECT_FALSE(app.update(msg::PasteAsNewLayer{}).is_none());
}

TEST(Clipboard, AForeignPictureIsCentredAndAnOversizedOneAsksToExpand) {
    App app = app_with_canvas(W, H);
    app.update(msg::PasteResult{std::optional(RgbaPicture{std::vector<std::uint8_t>(4 * 2 * 4, 200), 4, 2})});
    ASSERT_TRUE(app.active_tab().transform);
    EXPECT_EQ(app.active_tab().transform->x, 30.0f);
    EXPECT_EQ(app.active_tab().transform->y, 23.0f);
    EXPECT_FALSE(app.active_tab().floating_paste);
    app.update(msg::TransformApply{});
    EXPECT_EQ(last_entry(app), "Transform Apply");

    App big = app_with_canvas(800, 600);
    big.update(msg::PasteResult{std::optional(RgbaPicture{std::vector<std::uint8_t>(2000 * 1000 * 4, 1), 2000, 1000})});
    EXPECT_EQ(big.open_dialog.kind, DialogKind::ExpandCanvas);
    EXPECT_EQ(big.open_dialog.expand_sizes(), (ExpandCanvasSizes{2000, 1000, 800, 600}));
    ASSERT_TRUE(big.active_tab().pending_paste);
    EXPECT_FALSE(big.active_tab().pending_paste_new_layer);
    EXPECT_FALSE(big.active_tab().transform);
}

TEST(Clipboard, APasteWhileABoxFloatsAppliesTheBoxFirst) {
    App app = lifted();
    drag(app, 42, 12);
    app.update(msg::CanvasReleased{});
    app.update(msg::PasteResult{std::optional(RgbaPicture{std::vector<std::uint8_t>(2 * 2 * 4, 200), 2, 2})});
    EXPECT_EQ(last_entry(app), "Move Selection");
    EXPECT_EQ(pixel(layer_pixels(app), W, 42, 12), (std::array<std::uint8_t, 4>{12, 12, 100, 255}));
    ASSERT_TRUE(app.active_tab().transform);
    EXPECT_EQ(app.active_tab().transform->source_width, 2u);
}

// An oversized paste waits for Expand Canvas while the moved box still
// floats; Expand puts the box down where it was moved before the canvas
// grows and the picture floats in its place.
TEST(Clipboard, ExpandingForAnOversizedPasteAppliesTheFloatingBoxFirst) {
    App app = lifted();
    drag(app, 42, 12);
    app.update(msg::CanvasReleased{});
    app.update(msg::PasteResult{std::optional(RgbaPicture{std::vector<std::uint8_t>(100 * 10 * 4, 200), 100, 10})});
    ASSERT_EQ(app.open_dialog, DialogKind::ExpandCanvas);
    ASSERT_TRUE(app.active_tab().transform);
    app.update(msg::DialogConfirm{});
    EXPECT_EQ(app.active_tab().engine.document.width, 100u);
    EXPECT_EQ(app.active_tab().engine.document.height, H);
    EXPECT_EQ(pixel(layer_pixels(app), 100, 42, 12), (std::array<std::uint8_t, 4>{12, 12, 100, 255}));
    EXPECT_EQ(pixel(layer_pixels(app), 100, 12, 12)[3], 0);  // the lifted hole stays
    ASSERT_TRUE(app.active_tab().transform);
    EXPECT_EQ(app.active_tab().transform->source_width, 100u);
}

TEST(MovePress, BesideAFloatingPasteAppliesItInsteadOfLiftingAgain) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectRectStart{0, 0});
    app.update(msg::SelectRectDrag{40, 40});
    app.update(msg::SelectRectEnd{});
    app.update(msg::PasteResult{std::optional(RgbaPicture{std::vector<std::uint8_t>(2 * 2 * 4, 255), 2, 2})});
    ASSERT_TRUE(app.active_tab().transform);
    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    press(app, 5, 5);  // inside the selection, away from the box
    EXPECT_FALSE(app.active_tab().transform);
    EXPECT_EQ(last_entry(app), "Transform Apply");
    EXPECT_EQ(pixel(layer_pixels(app), W, 31, 23), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

// Copy, Cut and Clear while a lifted box floats, moved away from its hole:
// each takes the floating picture, not the layer under it (which has a hole
// there and no selection of its own while the box floats). Cut and Clear
// take the box away as one step, leaving the hole and the selection it was
// lifted from; Copy leaves the box floating.
TEST(Clipboard, CopyCutAndClearWhileABoxFloatsTakeTheFloatingPicture) {
    enum class Op { Copy, Cut, Clear };
    for (const Op op : {Op::Copy, Op::Cut, Op::Clear}) {
        SCOPED_TRACE(int(op));
        App app = lifted();
        const Pixels original = *app.active_tab().layer_before_transform;
        drag(app, 42, 12);
        app.update(msg::CanvasReleased{});
        ui::MemoryClipboard clipboard;
        const ui::Task task = op == Op::Copy  ? app.update(msg::Copy{})
                              : op == Op::Cut ? app.update(msg::Cut{})
                                              : app.update(msg::ClearSelectedPixels{});
        (void)run_clipboard_step(task, clipboard);
        const DocumentTab& tab = app.active_tab();
        if (op != Op::Clear) {
            const auto image = clipboard.read_image();
            ASSERT_TRUE(image);
            EXPECT_EQ(image->width, 10u);
            EXPECT_EQ(image->height, 10u);
            EXPECT_EQ(pixel(image->bytes, 10, 0, 0), (std::array<std::uint8_t, 4>{10, 10, 100, 255}));
            // Pasting it back puts it beside where it floated.
            ASSERT_TRUE(tab.copied_region);
            EXPECT_EQ(tab.copied_region->x, 40.0f);
        }
        if (op == Op::Copy) {
            ASSERT_TRUE(tab.transform);
            EXPECT_EQ(tab.transform->x, 40.0f);
            EXPECT_EQ(history_size(app), 0u);
            continue;
        }
        EXPECT_FALSE(tab.transform);
        EXPECT_EQ(pixel(layer_pixels(app), W, 12, 12)[3], 0);                        // the hole stays
        EXPECT_EQ(pixel(layer_pixels(app), W, 42, 12), pixel(original, W, 42, 12));  // the box is not put down
        EXPECT_EQ(pixel(layer_pixels(app), W, 5, 5), pixel(original, W, 5, 5));      // the rest is kept
        EXPECT_EQ(history_size(app), 1u);
        EXPECT_EQ(last_entry(app), "Clear Selection");
        EXPECT_TRUE(tab.unsaved());
        EXPECT_EQ(selected_count(app), 100u);
        app.update(msg::Undo{});
        EXPECT_EQ(layer_pixels(app), original);
        EXPECT_FALSE(app.active_tab().unsaved());
    }
}

// A layer command while a lifted box floats puts the box down first, as its
// own step: undoing every step gives back the layer as it was before the
// lift, never the layer with the lifted hole (the lift itself is no step).
TEST(MovePress, LayerCommandsPutAFloatingBoxDownFirst) {
    const std::pair<const char*, std::function<ui::Msg(std::uint64_t)>> commands[] = {
        {"Delete Layer", [](std::uint64_t id) { return ui::Msg(msg::DeleteLayer{id}); }},
        {"Flatten Image", [](std::uint64_t) { return ui::Msg(msg::FlattenImage{}); }},
        {"Group", [](std::uint64_t id) { return ui::Msg(msg::GroupLayer{id}); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        App app = lifted();
        const Pixels original = *app.active_tab().layer_before_transform;
        const std::uint64_t id = app.active_tab().engine.document.layers.at(0).id;
        drag(app, 42, 12);
        app.update(msg::CanvasReleased{});
        app.update(command(id));
        EXPECT_FALSE(app.active_tab().transform);
        for (std::size_t steps = history_size(app); steps > 0; --steps) app.update(msg::Undo{});
        ASSERT_EQ(app.active_tab().engine.document.layers.size(), 1u);
        EXPECT_EQ(app.active_tab().engine.document.layers[0].id, id);
        EXPECT_EQ(pixel(layer_pixels(app), W, 12, 12), pixel(original, W, 12, 12)) << "the lifted hole came back";
        EXPECT_FALSE(app.active_tab().unsaved());
    }
}

// A selection that takes no pixel (everything selected, then inverted)
// gives nothing to copy: Copy says so instead of putting the whole layer on
// the clipboard.
TEST(Clipboard, CopyOfAnEmptySelectionSaysSoAndLeavesTheClipboard) {
    App app = app_with_canvas(W, H);
    app.update(msg::SelectAll{});
    app.update(msg::InvertSelection{});
    ASSERT_TRUE(app.active_tab().engine.document.selection_mask);
    ui::MemoryClipboard clipboard;
    EXPECT_TRUE(clipboard.write_image(std::vector<std::uint8_t>(4, 7), 1, 1));
    (void)run_clipboard_step(app.update(msg::Copy{}), clipboard);
    const auto image = clipboard.read_image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 1u);
    EXPECT_FALSE(app.active_tab().copied_region);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.status_message->text, "Copy found nothing to copy: the selection is empty");
}

TEST(Clipboard, PasteAsNewLayerAddsTheLayerWithItsPixelsInOneEntry) {
    App app = app_with_canvas(W, H);
    const std::size_t entries = history_size(app);
    EXPECT_TRUE(rendered_now(app, [&] {
        return app.update(msg::PasteAsNewLayerResult{std::optional(RgbaPicture{std::vector<std::uint8_t>(4 * 2 * 4, 200), 4, 2})});
    }));
    const auto& doc = app.active_tab().engine.document;
    ASSERT_EQ(doc.layers.size(), 2u);
    EXPECT_EQ(doc.layers[1].name, "Pasted Layer");
    EXPECT_EQ(doc.active_layer, 1u);
    EXPECT_EQ(pixel(doc.layers[1].pixels, W, 30, 23)[0], 200);
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Undo{});
    app.update(msg::Redo{});
    EXPECT_EQ(pixel(app.active_tab().engine.document.layers[1].pixels, W, 30, 23)[0], 200);

    // Without a picture the document's own copy is placed where it was.
    app.active_tab().engine.set_active_layer(app.active_tab().engine.document.layers[0].id);
    app.update(msg::SelectRectStart{5, 6});
    app.update(msg::SelectRectDrag{7, 8});
    app.update(msg::SelectRectEnd{});
    app.update(msg::Copy{});
    app.update(msg::PasteAsNewLayerResult{std::optional<RgbaPicture>()});
    const auto& layers = app.active_tab().engine.document.layers;
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(pixel(layers[2].pixels, W, 5, 6)[3], 255);
    EXPECT_EQ(pixel(layers[2].pixels, W, 4, 6)[3], 0);
}

// A system clipboard that takes no picture.
class RefusingClipboard final : public ui::Clipboard {
public:
    std::string read() override { return {}; }
    void write(std::string) override {}
    std::expected<ui::ClipboardImage, std::string> read_image() override { return std::unexpected(std::string("none")); }
    std::expected<void, std::string> write_image(std::span<const std::uint8_t>, std::uint32_t, std::uint32_t) override {
        return std::unexpected(std::string("no owner"));
    }
};

TEST(Clipboard, CutClearsTheSelectionAndPasteFallsBackOnTheCut) {
    App app = app_with_canvas(W, H);
    app.update(msg::Cut{});  // no selection: nothing
    EXPECT_EQ(history_size(app), 0u);
    app.update(msg::SelectRectStart{0, 0});
    app.update(msg::SelectRectDrag{3, 3});
    app.update(msg::SelectRectEnd{});
    RefusingClipboard refusing;
    const auto answer = ready_message<msg::ImageCopied>(run_clipboard_step(app.update(msg::Cut{}), refusing));
    EXPECT_EQ(last_entry(app), "Clear Selection");
    EXPECT_EQ(pixel(layer_pixels(app), W, 1, 1)[3], 0);
    // The system clipboard refused the picture: the window says so.
    ASSERT_TRUE(answer);
    app.update(msg::ImageCopied{*answer});
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.status_message->text, "Could not copy the image: Clipboard set: no owner");
    app.update(msg::PasteResult{std::optional<RgbaPicture>()});
    ASSERT_TRUE(app.active_tab().transform);
    EXPECT_EQ(app.active_tab().transform->x, 10.0f);
}

TEST(Clipboard, CopyFromAGroupOrAnAdjustmentLayerSaysThereIsNothingToCopy) {
    // Neither holds pixels of its own: a copy would be a transparent picture.
    for (const auto& c : test::layers_without_pixels()) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (selected ? ", with a selection" : ""));
            App app = app_with_canvas(W, H);
            auto& engine = app.active_tab().engine;
            engine.set_active_layer(c.make(engine));
            if (selected) select_square(app);
            ui::MemoryClipboard clipboard;
            (void)run_clipboard_step(app.update(msg::Copy{}), clipboard);
            EXPECT_FALSE(clipboard.read_image());
            EXPECT_FALSE(app.active_tab().copied_region);
            ASSERT_TRUE(app.status_message);
            EXPECT_TRUE(app.status_message->warning);
            EXPECT_EQ(app.status_message->text, std::string("Nothing to copy: ") + c.reason);
        }
    }
}

TEST(Clipboard, PasteOnALayerThatCannotTakeThePictureSaysSo) {
    // Applied, the picture would go into a locked layer, into a group that
    // shows no pixels of its own, be lost on a text layer, or vanish into a
    // layer that is not seen.
    constexpr const char* unlocked = "Paste needs an unlocked raster layer";
    struct Case {
        const char* name;
        std::function<void(App&)> make;
        const char* text;
    };
    const Case cases[] = {
        {"locked", [](App& app) { app.active_tab().engine.document.layers[0].locked = true; }, unlocked},
        {"group",
         [](App& app) {
             auto& engine = app.active_tab().engine;
             engine.set_active_layer(*engine.group_layer(engine.document.layers[0].id, "G"));
         },
         unlocked},
        {"text", [](App& app) { type_text_layer(app, 5, 5); }, unlocked},
        {"hidden",
         [](App& app) {
             auto& layer = app.active_tab().engine.document.layers[0];
             layer.name = "Sky";
             layer.visible = false;
         },
         "Paste needs a visible layer: \"Sky\" is hidden"},
        {"in a hidden group",
         [](App& app) {
             auto& engine = app.active_tab().engine;
             const std::uint64_t layer = engine.document.layers[0].id;
             const std::uint64_t group = *engine.group_layer(layer, "G");
             for (auto& l : engine.document.layers)
                 if (l.id == group) l.visible = false;
             engine.set_active_layer(layer);
         },
         "Paste needs a visible layer: its group \"G\" is hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App app = app_with_canvas(W, H);
        c.make(app);
        const auto& doc = app.active_tab().engine.document;
        const std::size_t entries = history_size(app);
        const Pixels before = doc.layers[doc.active_layer].pixels;
        ui::MemoryClipboard clipboard;
        EXPECT_FALSE(ready_message<msg::PasteResult>(run_clipboard_step(app.update(msg::Paste{}), clipboard)));
        RgbaPicture picture;
        picture.width = picture.height = 8;
        picture.pixels.assign(8 * 8 * 4, 200);
        app.update(msg::PasteResult{std::optional<RgbaPicture>(picture)});
        EXPECT_FALSE(app.active_tab().transform);
        app.update(msg::TransformApply{});
        EXPECT_EQ(doc.layers[doc.active_layer].pixels, before);
        EXPECT_EQ(history_size(app), entries);
        ASSERT_TRUE(app.status_message);
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_EQ(app.status_message->text, c.text);
    }
}

TEST(Clipboard, AFeatheredCutTakesEachPixelByItsStrengthAndLeavesTheRest) {
    App app = app_with_canvas(W, H);
    auto& engine = app.active_tab().engine;
    engine.set_active_layer_pixels(mesk::PixelBytes(std::size_t(W) * H * 4, 200));
    std::vector<std::uint8_t> mask(std::size_t(W) * H, 0);
    mask[0] = 255, mask[1] = 128, mask[2] = 64;  // a feathered edge along the first row
    engine.set_selection_mask(mask);
    const Pixels before = layer_pixels(app);
    RefusingClipboard refusing;
    (void)run_clipboard_step(app.update(msg::Cut{}), refusing);
    ASSERT_TRUE(app.active_tab().copied_region);
    const TransformBox& cut = *app.active_tab().copied_region;
    ASSERT_EQ(cut.source_width, 3u);
    const Pixels& left = layer_pixels(app);
    for (std::uint32_t x = 0; x < 3; ++x) {
        SCOPED_TRACE(x);
        const std::uint8_t taken = cut.pixels[x * 4 + 3], kept = pixel(left, W, x, 0)[3];
        EXPECT_EQ(taken, (200 * mask[x] + 127) / 255);
        EXPECT_EQ(taken + kept, 200);  // nothing lost, nothing doubled
        EXPECT_EQ(cut.pixels[x * 4], 200);
    }
    EXPECT_EQ(pixel(left, W, 3, 0)[3], 200);  // outside the selection: untouched
    app.update(msg::Undo{});
    EXPECT_EQ(layer_pixels(app), before);
}

// --- the Canvas panel over a floating box ----------------------------------------------

TEST(CanvasPanelView, ShowsTheFloatingBoxOverTheHole) {
    App app = lifted();
    drag(app, 37, 22);  // by (25, 10)
    app.update(msg::CanvasReleased{});
    DocumentTab& tab = app.active_tab();
    tab.zoom = 4.0f;
    const ui::Element view = canvas::canvas_panel_view(canvas::panel_input(app));
    const ui::RgbaImage shot = ui::render_element(view, ui::Size{256, 192});
    // Written for a look: the picture with the hole at (10..19, 10..19) and the box at (35..44, 20..29).
    const auto dir = scratch_dir("transform-view");
    auto png = mesk::io::encode_picture(shot.pixels.data(), shot.width, shot.height, mesk::io::ImageFormat::Png);
    ASSERT_TRUE(png);
    std::ofstream(dir / "floating_box.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    // Sample by canvas pixel: zoom 4 around the centred canvas.
    const auto at = [&](float cx, float cy) {
        const float ox = (256.0f - W * 4.0f) / 2.0f, oy = (192.0f - H * 4.0f) / 2.0f;
        return shot.at(std::uint32_t(ox + cx * 4.0f + 2.0f), std::uint32_t(oy + cy * 4.0f + 2.0f));
    };
    const auto lifted_pixel = at(37, 22);  // shows layer pixel (12, 12)
    EXPECT_NEAR(lifted_pixel[0], 12, 3);
    EXPECT_NEAR(lifted_pixel[1], 12, 3);
    EXPECT_NEAR(lifted_pixel[2], 100, 3);
    const auto untouched = at(50, 40);
    EXPECT_NEAR(untouched[0], 50, 3);
    EXPECT_NEAR(untouched[1], 40, 3);
    const auto hole = at(12, 12);
    EXPECT_FALSE(std::abs(int(hole[0]) - 12) <= 3 && std::abs(int(hole[2]) - 100) <= 3);
}

}  // namespace

// While a box floats, a press beside it with another tool places the box
// and does no more: no stroke, fill or text starts beside pixels that no
// entry holds yet, and no layer is added.
TEST(FloatingBox, APressBesideItWithAnyToolPlacesIt) {
    for (const ToolKind tool : {ToolKind::Brush, ToolKind::Text, ToolKind::FloodFill, ToolKind::Select}) {
        SCOPED_TRACE(static_cast<int>(tool));
        App app = lifted();
        drag(app, 15, 14);
        app.update(msg::CanvasReleased{});
        ASSERT_TRUE(app.active_tab().transform);
        const auto layers = app.active_tab().engine.document.layers.size();
        const std::size_t steps = history_size(app);
        app.update(msg::SelectTool{Tool{tool}});
        press(app, 50, 40);
        drag(app, 55, 44);
        app.update(msg::CanvasReleased{});
        EXPECT_FALSE(app.active_tab().transform);
        EXPECT_FALSE(app.active_tab().text_edit);
        EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers);
        EXPECT_EQ(history_size(app), steps + 1);
        EXPECT_FALSE(app.active_tab().unrecorded_change);
    }
}
