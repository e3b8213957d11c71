// Long work off the window's thread: an open and a script run as tasks with
// progress and Cancel, the document they hold takes no edits meanwhile, a
// cancel leaves it exactly as it was, and closes wait for the work.
#include "document_state.hpp"
#include "finish_work.hpp"
#include "test_support.hpp"

#include "app/status.hpp"
#include "tasks/run.hpp"

#include <mesk/support/progress.hpp>

#include <chrono>
#include <thread>

using namespace mesk::ordra_gui;
using test::boot;
using test::DocumentState;
using test::state_of;
using test::finish_work;
using test::holds_work;
namespace ui = mesk::ui;
namespace fs = std::filesystem;

namespace {

// A document with some history and a redo tail, as a user leaves it.
App app_with_history() {
    App app = boot();
    app.update(msg::NewDocument{64, 48});
    finish_work(app, app.update(msg::SetScriptText{"layer Paint\nrect 0,0 400,300\nlayer Second\n"}));
    finish_work(app, app.update(msg::RunScript{}));
    app.update(msg::AddLayer{});
    app.update(msg::AddLayer{});
    app.update(msg::Undo{});
    return app;
}

}  // namespace

TEST(Tasks, AnOpenRunsOffTheWindowsThreadAndItsTabJoinsWhenReady) {
    const fs::path dir = test::scratch_dir("tasks-open");
    const fs::path png = test::write_png(dir / "photo.png", 7, 5);
    App app = boot();
    app.update(msg::ShowOpenDialog{});
    ui::Task work = app.update(msg::FileDialogResult{png});
    // Nothing is read on the window's thread: the tab comes with the work's end.
    ASSERT_TRUE(holds_work(work));
    EXPECT_EQ(app.documents.size(), 1u);
    ASSERT_EQ(app.running_tasks.size(), 1u);
    EXPECT_EQ(app.running_tasks[0].label, "Opening photo.png");
    EXPECT_FALSE(app.running_tasks[0].holds_document);
    // The status bar shows it once it passes half a second, not before.
    EXPECT_FALSE(tasks::shown_task(app, app.running_tasks[0].started));
    EXPECT_TRUE(tasks::shown_task(app, app.running_tasks[0].started + tasks::kShowAfter));
    finish_work(app, std::move(work));
    ASSERT_EQ(app.documents.size(), 2u);
    EXPECT_EQ(app.active_document, 1u);
    EXPECT_EQ(app.active_tab().engine.document.width, 7u);
    EXPECT_EQ(app.active_tab().name, "photo.png");
    EXPECT_TRUE(app.running_tasks.empty());

    // A file that cannot be read says so, and leaves the tabs as they were.
    finish_work(app, app.update(msg::OpenFile{dir / "missing.png"}));
    EXPECT_EQ(app.documents.size(), 2u);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->text.starts_with("Could not open missing.png: ")) << app.status_message->text;

    // Cancelled, it adds no tab, even when its work had already ended (a file
    // not open yet: one already open is only brought to the front).
    const fs::path other = test::write_png(dir / "other.png", 7, 5);
    ui::Task cancelled = app.update(msg::OpenFile{other});
    app.update(msg::CancelTask{});
    finish_work(app, std::move(cancelled));
    EXPECT_EQ(app.documents.size(), 2u);
    EXPECT_TRUE(app.running_tasks.empty());
    EXPECT_EQ(app.status_message->text, "Opening other.png: cancelled");
}

// The progress tick makes the view again only when what the window shows
// of the work moves on: a new percentage or bar, the task coming into view,
// a status text running out; the same look asks for nothing.
TEST(Tasks, TheProgressTickAsksForANewViewOnlyWhenWhatItShowsMovesOn) {
    const fs::path dir = test::scratch_dir("tasks-tick");
    const fs::path png = test::write_png(dir / "photo.png", 7, 5);
    App app = boot();
    app.update(msg::ShowOpenDialog{});
    ui::Task work = app.update(msg::FileDialogResult{png});
    ASSERT_EQ(app.running_tasks.size(), 1u);
    RunningTask& task = app.running_tasks[0];
    const auto control = task.control;

    // Young: not shown yet; it moves on once it is half a second old.
    task.started = std::chrono::steady_clock::now();
    const auto young = tasks::moved_on(app);
    EXPECT_FALSE(young());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!young() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(young());

    task.started -= 10 * tasks::kShowAfter;
    control->advance_to(0.41);
    const auto shown = tasks::moved_on(app);
    EXPECT_FALSE(shown());
    control->advance_to(0.4101);  // the same percentage, the same bars
    EXPECT_FALSE(shown());
    control->advance_to(0.412);  // the canvas card's longer bar grows a pixel
    EXPECT_TRUE(shown());
    const auto card = tasks::moved_on(app);
    control->advance_to(0.42);
    EXPECT_TRUE(card());

    const auto then = tasks::moved_on(app);
    show_status(app, "Cancelling…", std::chrono::seconds(0), false);
    // A status text it has not seen is the update's own; one that has run
    // out goes with the next view.
    EXPECT_FALSE(then());
    EXPECT_TRUE(tasks::moved_on(app)());
    finish_work(app, std::move(work));
}

TEST(Tasks, ACancelledScriptLeavesTheDocumentExactlyAsItWas) {
    App app = app_with_history();
    const DocumentState before = state_of(app.active_tab());
    ASSERT_GT(before.history.size(), static_cast<std::size_t>(before.cursor + 1)) << "a redo tail to keep";

    ui::Task run = app.update(msg::SetScriptText{"layer A\nrect 0,0 800,600\nlayer B\nlayer C\n"});
    run = app.update(msg::RunScript{});
    ASSERT_TRUE(holds_work(run));
    EXPECT_TRUE(app.script_running);
    EXPECT_TRUE(tasks::active_document_held(app));
    // Escape cancels the work before it touches anything of the document.
    app.update(msg::EscapePressed{});
    ASSERT_EQ(app.running_tasks.size(), 1u);
    EXPECT_TRUE(app.running_tasks[0].cancelled);
    finish_work(app, std::move(run));
    EXPECT_TRUE(app.running_tasks.empty());
    EXPECT_FALSE(app.script_running);
    EXPECT_EQ(state_of(app.active_tab()), before);

    // Stopped halfway, the same: nothing of what ran comes back.
    run = app.update(msg::RunScript{});
    mesk::progress::Control& control = *app.running_tasks.at(0).control;
    ASSERT_TRUE(std::holds_alternative<ui::Task::Work>(run.entries().at(0).action));
    auto& work = std::get<ui::Task::Work>(run.entries()[0].action);
    ui::Msg finished = [&] {
        // The stop arrives while the run is under way.
        control.request_stop();
        return work.run();
    }();
    app.update(std::move(finished));
    EXPECT_EQ(state_of(app.active_tab()), before);
}

TEST(Tasks, AScriptIsOneStepThatUndoesExactly) {
    App app = app_with_history();
    const DocumentState before = state_of(app.active_tab());
    app.update(msg::SetScriptText{"layer A\nrect 0,0 800,600\nlayer B\nopacity 0.5\n"});
    finish_work(app, app.update(msg::RunScript{}));
    EXPECT_FALSE(app.script_error);
    const auto& doc = app.active_tab().engine.document;
    ASSERT_EQ(doc.layers.size(), before.layers.size() + 2);
    EXPECT_EQ(doc.layers.back().name, "B");
    EXPECT_EQ(doc.history.names().back(), "Run Script");
    EXPECT_EQ(doc.history.cursor() + 1, static_cast<std::int32_t>(doc.history.size()));
    EXPECT_TRUE(app.active_tab().unsaved());
    const DocumentState after = state_of(app.active_tab());
    app.update(msg::Undo{});
    DocumentState undone = state_of(app.active_tab());
    // Undo gives the layers back whole; the history has the step above it.
    EXPECT_EQ(undone.layers, before.layers);
    EXPECT_EQ(undone.pixels, before.pixels);
    EXPECT_EQ(undone.active, before.active);
    app.update(msg::Redo{});
    EXPECT_EQ(state_of(app.active_tab()), after);
}

TEST(Tasks, AHeldDocumentTakesNoEditsButTheWindowStaysUsable) {
    App app = app_with_history();
    app.update(msg::NewDocument{32, 32});
    app.update(msg::SwitchDocument{1});
    const DocumentState before = state_of(app.active_tab());
    app.update(msg::SetScriptText{"layer A\n"});
    ui::Task run = app.update(msg::RunScript{});
    ASSERT_TRUE(tasks::active_document_held(app));

    // An edit of the held document is refused with a word in the status bar.
    for (ui::Msg edit : {ui::Msg(msg::AddLayer{}), ui::Msg(msg::Undo{}), ui::Msg(msg::RunScript{}),
                         ui::Msg(msg::MenuCommand{MenuAction{MenuAction::FlattenImage}})}) {
        app.update(std::move(edit));
        EXPECT_EQ(state_of(app.active_tab()), before);
    }
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->text.starts_with("Running the script…: the document takes no changes"))
        << app.status_message->text;
    EXPECT_EQ(app.running_tasks.size(), 1u);

    // Another tab takes its edits; the menus and the view still answer.
    app.update(msg::SwitchDocument{2});
    EXPECT_FALSE(tasks::active_document_held(app));
    const std::size_t other_layers = app.active_tab().engine.document.layers.size();
    app.update(msg::AddLayer{});
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), other_layers + 1);
    app.update(msg::SwitchDocument{1});
    app.update(msg::ToggleMenu{MenuId::File});
    EXPECT_TRUE(app.open_menu);
    app.update(msg::SetZoom{2.0f});
    EXPECT_FLOAT_EQ(app.active_tab().zoom, 2.0f);

    // The run's result arrives: then the document is free again.
    finish_work(app, std::move(run));
    EXPECT_FALSE(tasks::active_document_held(app));
    EXPECT_EQ(app.active_tab().engine.document.layers.back().name, "A");
}

TEST(Tasks, ClosesWaitForTheWork) {
    App app = app_with_history();
    app.update(msg::NewDocument{32, 32});
    const std::uint64_t held = app.active_tab().serial;
    app.update(msg::SetScriptText{"layer A\n"});
    ui::Task run = app.update(msg::RunScript{});
    ASSERT_EQ(app.documents.size(), 3u);

    // Closing the held document cancels its work; it closes once that stopped.
    app.update(msg::CloseDocument{2});
    EXPECT_EQ(app.documents.size(), 3u);
    EXPECT_TRUE(app.running_tasks.at(0).cancelled);
    finish_work(app, std::move(run));
    EXPECT_EQ(app.documents.size(), 2u);
    EXPECT_FALSE(app.document_by_serial(held));

    // Closing the window waits for a running task too: the unsaved document is
    // then asked about as ever.
    ui::Task open = app.update(msg::OpenFile{test::write_png(test::scratch_dir("tasks-close") / "p.png", 4, 4)});
    app.update(msg::CloseWindow{});
    EXPECT_NE(app.open_dialog.kind, DialogKind::UnsavedChanges);
    EXPECT_TRUE(app.close_window_after_tasks);
    finish_work(app, std::move(open));
    EXPECT_TRUE(app.running_tasks.empty());
    EXPECT_EQ(app.open_dialog.kind, DialogKind::UnsavedChanges);
}
