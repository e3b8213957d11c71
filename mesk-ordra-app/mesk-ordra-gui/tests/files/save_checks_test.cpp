// The file behind each tab: one tab per file, and the questions a save in
// place asks before it replaces a file that changed on disk, one that opened
// incompletely, or a picture format that cannot hold the layers.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"

#include "document/file_operations.hpp"
#include "files/save_checks.hpp"
#include "menus/menu_action.hpp"

#include <mesk/io/layer_io.hpp>
#include <mesk/support/files.hpp>
#include <mesk/ui/file_dialog.hpp>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes_of(const fs::path& path) {
    auto read = mesk::files::read_file(path, 1 << 24);
    EXPECT_TRUE(read) << path;
    return read.value_or(std::vector<std::uint8_t>{});
}

// Opens `path` through the Open dialog, as File > Open does.
void open_file(App& app, const fs::path& path) {
    ui::Task dialog = app.update(msg::ShowOpenDialog{});
    auto answer = ui::answer_file_dialog(dialog, path);
    ASSERT_TRUE(answer);
    test::finish_work(app, app.update(std::move(*answer)));
}

// A layer whose pixels differ from what the file holds.
void add_painted_layer(App& app) {
    app.update(msg::AddLayer{});
    DocumentTab& tab = app.active_tab();
    const auto& doc = tab.engine.document;
    mesk::PixelBytes px(std::size_t(doc.width) * doc.height * 4, 0);
    for (std::size_t i = 0; i < px.size(); i += 4) px[i + 2] = 200, px[i + 3] = 255;
    tab.engine.set_active_layer_pixels(std::move(px));
    tab.unrecorded_change = true;
}

std::optional<SaveQuestion> asked(const App& app) {
    if (app.open_dialog != DialogKind::SaveCheck || !app.save_check) return std::nullopt;
    return app.save_check->question;
}

TEST(OneTabPerFile, OpeningAnOpenFileAgainActivatesItsTab) {
    auto dir = scratch_dir("one-tab");
    const fs::path png = write_png(dir / "picture.png", 20, 10);
    fs::create_directories(dir / "sub");
    fs::create_symlink(png, dir / "link.png");
    App app = boot();
    open_file(app, png);
    ASSERT_EQ(app.documents.size(), 2u);
    app.update(msg::NewDocument{30, 30});
    ASSERT_EQ(app.active_document, 2u);
    // Other spellings of the same file, and every road that opens one.
    for (const fs::path& again : {png, dir / "sub" / ".." / "picture.png", dir / "." / "picture.png", dir / "link.png"}) {
        app.update(msg::SwitchDocument{2});
        open_file(app, again);
        EXPECT_EQ(app.documents.size(), 3u) << again;
        EXPECT_EQ(app.active_document, 1u) << again;
    }
    app.update(msg::SwitchDocument{2});
    test::finish_work(app, app.update(msg::MenuCommand{MenuAction::open_recent(png.string())}));
    EXPECT_EQ(app.documents.size(), 3u);
    EXPECT_EQ(app.active_document, 1u);
    // A second open started before the first one's tab joined adds none.
    app.update(msg::SwitchDocument{2});
    App racing = boot();
    ui::Task first = racing.update(msg::MenuCommand{MenuAction::open_recent(png.string())});
    ui::Task second = racing.update(msg::MenuCommand{MenuAction::open_recent(png.string())});
    test::finish_work(racing, std::move(first));
    test::finish_work(racing, std::move(second));
    EXPECT_EQ(racing.documents.size(), 2u);
}

// Two tabs over one file: the one that saved last replaced the other's
// save. Every save in place checks the file is still the one it knows.
TEST(SaveChecks, AFileChangedOnDiskIsNotReplacedWithoutAsking) {
    auto dir = scratch_dir("changed-on-disk");
    const fs::path png = write_png(dir / "picture.png", 20, 10);
    App app = boot();
    open_file(app, png);
    const std::size_t first = app.active_document;
    app.active_tab().unrecorded_change = true;
    // Another tab writes the same file through Save As.
    app.update(msg::NewDocument{20, 10});
    ui::Task dialog = app.update(msg::SaveAs{});
    test::finish_work(app, app.update(*ui::answer_file_dialog(dialog, png)));
    const auto written_by_other = bytes_of(png);

    app.update(msg::SwitchDocument{first});
    test::finish_work(app, app.update(msg::Save{}));
    EXPECT_EQ(asked(app), SaveQuestion::ChangedOnDisk);
    // Cancel: nothing written, the tab still unsaved, and the next save asks again.
    app.update(msg::CloseDialog{});
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.save_check);
    EXPECT_EQ(bytes_of(png), written_by_other);
    EXPECT_TRUE(app.active_tab().unsaved());
    test::finish_work(app, app.update(msg::Save{}));
    EXPECT_EQ(asked(app), SaveQuestion::ChangedOnDisk);
    // Save As... goes to the Save As dialog instead.
    ui::Task save_as = app.update(msg::DialogAlternative{});
    const auto* request = ui::file_dialog_request(save_as);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->title, "Save As");
    app.update(*ui::answer_file_dialog(save_as, std::nullopt));
    EXPECT_EQ(bytes_of(png), written_by_other);
    // Replace writes it; the tab now knows the file and asks no more.
    test::finish_work(app, app.update(msg::Save{}));
    test::finish_work(app, app.update(msg::DialogConfirm{}));
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.active_tab().unsaved());
    EXPECT_NE(bytes_of(png), written_by_other);
    app.active_tab().unrecorded_change = true;
    test::finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(app.open_dialog.is_open());
    // A file removed meanwhile holds nothing to lose: it is written again.
    fs::remove(png);
    test::finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_TRUE(fs::exists(png));
}

TEST(SaveChecks, AFileThatOpenedIncompletelyAsksBeforeItIsReplaced) {
    // A native file cut inside its trailing preview: the layers are whole.
    auto dir = scratch_dir("opened-incompletely");
    const fs::path path = dir / "cut.mesk";
    {
        auto engine = mesk::engine_api::Engine::create("cut", 30, 20, true);
        engine->add_layer_with_pixels("Top", mesk::PixelBytes(30 * 20 * 4, 200), 30, 20);
        ASSERT_TRUE(engine->save_native(path));
        fs::resize_file(path, fs::file_size(path) - 12);
    }
    const auto cut = bytes_of(path);
    App app = boot();
    open_file(app, path);
    ASSERT_EQ(app.documents.size(), 2u);
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), 2u);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_NE(app.status_message->text.find("preview picture is missing"), std::string::npos)
        << app.status_message->text;
    // Untouched, a plain save still asks first; Cancel keeps the file.
    test::finish_work(app, app.update(msg::Save{}));
    EXPECT_EQ(asked(app), SaveQuestion::OpenedIncompletely);
    const auto said = files::save_check_text(SaveQuestion::OpenedIncompletely, app.active_tab());
    EXPECT_NE(said.text.find("preview picture is missing"), std::string::npos) << said.text;
    app.update(msg::CloseDialog{});
    EXPECT_EQ(bytes_of(path), cut);
    // Replace writes a whole file, and later saves ask nothing.
    test::finish_work(app, app.update(msg::Save{}));
    test::finish_work(app, app.update(msg::DialogConfirm{}));
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_GT(bytes_of(path).size(), cut.size());
    auto reopened = mesk::engine_api::Engine::create("x", 1, 1, true);
    auto damage = reopened->open_native(path);
    ASSERT_TRUE(damage) << damage.error();
    EXPECT_TRUE(damage->empty());
    test::finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(app.open_dialog.is_open());
}

TEST(SaveChecks, LayersSavedIntoAPictureFormatAreFlattenedOnlyWhenAgreed) {
    auto dir = scratch_dir("flatten");
    const fs::path png = write_png(dir / "picture.png", 20, 10);
    App app = boot();
    open_file(app, png);
    // The picture's own layer, edited, is what the file holds: no question.
    app.active_tab().unrecorded_change = true;
    test::finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(app.open_dialog.is_open());
    const auto plain_save = bytes_of(png);

    add_painted_layer(app);
    test::finish_work(app, app.update(msg::Save{}));
    ASSERT_EQ(asked(app), SaveQuestion::Flatten);
    const auto said = files::save_check_text(SaveQuestion::Flatten, app.active_tab());
    EXPECT_EQ(said.text, "Flatten 2 layers into PNG? The layers are not kept in this file.");
    EXPECT_EQ(said.go_on, "Save Flattened");
    EXPECT_EQ(said.save_as, "Save As MESK...");
    app.update(msg::CloseDialog{});
    EXPECT_EQ(bytes_of(png), plain_save);
    EXPECT_TRUE(app.active_tab().unsaved());

    // Save As MESK... proposes the native format.
    test::finish_work(app, app.update(msg::Save{}));
    ui::Task save_as = app.update(msg::DialogAlternative{});
    const auto* request = ui::file_dialog_request(save_as);
    ASSERT_TRUE(request);
    ASSERT_FALSE(request->filters.empty());
    EXPECT_EQ(request->filters.front().name, "MESK Native");
    EXPECT_EQ(request->file_name, "picture");
    app.update(*ui::answer_file_dialog(save_as, std::nullopt));
    EXPECT_EQ(bytes_of(png), plain_save);

    // Save Flattened writes the picture, and the answer holds for the tab.
    test::finish_work(app, app.update(msg::Save{}));
    test::finish_work(app, app.update(msg::DialogConfirm{}));
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.active_tab().unsaved());
    auto flat = mesk::io::load_image(png);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->pixels[2], 200);
    add_painted_layer(app);
    test::finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.active_tab().unsaved());
}

// The Unsaved Changes prompt's Save asks the same; Cancel there keeps the
// document open and unsaved, Save Flattened saves and closes it.
TEST(SaveChecks, AClosesSaveAsksTooAndCancelKeepsTheDocument) {
    auto dir = scratch_dir("flatten-close");
    const fs::path png = write_png(dir / "picture.png", 20, 10);
    App app = boot();
    open_file(app, png);
    add_painted_layer(app);
    const auto before = bytes_of(png);
    test::finish_work(app, app.update(msg::CloseDocument{1}));
    ASSERT_EQ(app.open_dialog.kind, DialogKind::UnsavedChanges);
    test::finish_work(app, app.update(msg::DialogConfirm{}));
    ASSERT_EQ(asked(app), SaveQuestion::Flatten);
    app.update(msg::CloseDialog{});
    EXPECT_EQ(app.documents.size(), 2u);
    EXPECT_TRUE(app.documents[1].unsaved());
    EXPECT_FALSE(app.pending_close);
    EXPECT_EQ(bytes_of(png), before);

    test::finish_work(app, app.update(msg::CloseDocument{1}));
    test::finish_work(app, app.update(msg::DialogConfirm{}));
    test::finish_work(app, app.update(msg::DialogConfirm{}));
    EXPECT_EQ(app.documents.size(), 1u);
    EXPECT_NE(bytes_of(png), before);
    EXPECT_FALSE(app.open_dialog.is_open());
}

// A document with its own file and unsaved work, among other tabs: a Save As
// that cannot write, the close prompt's Cancel and opening its file again all
// keep the work, the file and the mark; the close that saves writes the work.
TEST(WorkKept, FailedSaveAsCancelledCloseAndReopenKeepTheEdits) {
    auto dir = scratch_dir("work-kept");
    const fs::path png = write_png(dir / "picture.png", 20, 10);
    App app = boot();
    open_file(app, png);
    app.update(msg::NewDocument{30, 30});
    app.update(msg::SwitchDocument{1});
    test::finish_work(app, app.update(msg::MenuCommand{MenuAction(MenuAction::InvertNegative)}));
    const std::uint64_t serial = app.active_tab().serial;
    const mesk::PixelBytes edited = app.active_tab().engine.document.layers.at(0).pixels;
    const std::size_t entries = app.active_tab().engine.document.history.size();
    ASSERT_EQ(entries, 1u);
    ASSERT_TRUE(app.active_tab().unsaved());
    const auto file = bytes_of(png);
    const auto kept = [&](const char* after) {
        ASSERT_EQ(app.documents.size(), 3u) << after;
        const DocumentTab* tab = app.document_by_serial(serial);
        ASSERT_TRUE(tab) << after;
        EXPECT_EQ(tab->path, png) << after;
        EXPECT_TRUE(tab->unsaved()) << after;
        EXPECT_EQ(tab->engine.document.history.size(), entries) << after;
        EXPECT_EQ(tab->engine.document.layers.at(0).pixels, edited) << after;
        EXPECT_EQ(bytes_of(png), file) << after;
    };

    // Save As into a place no one may write (root included): the window says
    // so, and the tab keeps its own file.
    ui::Task dialog = app.update(msg::SaveAs{});
    auto answer = ui::answer_file_dialog(dialog, fs::path("/proc/mesk-nowhere/picture.png"));
    ASSERT_TRUE(answer);
    test::finish_work(app, app.update(std::move(*answer)));
    EXPECT_EQ(app.open_dialog.kind, DialogKind::SaveError);
    ASSERT_TRUE(app.save_failure);
    EXPECT_FALSE(app.save_failure->error.empty());
    kept("a failed Save As");
    app.update(msg::CloseDialog{});

    // Closing asks; Cancel keeps the tab as it was.
    app.update(msg::SwitchDocument{2});
    test::finish_work(app, app.update(msg::CloseDocument{1}));
    ASSERT_EQ(app.open_dialog.kind, DialogKind::UnsavedChanges);
    app.update(msg::CloseDialog{});
    EXPECT_FALSE(app.pending_close);
    kept("a cancelled close");

    // Opening the file again shows the tab with its edits, not the file.
    app.update(msg::SwitchDocument{2});
    open_file(app, png);
    EXPECT_EQ(app.active_tab().serial, serial);
    kept("opening the file again");

    // The close that saves writes the edits.
    test::finish_work(app, app.update(msg::CloseDocument{app.active_document}));
    ASSERT_EQ(app.open_dialog.kind, DialogKind::UnsavedChanges);
    test::finish_work(app, app.update(msg::DialogConfirm{}));
    EXPECT_EQ(app.documents.size(), 2u);
    EXPECT_FALSE(app.document_by_serial(serial));
    auto written = mesk::io::load_image(png);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->pixels, edited);
}

TEST(SaveChecks, WhatAFlatPictureLoses) {
    auto engine = mesk::engine_api::Engine::create("t", 4, 4, true);
    ASSERT_TRUE(engine);
    const mesk::protocol::Layer plain = engine->document.layers.front();
    const auto loses = [&](auto change) {
        mesk::document::Document doc;
        doc.layers.push_back(plain);
        change(doc.layers.front());
        return files::layers_a_flat_file_loses(doc);
    };
    EXPECT_EQ(loses([](auto&) {}), 0u);
    EXPECT_EQ(loses([](auto& l) { l.visible = false; }), 1u);
    EXPECT_EQ(loses([](auto& l) { l.opacity = 0.5f; }), 1u);
    EXPECT_EQ(loses([](auto& l) { l.blend_mode = mesk::blend::BlendMode::Multiply; }), 1u);
    EXPECT_EQ(loses([](auto& l) { l.mask = mesk::PixelBytes(16, 255); }), 1u);
    EXPECT_EQ(loses([](auto& l) { l.layer_type = mesk::protocol::LayerType::Vector; }), 1u);
}

}  // namespace
