// The unsaved mark against the history position of the last save: undo and
// redo across a save, History jumps, mask strokes, and a change that has no
// history entry.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"

#include <functional>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

constexpr std::uint32_t W = 40, H = 30;

void stroke(App& app) {
    app.update(msg::SelectTool{Tool{ToolKind::Brush}});
    press(app, 5, 5);
    drag(app, 30, 20);
    app.update(msg::CanvasReleased{});
    while (app.active_tab().engine.has_finished_strokes()) app.update(msg::PollFinishedStrokes{});
}

App saved_app(const std::string& name) {
    App app = app_with_canvas(W, H);
    app.active_tab().path = scratch_dir(name) / "art.mesk";
    finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(app.active_tab().unsaved());
    return app;
}

bool unsaved(App& app) { return app.active_tab().unsaved(); }

// Each row: the steps after a saved start, and the mark after each step.
TEST(UnsavedMark, FollowsTheHistoryPositionOfTheLastSave) {
    using Steps = std::vector<std::pair<std::function<void(App&)>, bool>>;
    const auto undo = [](App& app) { app.update(msg::Undo{}); };
    const auto redo = [](App& app) { app.update(msg::Redo{}); };
    const auto save = [](App& app) { finish_work(app, app.update(msg::Save{})); };
    const auto mask_stroke = [](App& app) {
        const auto id = *app.active_tab().engine.document.active_layer_id();
        if (!app.active_tab().engine.document.layers[0].mask) app.update(msg::AddLayerMask{id});
        app.update(msg::LayerTargetSelect{id, LayerEditTarget::Mask});
        stroke(app);
        app.update(msg::LayerTargetSelect{id, LayerEditTarget::Pixels});
    };
    const struct {
        const char* name;
        Steps steps;
    } rows[] = {
        {"stroke, undo, save, redo", {{stroke, true}, {undo, false}, {save, false}, {redo, true}, {undo, false}}},
        {"stroke, save, undo, redo", {{stroke, true}, {save, false}, {undo, true}, {redo, false}}},
        {"a new step after undoing past the save",
         {{stroke, true}, {save, false}, {undo, true}, {stroke, true}, {undo, true}, {redo, true}}},
        {"mask steps", {{mask_stroke, true}, {save, false}, {undo, true}, {redo, false}, {undo, true}, {save, false}}},
        {"History jumps",
         {{stroke, true},
          {stroke, true},
          {save, false},
          {[](App& app) { app.update(msg::JumpToHistory{-1}); }, true},
          {[](App& app) { app.update(msg::JumpToHistory{1}); }, false}}},
    };
    for (const auto& row : rows) {
        App app = saved_app("mark-rows");
        int n = 0;
        for (const auto& [step, expected] : row.steps) {
            step(app);
            EXPECT_EQ(unsaved(app), expected) << row.name << ", step " << n++;
        }
    }
}

// A change that no entry holds marks the document until the next save, and
// no undo or redo takes the mark away.
TEST(UnsavedMark, AChangeWithoutAnEntryStaysMarkedUntilSaved) {
    App app = saved_app("mark-unrecorded");
    stroke(app);
    const auto id = *app.active_tab().engine.document.active_layer_id();
    app.update(msg::ToggleLayerLock{id});
    app.update(msg::Undo{});
    EXPECT_TRUE(unsaved(app));
    app.update(msg::Redo{});
    app.update(msg::Undo{});
    EXPECT_TRUE(unsaved(app));
    finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(unsaved(app));
    app.update(msg::Redo{});
    EXPECT_TRUE(unsaved(app));
}

}  // namespace
