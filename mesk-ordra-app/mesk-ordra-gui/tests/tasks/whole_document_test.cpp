// Image Size, Canvas Size and the turns and flips of a large document run
// off the window's thread: the result, its one undo step and the unsaved
// mark are those of the change made at once, and Cancel leaves the layers,
// the canvas, the selection and the mark exactly as they were.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"

#include "dialogs/canvas_size/resize.hpp"
#include "dialogs/image_menu/update.hpp"
#include "tasks/document_work.hpp"
#include "tasks/filter.hpp"
#include "tasks/run.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;
using K = MenuAction::Kind;

namespace {

// The sides differ so that a quarter turn shows in the size too: 1280 × 1024 becomes 1024 × 1280.
// Together they make 1,310,720 pixels.
constexpr std::uint32_t kWidth = 1280, kHeight = 1024;  // changed as a task
static_assert(std::uint64_t{kWidth} * kHeight >= tasks::kFilterTaskPixels);

// Two layers (the upper one half covered) and a selection off the centre, so
// that a turn, a flip or a shift shows in every part.
App large_document() {
    App app = app_with_canvas(kWidth, kHeight);
    app.update(msg::AddLayer{});
    auto& engine = app.active_tab().engine;
    Pixels upper(std::size_t(kWidth) * kHeight * 4, 0);
    // Half the bytes are the top 512 of the 1024 rows. Red and alpha become 200 there; the rest
    // stays zero, so the lower half is transparent.
    for (std::size_t i = 0; i < upper.size() / 2; i += 4) upper[i] = upper[i + 3] = 200;
    engine.set_active_layer_pixels(std::move(upper));
    engine.select_rect(100, 50, 500, 300);
    // select_rect was called on the engine directly, so the tab is given the resulting mask here.
    app.active_tab().set_selection(engine.document.selection_mask);
    // Last of all, so that the document starts without an unsaved mark and the change has to set
    // it.
    app.active_tab().mark_saved();
    return app;
}

// What a change may touch and a cancel or undo must give back. The selection is optional, so
// having none differs from having an empty mask.
struct State {
    std::uint32_t width = 0, height = 0;
    std::vector<Pixels> layers;
    std::optional<std::vector<std::uint8_t>> selection;
    std::vector<std::string> steps;
    bool unsaved = false;
};

State state_of(const App& app) {
    const auto& doc = app.active_tab().engine.document;
    // The steps done, without those Redo would bring back.
    auto steps = doc.history.names();
    // The cursor is the index of the last step done. With three names and one undone it is 1, so
    // two are kept; this lets the state after Undo equal the one before the change.
    steps.resize(static_cast<std::size_t>(doc.history.cursor() + 1));
    // The values follow the order of State's fields; layers starts empty and is filled by the loop
    // below.
    State s{doc.width, doc.height, {}, doc.selection_mask, std::move(steps), app.active_tab().unsaved()};
    for (const auto& layer : doc.layers) s.layers.push_back(layer.pixels);
    return s;
}

// Uses EXPECT throughout, so one difference does not hide the others. Pixels and masks are
// compared inside EXPECT_TRUE, so a failure prints a sentence instead of buffer contents.
void expect_same(const State& a, const State& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_TRUE(a.layers == b.layers) << "the layers' pixels differ";
    EXPECT_TRUE(a.selection == b.selection) << "the selections differ";
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.unsaved, b.unsaved);
}

struct Change {
    std::string name;
    std::function<ui::Task(App&)> command;
    std::function<void(App&)> at_once;  // the same change made on the window's thread
};

ui::Task menu(App& app, MenuAction action) { return app.update(msg::MenuCommand{std::move(action)}); }

// Built once and shared by both tests; the lambdas capture nothing and work on whichever App they
// are given.
const std::vector<Change>& changes() {
    static const std::vector<Change> all{
        {"Image Size",
         [](App& app) {
             dialogs::image_menu::open_image_size(app);
             // Comes before the sizes, because 700 × 900 does not keep the proportions: 1280 ×
             // 1024 at 700 wide would be 560 high.
             app.update(msg::SetImageSizeConstrain{false});
             app.update(msg::SetImageSizeWidth{700});
             app.update(msg::SetImageSizeHeight{900});
             return app.update(msg::ApplyImageSize{});
         },
         [](App& app) {
             dialogs::image_menu::open_image_size(app);
             // The dialog is opened here just to read the resampling it starts with, which the
             // command above leaves unchanged.
             const auto filter = static_cast<std::uint8_t>(app.image_menu_dialogs.image_size_resample);
             ASSERT_TRUE(app.active_tab().engine.resize_image(700, 900, filter, 72.0f).value_or(false));
         }},
        {"Canvas Size",
         [](App& app) {
             dialogs::image_menu::open_canvas_size(app);
             // 1500 × 800 is 220 wider and 224 lower than the document, so one case covers both
             // growing and cropping, with an anchor away from the middle.
             app.update(msg::SetCanvasSizeWidth{1500});
             app.update(msg::SetCanvasSizeHeight{800});
             app.update(msg::SetCanvasSizeAnchor{2, 0});
             return app.update(msg::ApplyCanvasSize{});
         },
         [](App& app) {
             // Anchor first, then the size: the same 2, 0, 1500 and 800 as in the messages above.
             const adjustment_session::CanvasSizeRequest request{2, 0, 1500, 800, false};
             ASSERT_TRUE(adjustment_session::apply_canvas_size(app.active_tab(), request).value_or(false));
         }},
        {"Rotate 90 clockwise", [](App& app) { return menu(app, K::Rotate90Cw); },
         [](App& app) { ASSERT_TRUE(app.active_tab().engine.rotate_90_clockwise().value_or(false)); }},
        {"Rotate 90 counterclockwise", [](App& app) { return menu(app, K::Rotate90Ccw); },
         [](App& app) { ASSERT_TRUE(app.active_tab().engine.rotate_90_counterclockwise().value_or(false)); }},
        {"Rotate 180", [](App& app) { return menu(app, K::Rotate180); },
         [](App& app) { ASSERT_TRUE(app.active_tab().engine.rotate_180().value_or(false)); }},
        {"Flip Horizontal", [](App& app) { return menu(app, K::FlipHorizontal); },
         [](App& app) { ASSERT_TRUE(app.active_tab().engine.flip_horizontal().value_or(false)); }},
        {"Flip Vertical", [](App& app) { return menu(app, K::FlipVertical); },
         [](App& app) { ASSERT_TRUE(app.active_tab().engine.flip_vertical().value_or(false)); }},
    };
    return all;
}

}  // namespace

TEST(WholeDocumentTask, ALargeDocumentChangesAsATaskAsItWouldAtOnceInOneStep) {
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.name);
        App at_once = large_document();
        change.at_once(at_once);
        // The change reached the engine without passing through app.update, so this is called by
        // hand, before state_of reads the reference.
        at_once.active_tab().settle_change_note();

        App app = large_document();
        const State before = state_of(app);
        ui::Task task = change.command(app);
        ASSERT_TRUE(holds_work(task));
        // The dialog must be gone while the work is pending, as an open one could take the Escape
        // meant for the task.
        EXPECT_FALSE(app.open_dialog.is_open());
        EXPECT_TRUE(tasks::active_document_held(app));
        finish_work(app, std::move(task));
        EXPECT_FALSE(tasks::active_document_held(app));
        const State after = state_of(app);
        expect_same(after, state_of(at_once));
        // Checked on its own, since expect_same would also pass if both routes had left the mark
        // unset.
        EXPECT_TRUE(after.unsaved);
        EXPECT_EQ(after.steps.size(), before.steps.size() + 1);

        app.update(msg::Undo{});
        // Covers the unsaved mark as well: undoing the one step brings the document back to its
        // saved state.
        expect_same(state_of(app), before);
        app.update(msg::Redo{});
        expect_same(state_of(app), after);
    }
}

// Cancels before finish_work takes the task, then compares everything in State, so a canvas size
// or selection changed too early would show as much as a changed pixel.
TEST(WholeDocumentTask, CancelLeavesTheDocumentExactlyAsItWas) {
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.name);
        App app = large_document();
        const State before = state_of(app);
        ui::Task task = change.command(app);
        ASSERT_TRUE(holds_work(task));
        app.update(msg::EscapePressed{});
        finish_work(app, std::move(task));
        EXPECT_FALSE(tasks::active_document_held(app));
        expect_same(state_of(app), before);
    }
}
