// The History panel's jump through App::update.
#include "dialogs/dialog_kind.hpp"
#include "dispatch_fixture.hpp"
#include "menus/menu_action.hpp"

#include <functional>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

constexpr std::uint32_t W = 64, H = 48;

// A step pressed while a lifted box floats: the box goes back to its layer
// first, as Cancel puts it, and then the document goes to that step; nothing
// is left floating over the state the history moved to.
TEST(JumpToHistory, PutsAFloatingBoxBackBeforeItMoves) {
    App app = app_with_canvas(W, H);
    const Pixels original = layer_pixels(app);
    app.update(msg::ClearSelectedPixels{});  // step 0: the layer cleared
    ASSERT_EQ(history_size(app), 1u);
    const Pixels cleared = layer_pixels(app);
    app.active_tab().engine.set_active_layer_pixels(original);  // something to lift
    app.active_tab().render_composite_region();
    lift(app);
    drag(app, 30, 30);
    ASSERT_TRUE(app.active_tab().transform);

    app.update(msg::JumpToHistory{-1});
    DocumentTab& tab = app.active_tab();
    EXPECT_FALSE(tab.transform);
    EXPECT_FALSE(tab.layer_before_transform);
    EXPECT_EQ(tab.engine.document.history.cursor(), -1);
    EXPECT_EQ(layer_pixels(app), original);
    EXPECT_EQ(history_size(app), 1u);  // the box added no step and dropped none

    app.update(msg::JumpToHistory{0});
    EXPECT_EQ(layer_pixels(app), cleared);
    EXPECT_FALSE(app.active_tab().transform);
}

// A step pressed over a turn of the whole document turns the selection back
// with it: the canvas shows the selection the document holds at that step,
// as Undo and Redo show it, not the one of the step it left.
TEST(JumpToHistory, TheCanvasShowsTheSelectionOfTheStepReached) {
    App app = app_with_canvas(W, H);
    select_square(app);
    app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::Rotate90Cw)});
    ASSERT_EQ(history_size(app), 1u);
    for (const std::int32_t to : {-1, 0, -1}) {
        app.update(msg::JumpToHistory{to});
        const DocumentTab& tab = app.active_tab();
        ASSERT_TRUE(tab.selection_mask && tab.engine.document.selection_mask) << to;
        EXPECT_EQ(*tab.selection_mask, *tab.engine.document.selection_mask) << to;
    }
}

// Steps that change the whole document and drop the selection inside their
// entry: Undo gives back the pixels and the selection the step began with,
// Redo the step's pixels and no selection, and a History jump over the
// entry either way does the same; none of it moves the unsaved mark away
// from the saved position.
TEST(JumpToHistory, StepsThatDropTheSelectionGiveItBackEveryWay) {
    using K = MenuAction::Kind;
    const std::pair<const char*, std::function<void(App&)>> roads[] = {
        {"Crop", [](App& app) { app.update(msg::MenuCommand{MenuAction(K::Crop)}); }},
        {"Crop tool",
         [](App& app) {
             app.update(msg::SelectTool{Tool{ToolKind::Crop}});
             show_crop(app);
             app.update(msg::ApplyCrop{});
         }},
        {"Selection to Layer Mask", [](App& app) { app.update(msg::SelectionToLayerMask{}); }},
        {"Expand Canvas for a paste",
         [](App& app) {
             app.update(
                 msg::PasteResult{RgbaPicture{std::vector<std::uint8_t>(std::size_t(W + 8) * H * 4, 90), W + 8, H}});
             app.update(msg::DialogConfirm{});
             app.update(msg::TransformCancel{});
         }},
    };
    for (const auto& [name, road] : roads) {
        SCOPED_TRACE(name);
        App app = app_with_canvas(W, H);
        select_square(app);
        const auto& doc = app.active_tab().engine.document;
        const auto selection = doc.selection_mask;
        const Pixels original = layer_pixels(app);
        road(app);
        ASSERT_EQ(doc.history.cursor(), 0);
        ASSERT_FALSE(doc.selection_mask);
        const Pixels changed = layer_pixels(app);
        const auto undone = [&](std::string_view how) {
            EXPECT_EQ(layer_pixels(app), original) << how;
            EXPECT_TRUE(doc.selection_mask == selection) << how;
            EXPECT_FALSE(app.active_tab().unsaved()) << how;
        };
        const auto redone = [&](std::string_view how) {
            EXPECT_EQ(layer_pixels(app), changed) << how;
            EXPECT_FALSE(doc.selection_mask) << how;
            EXPECT_TRUE(app.active_tab().unsaved()) << how;
        };
        app.update(msg::Undo{});
        undone("undo");
        app.update(msg::Redo{});
        redone("redo");
        app.update(msg::JumpToHistory{-1});
        undone("jump back");
        app.update(msg::JumpToHistory{0});
        redone("jump forward");
    }
}

}  // namespace

// An undo, redo or jump while a dialog previews on the layer lands on the
// layer's own pixels, and Cancel afterwards gives back the state the history
// reached: never the pixels kept from before the move, here of a turned
// canvas of another shape.
TEST(HistoryMoves, UnderAPreviewLandOnTheLayersOwnPixelsAndCancelKeepsThem) {
    const std::function<void(App&)> moves[] = {
        [](App& app) { app.update(msg::Undo{}); },
        [](App& app) { app.update(msg::JumpToHistory{-1}); },
    };
    for (const auto& move : moves) {
        App app = app_with_canvas(W, H);
        const Pixels original = layer_pixels(app);
        app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::Rotate90Cw)});
        ASSERT_EQ(app.active_tab().engine.document.width, H);
        app.update(msg::OpenDialog{DialogKind::BrightnessContrast});
        app.update(msg::SetToneBrightness{60.0f});
        app.update(msg::DockFloatingDropped{});  // the release draws the preview
        move(app);
        const auto& doc = app.active_tab().engine.document;
        EXPECT_EQ(doc.width, W);
        EXPECT_EQ(layer_pixels(app), original);
        app.update(msg::CloseDialog{});
        EXPECT_EQ(doc.layers[0].width, W);
        EXPECT_EQ(layer_pixels(app), original);
        EXPECT_FALSE(app.active_tab().unsaved());
        // The turn is still there to redo, whole.
        app.update(msg::Redo{});
        EXPECT_EQ(doc.width, H);
        EXPECT_EQ(doc.layers[0].width, H);
    }
}
