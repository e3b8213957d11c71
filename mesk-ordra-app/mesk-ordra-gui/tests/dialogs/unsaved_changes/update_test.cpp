// The answers of the Unsaved Changes prompt while a quit or a tab close is
// settled document by document.
#include "finish_work.hpp"
#include "dispatch_fixture.hpp"

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;

namespace {

// Three documents, each with a change; the first has a file to save to.
App three_unsaved(const std::filesystem::path& dir) {
    App app = app_with_canvas(8, 8);
    app.update(msg::WindowOpened{3});
    for (const char* name : {"b", "c"})
        app.documents.push_back(
            DocumentTab::from_document(*mesk::engine_api::Engine::create(name, 8, 8, false), name, std::nullopt, false));
    app.documents[0].path = dir / "a.mesk";
    for (auto& tab : app.documents) {
        app.active_document = std::size_t(&tab - app.documents.data());
        app.update(msg::AddLayer{});
    }
    return app;
}

bool closes_the_window(const mesk::ui::Task& task) {
    return task.entries().size() == 1 && std::holds_alternative<mesk::ui::Task::Window>(task.entries()[0].action);
}

// Save on the first, Discard on the second, Cancel on the third: the window
// stays and the discarded document keeps its mark, so the next quit asks
// about it again; a quit answered through to the end closes the window.
TEST(UnsavedChangesPrompt, ADiscardCountsOnlyWhenTheQuitGoesThrough) {
    App app = three_unsaved(scratch_dir("unsaved-quit"));
    test::finish_work(app, app.update(msg::CloseWindow{}));
    ASSERT_EQ(app.open_dialog.kind, DialogKind::UnsavedChanges);
    EXPECT_EQ(app.active_document, 0u);
    test::finish_work(app, app.update(msg::DialogConfirm{}));  // Save
    EXPECT_FALSE(app.documents[0].unsaved());
    EXPECT_EQ(app.active_document, 1u);
    test::finish_work(app, app.update(msg::DialogAlternative{}));  // Discard
    EXPECT_EQ(app.open_dialog.kind, DialogKind::UnsavedChanges);
    EXPECT_EQ(app.active_document, 2u);
    app.update(msg::CloseDialog{});  // Cancel
    EXPECT_FALSE(app.open_dialog.is_open());
    ASSERT_EQ(app.documents.size(), 3u);
    EXPECT_TRUE(app.documents[1].unsaved()) << "the Discard of a cancelled quit dropped the mark";
    EXPECT_TRUE(app.documents[2].unsaved());

    test::finish_work(app, app.update(msg::CloseWindow{}));
    EXPECT_EQ(app.active_document, 1u) << "the next quit asks about the discarded document again";
    test::finish_work(app, app.update(msg::DialogAlternative{}));
    EXPECT_EQ(app.active_document, 2u);
    EXPECT_TRUE(closes_the_window(app.update(msg::DialogAlternative{})));
}

// Closing one tab: its Discard closes it at once, and the others are not asked.
TEST(UnsavedChangesPrompt, ADiscardedTabClosesAtOnce) {
    App app = three_unsaved(scratch_dir("unsaved-tab"));
    const std::uint64_t second = app.documents[1].serial;
    test::finish_work(app, app.update(msg::CloseDocument{1}));
    ASSERT_EQ(app.open_dialog.kind, DialogKind::UnsavedChanges);
    test::finish_work(app, app.update(msg::DialogAlternative{}));
    EXPECT_FALSE(app.open_dialog.is_open());
    ASSERT_EQ(app.documents.size(), 2u);
    for (const auto& tab : app.documents) {
        EXPECT_NE(tab.serial, second);
        EXPECT_TRUE(tab.unsaved());
    }
}

}  // namespace
