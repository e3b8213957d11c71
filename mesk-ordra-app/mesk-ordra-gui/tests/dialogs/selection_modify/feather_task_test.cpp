// Feathering a large selection runs off the window's thread: the result is
// the one Feather gives at once, put in as one selection step, and Cancel
// leaves the selection as it was.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"

#include "tasks/filter.hpp"
#include "tasks/run.hpp"

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;

namespace {

constexpr std::uint32_t kSide = 1024;  // kSide² pixels: feathered as a task
static_assert(std::uint64_t{kSide} * kSide >= tasks::kFilterTaskPixels);

App selected() {
    App app = app_with_canvas(kSide, kSide);
    app.active_tab().engine.select_rect(300, 200, 700, 650);
    return app;
}

ui::Task feather(App& app, float radius) {
    app.update(msg::OpenDialog{DialogKind::selection_modify("Feather")});
    app.update(msg::SetSelectionModifyAmount{radius});
    return app.update(msg::ApplySelectionModify{});
}

std::vector<std::uint8_t> mask_of(const App& app) {
    return app.active_tab().engine.document.selection_mask.value_or(std::vector<std::uint8_t>{});
}

}  // namespace

TEST(FeatherTask, ALargeSelectionIsFeatheredAsATaskAndUndoneInOneStep) {
    App at_once = selected();
    at_once.active_tab().engine.feather_selection(40.0f);

    App app = selected();
    const auto before = mask_of(app);
    ui::Task task = feather(app, 40.0f);
    ASSERT_TRUE(holds_work(task));
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_TRUE(tasks::active_document_held(app));
    finish_work(app, std::move(task));
    EXPECT_FALSE(tasks::active_document_held(app));
    EXPECT_EQ(mask_of(app), mask_of(at_once));
    EXPECT_NE(mask_of(app), before);
    app.update(msg::Undo{});
    EXPECT_EQ(mask_of(app), before);
}

TEST(FeatherTask, CancelLeavesTheSelectionAsItWas) {
    App app = selected();
    const auto before = mask_of(app);
    ui::Task task = feather(app, 40.0f);
    ASSERT_TRUE(holds_work(task));
    app.update(msg::EscapePressed{});
    finish_work(app, std::move(task));
    EXPECT_EQ(mask_of(app), before);
    EXPECT_FALSE(tasks::active_document_held(app));
}
