// Modifying a large selection (Grow, Shrink, Border, Smooth, Feather) runs
// off the window's thread: the result is the one the operation gives at
// once, put in as one selection step, and Cancel leaves the selection as it
// was.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"

#include "tasks/filter.hpp"
#include "tasks/run.hpp"

#include <functional>
#include <string>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

constexpr std::uint32_t kSide = 1024;  // kSide² pixels: modified as a task
// 1024 * 1024 is 1,048,576 pixels, multiplied in 64 bits. If the task threshold rises above that,
// the build stops here instead of the tests quietly taking the direct path.
static_assert(std::uint64_t{kSide} * kSide >= tasks::kFilterTaskPixels);

App selected() {
    App app = app_with_canvas(kSide, kSide);
    app.active_tab().engine.select_rect(300, 200, 700, 650);
    return app;
}

// Goes through the dialog's own messages in the order a user causes them: open, set the amount,
// apply. Only the task of the last update is handed back, as applying is the step that starts the
// work.
ui::Task modify(App& app, const std::string& operation, float amount) {
    app.update(msg::OpenDialog{DialogKind::selection_modify(operation)});
    app.update(msg::SetSelectionModifyAmount{amount});
    return app.update(msg::ApplySelectionModify{});
}

// A document without a mask gives an empty vector, so "no selection" can be compared like any
// other mask.
std::vector<std::uint8_t> mask_of(const App& app) {
    return app.active_tab().engine.document.selection_mask.value_or(std::vector<std::uint8_t>{});
}

struct Operation {
    std::string name;
    std::function<void(mesk::engine_api::Engine&)> at_once;
};

// Each name must be the text the dialog is opened with, and each direct call uses 40, the amount
// the tests pass to modify; with differing amounts the two masks could not match.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> all{
        {"Grow", [](auto& e) { e.grow_selection(40); }},          {"Shrink", [](auto& e) { e.shrink_selection(40); }},
        {"Border", [](auto& e) { e.border_selection(40); }},      {"Smooth", [](auto& e) { e.smooth_selection(40); }},
        {"Feather", [](auto& e) { e.feather_selection(40.0f); }},
    };
    return all;
}

}  // namespace

TEST(ModifySelectionTask, ALargeSelectionIsModifiedAsATaskAndUndoneInOneStep) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        App at_once = selected();
        op.at_once(at_once.active_tab().engine);

        App app = selected();
        const auto before = mask_of(app);
        ui::Task task = modify(app, op.name, 40.0f);
        // Without work in the task the checks on the held document below would say nothing, so the
        // test stops here.
        ASSERT_TRUE(holds_work(task));
        // The dialog closes as soon as the work starts, while the document stays held until
        // finish_work has put the result in.
        EXPECT_FALSE(app.open_dialog.is_open());
        EXPECT_TRUE(tasks::active_document_held(app));
        finish_work(app, std::move(task));
        EXPECT_FALSE(tasks::active_document_held(app));
        EXPECT_EQ(mask_of(app), mask_of(at_once));
        // Rules out that both ways agree merely because neither changed the mask.
        EXPECT_NE(mask_of(app), before);
        // One Undo has to bring back the whole earlier mask, so the result may not be recorded in
        // several steps.
        app.update(msg::Undo{});
        EXPECT_EQ(mask_of(app), before);
    }
}

TEST(ModifySelectionTask, CancelLeavesTheSelectionAsItWas) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        App app = selected();
        const auto before = mask_of(app);
        ui::Task task = modify(app, op.name, 40.0f);
        ASSERT_TRUE(holds_work(task));
        // Escape comes after the work was started but before its result is taken in. The task is
        // still run to its end afterwards, so a late result that ignored the cancel would show in
        // the mask.
        app.update(msg::EscapePressed{});
        finish_work(app, std::move(task));
        EXPECT_EQ(mask_of(app), before);
        EXPECT_FALSE(tasks::active_document_held(app));
    }
}
