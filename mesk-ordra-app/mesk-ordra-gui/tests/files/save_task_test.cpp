// Saves, exports and imports run off the window's thread: the document a
// save or an import works on takes no edits meanwhile, the unsaved mark
// clears only once the file is in place, and Cancel leaves the old file, the
// folder and the document exactly as they were.
#include "dispatch_fixture.hpp"
#include "document_state.hpp"
#include "finish_work.hpp"

#include "tasks/run.hpp"

#include <QImage>

#include <fstream>
#include <sstream>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;
namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> folder(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// Runs the work of a task without handing its result to the App yet.
ui::Msg run_alone(const ui::Task& task) {
    const auto* work = std::get_if<ui::Task::Work>(&task.entries().at(0).action);
    EXPECT_TRUE(work);
    return work->run();
}

// A 40 x 30 unsaved document whose file is `name` in `dir`, holding "old".
App app_saving_over(const fs::path& dir, const char* name) {
    App app = app_with_canvas(40, 30);
    std::ofstream(dir / name) << "old";
    app.active_tab().path = dir / name;
    app.active_tab().unrecorded_change = true;
    return app;
}

}  // namespace

TEST(SaveTask, TheFileIsWrittenOffTheWindowsThreadAndOnlyThenIsTheDocumentSaved) {
    const fs::path dir = scratch_dir("save-task");
    App app = app_saving_over(dir, "art.png");
    ui::Task save = app.update(msg::Save{});
    ASSERT_TRUE(holds_work(save));
    ASSERT_EQ(app.running_tasks.size(), 1u);
    EXPECT_EQ(app.running_tasks[0].label, "Saving art.png");
    EXPECT_TRUE(tasks::active_document_held(app));
    EXPECT_TRUE(app.active_tab().unsaved());
    EXPECT_EQ(contents(dir / "art.png"), "old");

    // An edit meanwhile is refused, so the file written is the document.
    const DocumentState before = state_of(app.active_tab());
    app.update(msg::AddLayer{});
    app.update(msg::Save{});
    EXPECT_EQ(state_of(app.active_tab()), before);
    EXPECT_EQ(app.running_tasks.size(), 1u);

    finish_work(app, std::move(save));
    EXPECT_FALSE(app.active_tab().unsaved());
    EXPECT_FALSE(tasks::active_document_held(app));
    QImage png(QString::fromStdString((dir / "art.png").string()), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.width(), 40);
    EXPECT_EQ(png.pixelColor(7, 3).red(), 7);
    EXPECT_EQ(folder(dir), std::vector<std::string>{"art.png"});
}

// A save asked for while a stroke is being painted (its shortcut with the
// button still down) ends the stroke first: the stroke is one history entry,
// the file holds all of it and the document is saved. The release that comes
// while the file is written and the moves after it paint nothing more.
TEST(SaveTask, ASaveAskedForMidStrokeEndsTheStrokeFirst) {
    const fs::path dir = scratch_dir("save-mid-stroke");
    App app = app_saving_over(dir, "art.png");
    DocumentTab& tab = app.active_tab();
    ASSERT_EQ(app.tool_state.tool.kind, mesk::protocol::ToolKind::Brush);
    app.primary_color = pack_rgba(255, 0, 0, 255);
    app.tool_state.brush.size = 4;
    const std::size_t entries = tab.engine.document.history.size();
    press(app, 4, 8);
    for (int i = 1; i <= 10; ++i) drag(app, 4.0f + 2.0f * static_cast<float>(i), 8);

    ui::Task save = app.update(msg::Save{});
    ASSERT_TRUE(holds_work(save));
    EXPECT_TRUE(tasks::active_document_held(app));
    EXPECT_FALSE(app.tool_state.stroke_active);
    app.update(msg::CanvasReleased{});
    finish_work(app, std::move(save));
    drag(app, 30, 24);
    app.update(msg::CanvasReleased{});
    tab.engine.apply_all_finished_strokes();

    EXPECT_FALSE(app.tool_state.stroke_active);
    ASSERT_EQ(tab.engine.document.history.size(), entries + 1);
    EXPECT_FALSE(tab.unsaved());
    QImage png(QString::fromStdString((dir / "art.png").string()), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.pixelColor(4, 8).red(), 255) << "the stroke's start";
    EXPECT_EQ(png.pixelColor(24, 8).red(), 255) << "the stroke's last point before the save";
    const auto red = [&](std::size_t x, std::size_t y) {
        return tab.engine.document.layers[0].pixels[(y * 40 + x) * 4];
    };
    EXPECT_EQ(red(30, 24), 30) << "no paint after the save";
    app.update(msg::Undo{});
    EXPECT_EQ(red(14, 8), 14) << "one undo takes the whole stroke back";
}

// A lasso dragged when the save is asked for is finished first, so its
// selection is made rather than dropped by the held document.
TEST(SaveTask, ASaveAskedForMidLassoFinishesTheSelectionFirst) {
    const fs::path dir = scratch_dir("save-mid-lasso");
    App app = app_saving_over(dir, "art.png");
    app.update(msg::SelectToolGroup{Tool{ToolKind::Lasso}, 3});
    // The canvas hands each point on as a message of its own.
    const auto step = [&](ui::Task task) {
        for (auto& entry : task.entries())
            if (auto* ready = std::get_if<ui::Task::Ready>(&entry.action)) app.update(std::move(ready->message));
    };
    step(press(app, 5, 5));
    for (auto [x, y] : {std::pair{30.0f, 5.0f}, {30.0f, 25.0f}, {5.0f, 25.0f}}) step(drag(app, x, y));
    ASSERT_FALSE(app.active_tab().lasso_points.empty());
    finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(app.tool_state.stroke_active);
    EXPECT_TRUE(app.active_tab().lasso_points.empty());
    const auto& doc = app.active_tab().engine.document;
    ASSERT_TRUE(doc.selection_active && doc.selection_mask) << "the lasso's selection is made";
    EXPECT_EQ((*doc.selection_mask)[15 * 40 + 15], 255) << "inside the lasso";
    EXPECT_FALSE(app.active_tab().unsaved());
}

TEST(SaveTask, CancelKeepsTheOldFileUnlessTheFileWasAlreadyInPlace) {
    struct Case {
        const char* name;
        bool cancel_after_write;
    };
    for (const Case& c : {Case{"art.png", false}, Case{"art.mesk", false}, Case{"art.psd", false},
                          Case{"art.kra", false}, Case{"art.png", true}, Case{"art.mesk", true}}) {
        SCOPED_TRACE(fmt::format("{} cancelled {}", c.name, c.cancel_after_write ? "after the write" : "before it"));
        const fs::path dir = scratch_dir("save-cancel");
        App app = app_saving_over(dir, c.name);
        const DocumentState before = state_of(app.active_tab());
        ui::Task save = app.update(msg::Save{});
        if (!c.cancel_after_write) {
            app.update(msg::EscapePressed{});
            finish_work(app, std::move(save));
            EXPECT_EQ(contents(dir / c.name), "old");
            EXPECT_EQ(state_of(app.active_tab()), before);
            ASSERT_TRUE(app.status_message);
            EXPECT_EQ(app.status_message->text, fmt::format("Saving {}: cancelled", c.name));
        } else {
            // Cancel comes once the file has been renamed into place: the
            // unsaved mark says what is true, that the file is the document.
            ui::Msg finished = run_alone(save);
            app.update(msg::CancelTask{});
            app.update(std::move(finished));
            EXPECT_NE(contents(dir / c.name), "old");
            EXPECT_FALSE(app.active_tab().unsaved());
        }
        EXPECT_TRUE(app.running_tasks.empty());
        EXPECT_FALSE(tasks::active_document_held(app));
        // No temporary file is left beside it.
        EXPECT_EQ(folder(dir), std::vector<std::string>{c.name});
    }
}

TEST(SaveTask, AFailureOpensTheSaveErrorDialogOnceTheWorkHasEnded) {
    const fs::path dir = scratch_dir("save-fail");
    App app = app_with_canvas(20, 10);
    app.active_tab().unrecorded_change = true;
    std::ofstream(dir / "file") << "x";
    app.active_tab().path = dir / "file" / "art.png";
    ui::Task save = app.update(msg::Save{});
    EXPECT_FALSE(app.open_dialog.is_open());
    finish_work(app, std::move(save));
    EXPECT_EQ(app.open_dialog.kind, DialogKind::SaveError);
    ASSERT_TRUE(app.save_failure);
    EXPECT_EQ(app.save_failure->operation, "Save");
    EXPECT_TRUE(app.active_tab().unsaved());
    // An extension no writer takes is refused at once, with no task.
    app.update(msg::CloseDialog{});
    app.active_tab().path = dir / "art.ico";
    EXPECT_FALSE(holds_work(app.update(msg::Save{})));
    ASSERT_TRUE(app.save_failure);
    EXPECT_EQ(app.save_failure->error, "Unsupported save extension: ico");
}

TEST(SaveTask, TheCloseThatAskedForASaveWaitsForTheFile) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "saved");
        const fs::path dir = scratch_dir("save-close");
        App app = app_saving_over(dir, "art.mesk");
        app.update(msg::NewDocument{16, 16});
        app.update(msg::SwitchDocument{0});
        const std::uint64_t serial = app.active_tab().serial;
        app.update(msg::CloseDocument{0});
        ASSERT_EQ(app.open_dialog.kind, DialogKind::UnsavedChanges);
        ui::Task save = app.update(msg::DialogConfirm{});
        ASSERT_TRUE(holds_work(save));
        // Another tab opened meanwhile moves the tabs: the close still finds it.
        app.update(msg::SwitchDocument{1});
        app.update(msg::NewDocument{8, 8});
        EXPECT_TRUE(app.document_by_serial(serial));
        if (cancel) {
            // Escape cancels the work of the document in front.
            app.update(msg::SwitchDocument{0});
            app.update(msg::EscapePressed{});
        }
        finish_work(app, std::move(save));
        EXPECT_EQ(app.document_by_serial(serial) != nullptr, cancel);
        EXPECT_EQ(app.documents.size(), cancel ? 3u : 2u);
        EXPECT_EQ(contents(dir / "art.mesk") == "old", cancel);
        EXPECT_FALSE(app.open_dialog.is_open());
    }
}

TEST(ExportTask, ACancelledExportLeavesNoFileAndTheDocumentEditable) {
    const fs::path dir = scratch_dir("export-task");
    App app = app_with_canvas(24, 16);
    app.pending_file_op = PendingFileOp{PendingFileOp::Kind::Export, false, app.active_tab().serial};
    ui::Task job = app.update(msg::FileDialogResult{dir / "picture.png"});
    ASSERT_TRUE(holds_work(job));
    ASSERT_EQ(app.running_tasks.size(), 1u);
    EXPECT_EQ(app.running_tasks[0].label, "Exporting picture.png");
    // The export works from its own copy of the picture.
    EXPECT_FALSE(tasks::active_document_held(app));
    app.update(msg::EscapePressed{});
    finish_work(app, std::move(job));
    EXPECT_TRUE(folder(dir).empty());
    EXPECT_EQ(app.status_message->text, "Exporting picture.png: cancelled");
}

TEST(ImportTask, TheFileIsReadOffTheWindowsThreadAndCancelLeavesTheDocumentAsItWas) {
    const fs::path dir = scratch_dir("import-task");
    const fs::path png = write_png(dir / "pic.png", 40, 30);
    const fs::path svg = dir / "shape.svg";
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">)"
                          R"(<path d="M2 2 L30 2 L30 20 Z" fill="#ff0000"/></svg>)";
    struct Case {
        PendingFileOp::Kind kind;
        fs::path path;
        const char* status;
    };
    for (const Case& c : {Case{PendingFileOp::Kind::ImportImage, png, "Imported pic.png"},
                          Case{PendingFileOp::Kind::ImportSvg, svg, "Imported 1 SVG shapes"}}) {
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(fmt::format("{} {}", c.path.filename().string(), cancel ? "cancelled" : "imported"));
            App app = app_with_canvas(40, 30);
            const DocumentState before = state_of(app.active_tab());
            app.pending_file_op = PendingFileOp{c.kind, false, app.active_tab().serial};
            ui::Task import = app.update(msg::FileDialogResult{c.path});
            ASSERT_TRUE(holds_work(import));
            EXPECT_TRUE(tasks::active_document_held(app));
            EXPECT_EQ(state_of(app.active_tab()), before);
            if (cancel) app.update(msg::EscapePressed{});
            finish_work(app, std::move(import));
            if (cancel) {
                EXPECT_EQ(state_of(app.active_tab()), before);
                continue;
            }
            const auto& doc = app.active_tab().engine.document;
            EXPECT_EQ(doc.layers.size(), before.layers.size() + 1);
            EXPECT_EQ(doc.active_layer, doc.layers.size() - 1);
            EXPECT_TRUE(app.active_tab().unsaved());
            ASSERT_TRUE(app.status_message);
            EXPECT_TRUE(app.status_message->text.starts_with(c.status)) << app.status_message->text;
            // One step, which undoes exactly.
            app.update(msg::Undo{});
            EXPECT_EQ(state_of(app.active_tab()).pixels, before.pixels);
            EXPECT_EQ(state_of(app.active_tab()).layers, before.layers);
        }
    }
}
