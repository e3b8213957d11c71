// The History panel's jump, Undo and Redo through App::update.
#include "dialogs/dialog_kind.hpp"
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"
#include "menus/menu_action.hpp"
#include "panels/history/steps.hpp"

#include <functional>
#include <optional>
#include <vector>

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

// What a step through the history shows: the layer and the selection.
struct Shown {
    Pixels pixels;
    std::optional<std::vector<std::uint8_t>> selection;
    bool operator==(const Shown&) const = default;
};

Shown shown(App& app) { return {layer_pixels(app), app.active_tab().engine.document.selection_mask}; }

void marquee(App& app, float x0, float y0, float x1, float y1) {
    app.update(msg::SelectRectStart{x0, y0});
    app.update(msg::SelectRectDrag{x1, y1});
    app.update(msg::SelectRectEnd{});
}

// The entries made between two marquees: a filter, a clear of the
// selected pixels, a brush stroke.
const std::pair<const char*, std::function<void(App&)>> kEntries[] = {
    {"Invert",
     [](App& app) { finish_work(app, app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::InvertNegative)})); }},
    {"Clear", [](App& app) { app.update(msg::ClearSelectedPixels{}); }},
    {"Brush stroke",
     [](App& app) {
         app.update(msg::SelectTool{Tool{ToolKind::Brush}});
         press(app, 6, 8);
         drag(app, 18, 12);
         app.update(msg::CanvasReleased{});
         while (app.active_tab().engine.has_finished_strokes()) app.update(msg::PollFinishedStrokes{});
     }},
};

// Marquee A, an entry, marquee B: the four states the user went through,
// oldest first, with the history at the entry.
std::vector<Shown> select_edit_select(App& app, const std::function<void(App&)>& entry) {
    std::vector<Shown> states{shown(app)};
    marquee(app, 4, 4, 20, 16);
    states.push_back(shown(app));
    entry(app);
    states.push_back(shown(app));
    marquee(app, 24, 20, 40, 36);
    states.push_back(shown(app));
    EXPECT_EQ(app.active_tab().engine.document.history.cursor(), 0);
    for (std::size_t i = 1; i < states.size(); ++i) EXPECT_FALSE(states[i] == states[i - 1]) << "state " << i;
    return states;
}

// Undo walks back through every step in its order among the entries, the
// selection steps made before an entry too, down to no selection; Redo
// walks the same way up.
TEST(HistorySteps, UndoAndRedoWalkThroughTheSelectionStepsOnBothSidesOfAnEntry) {
    for (const auto& [name, entry] : kEntries) {
        SCOPED_TRACE(name);
        App app = app_with_canvas(W, H);
        const std::vector<Shown> states = select_edit_select(app, entry);
        for (std::size_t i = states.size() - 1; i-- > 0;) {
            app.update(msg::Undo{});
            EXPECT_TRUE(shown(app) == states[i]) << "undo to state " << i;
        }
        EXPECT_FALSE(handlers::undo_would_act(app.active_tab()));
        for (std::size_t i = 1; i < states.size(); ++i) {
            app.update(msg::Redo{});
            EXPECT_TRUE(shown(app) == states[i]) << "redo to state " << i;
        }
        EXPECT_FALSE(handlers::redo_would_act(app.active_tab()));
    }
}

// A History jump lands where Undo or Redo first reaches the row: back over
// the entry, on the selection the entry was made with; forward over it, on
// the selection it left, with the steps made after it still to redo.
TEST(HistorySteps, AJumpAcrossSelectionStepsLandsWhereTheStepsDo) {
    App app = app_with_canvas(W, H);
    const std::vector<Shown> states = select_edit_select(app, kEntries[1].second);
    app.update(msg::JumpToHistory{-1});
    EXPECT_TRUE(shown(app) == states[1]) << "jump back";
    app.update(msg::Undo{});
    EXPECT_TRUE(shown(app) == states[0]) << "undo below the jump";
    app.update(msg::JumpToHistory{0});
    EXPECT_TRUE(shown(app) == states[2]) << "jump forward";
    app.update(msg::Redo{});
    EXPECT_TRUE(shown(app) == states[3]) << "redo above the jump";
    // From the middle of the steps at a row: B undone, then a jump back
    // and forward again.
    app.update(msg::Undo{});
    app.update(msg::JumpToHistory{-1});
    EXPECT_TRUE(shown(app) == states[1]) << "jump back from below B";
    app.update(msg::JumpToHistory{0});
    EXPECT_TRUE(shown(app) == states[2]) << "jump forward again";
    app.update(msg::Redo{});
    EXPECT_TRUE(shown(app) == states[3]) << "B redone";
}

// A new entry made over undone ones drops them with the selection steps
// made after them; the steps made before it stay, for Undo.
TEST(HistorySteps, ANewEntryDropsTheUndoneStepsAndKeepsTheEarlierOnes) {
    App app = app_with_canvas(W, H);
    const std::vector<Shown> states = select_edit_select(app, kEntries[1].second);
    app.update(msg::Undo{});
    app.update(msg::Undo{});
    ASSERT_TRUE(shown(app) == states[1]);
    finish_work(app, app.update(msg::MenuCommand{MenuAction(MenuAction::Kind::InvertNegative)}));
    EXPECT_FALSE(handlers::redo_would_act(app.active_tab()));
    app.update(msg::Undo{});
    EXPECT_TRUE(shown(app) == states[1]) << "the new entry undone";
    app.update(msg::Undo{});
    EXPECT_TRUE(shown(app) == states[0]) << "marquee A undone";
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
