// The road of a file through App::update with scripted dialog answers: open,
// save, Save As, export, import, the one pending dialog, the save failure
// and the closing of documents.
#include "dispatch_fixture.hpp"
#include "finish_work.hpp"

#include "document/file_operations.hpp"
#include "files/dialogs.hpp"
#include "menus/menu_action.hpp"
#include "rendered_now.hpp"

#include <mesk/io/layer_io.hpp>
#include <mesk/io/picture_format.hpp>
#include <mesk/support/known_folders.hpp>
#include <mesk/ui/file_dialog.hpp>

#include <QImage>

#include <fstream>

using namespace mesk::ordra_gui;
using namespace mesk::ordra_gui::test;
namespace ui = mesk::ui;
namespace fs = std::filesystem;

namespace {

// The tests below count on what this App starts with: one document of 800 x 600 holding one layer.
// That is why an opened file is checked as document 2 and an import as layer 2.
App fresh() { return boot(); }

// Answers the dialog a task shows and hands the answer to the App.
ui::Task answer(App& app, const ui::Task& dialog, std::optional<fs::path> path) {
    // An empty path stands for a cancelled dialog. The helper returns a Task, so it can't use
    // ASSERT, which returns nothing; it records the failure with EXPECT and hands back an empty
    // task so that the calling test can go on.
    auto message = ui::answer_file_dialog(dialog, std::move(path));
    EXPECT_TRUE(message) << "the task shows no file dialog";
    return message ? app.update(std::move(*message)) : ui::Task::none();
}

ui::Task choose(App& app, ui::Msg opener, std::optional<fs::path> path) {
    // Two updates make one road: the opener shows the dialog and notes the pending operation, and
    // the answer is then read in the light of that note. The returned task is the one from the
    // answer, and it may still hold background work to run.
    ui::Task dialog = app.update(std::move(opener));
    return answer(app, dialog, std::move(path));
}

// Runs a task's background work and hands its message to the App.
void run_work(App& app, const ui::Task& task) {
    // An ASSERT here leaves only this helper, not the test that called it, so the caller's own
    // checks still run after a failure.
    ASSERT_EQ(task.entries().size(), 1u);
    // The work runs on the test's own thread, so nothing has to wait for it. The message it
    // returns is fed straight to update, which is where the result reaches the App.
    const auto* work = std::get_if<ui::Task::Work>(&task.entries()[0].action);
    ASSERT_TRUE(work);
    app.update(work->run());
}

// The names keep the order of the filters, so comparing the lists also checks the order the dialog
// shows them in.
std::vector<std::string> filter_names(const ui::FileDialogRequest& r) {
    std::vector<std::string> names;
    for (const auto& f : r.filters) names.push_back(f.name);
    return names;
}

// A 30 x 20 document of two layers ("Background" and an opaque "Top") saved
// by `write`.
template <class Write>
fs::path layered_file(const fs::path& path, Write write) {
    // `write` is a template parameter because the callers pass lambdas around different engine
    // calls; all it has to return is something that tests true on success. The check is an EXPECT
    // because the helper returns the path.
    auto engine = mesk::engine_api::Engine::create("layered", 30, 20, true);
    mesk::PixelBytes px(30 * 20 * 4, 0);
    // Both assignments belong to the loop body, joined by a comma. Each step of four bytes is one
    // RGBA pixel, so every pixel becomes (220, 0, 0, 255), an opaque red.
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 220, px[i + 3] = 255;
    engine->add_layer_with_pixels("Top", std::move(px), 30, 20);
    EXPECT_TRUE(write(*engine, path));
    return path;
}

TEST(FileRoad, OpenShowsTheDialogAndOpensEachKindAsANewActiveTab) {
    auto dir = scratch_dir("road-open");
    struct Case {
        fs::path path;
        std::uint32_t width;
        std::size_t layers;
    };
    // The width tells the files apart from the 800-wide starting document: the plain picture is 40
    // wide with one layer, and the three layered files are 30 wide and must come back with both
    // layers, not flattened.
    const std::vector<Case> cases = {
        {write_png(dir / "picture.png", 40, 30), 40, 1},
        {layered_file(dir / "doc.mesk", [](auto& e, const fs::path& p) { return e.save_native(p); }), 30, 2},
        {layered_file(dir / "art.psd", [](auto& e, const fs::path& p) { return e.export_psd(p.string()); }), 30, 2},
        {layered_file(dir / "art.kra", [](auto& e, const fs::path& p) { return e.export_kra(p); }), 30, 2},
    };
    for (const Case& c : cases) {
        // A new App for each case keeps the counts fixed: the starting document plus the opened
        // one makes two, and the opened one has index 1.
        App app = fresh();
        ui::Task dialog = app.update(msg::ShowOpenDialog{});
        // The request is a pointer taken from `dialog`, so the task has to stay alive while the
        // title and the filters are read.
        const ui::FileDialogRequest* request = ui::file_dialog_request(dialog);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->title, "Open Image");
        EXPECT_EQ(filter_names(*request),
                  (std::vector<std::string>{"All Supported Types", "Images", "MESK Native", "Photoshop", "Krita"}));
        EXPECT_TRUE(rendered_now(app, [&] { return test::finish_work(app, answer(app, dialog, c.path)); })) << c.path;
        ASSERT_EQ(app.documents.size(), 2u) << c.path;
        EXPECT_EQ(app.active_document, 1u);
        const DocumentTab& tab = app.active_tab();
        EXPECT_EQ(tab.name, c.path.filename().string());
        EXPECT_EQ(tab.path, c.path);
        EXPECT_FALSE(tab.unsaved());
        EXPECT_EQ(tab.engine.document.width, c.width) << c.path;
        EXPECT_EQ(tab.engine.document.layers.size(), c.layers) << c.path;
        EXPECT_EQ(tab.layer_rows.size(), c.layers) << c.path;
        ASSERT_FALSE(app.recent_files.empty());
        EXPECT_EQ(app.recent_files.front().path, c.path.string());
        // A pending operation left behind would make the App refuse the next dialog, as
        // OneDialogAtATimeAndACancelForgetsIt shows.
        EXPECT_FALSE(app.pending_file_op);
    }
}

TEST(FileRoad, AFailedOpenLeavesTheTabsAsTheyWereAndSaysWhy) {
    auto dir = scratch_dir("road-open-fail");
    std::ofstream(dir / "broken.png") << "not a picture";
    // These four bytes are the signature a Photoshop file starts with. The file looks right at its
    // start and then ends, so the failure comes from reading it and not from its name.
    std::ofstream(dir / "broken.psd") << "8BPS";
    // A native file cut in half.
    layered_file(dir / "cut.mesk", [](auto& e, const fs::path& p) { return e.save_native(p); });
    // Half of a file that was written correctly keeps a valid beginning, which makes this a
    // different failure from the one of a file that was never of its kind.
    fs::resize_file(dir / "cut.mesk", fs::file_size(dir / "cut.mesk") / 2);
    for (const fs::path& path : {dir / "broken.png", dir / "broken.psd", dir / "missing.kra", dir / "cut.mesk"}) {
        App app = fresh();
        // Two documents with the first one active make a wrong side effect visible: an added tab
        // would change the count, and a switch of tabs would change the active index from 0.
        app.update(msg::NewDocument{100, 50});
        app.update(msg::SwitchDocument{0});
        EXPECT_TRUE(test::finish_work(app, choose(app, msg::ShowOpenDialog{}, path)).is_none());
        EXPECT_EQ(app.documents.size(), 2u) << path;
        EXPECT_EQ(app.active_document, 0u);
        EXPECT_FALSE(app.pending_file_op);
        ASSERT_TRUE(app.status_message) << path;
        EXPECT_TRUE(app.status_message->text.starts_with("Could not open " + path.filename().string() + ": "))
            << app.status_message->text;
        // The prefix check alone would pass with nothing after the colon. The text has to be
        // longer than the prefix, so some reason must follow.
        EXPECT_GT(app.status_message->text.size(), ("Could not open " + path.filename().string() + ": ").size());
        EXPECT_TRUE(app.status_message->warning);
    }
    // The same from the recent files, and from the command line, where the
    // message outlasts the wait for the window.
    App recent = fresh();
    // A recent file that exists goes the whole way and needs its work finished before the message
    // is there. The missing file further down is answered within update itself, so its message is
    // read without finish_work.
    test::finish_work(recent, recent.update(msg::MenuCommand{MenuAction::open_recent((dir / "broken.png").string())}));
    ASSERT_TRUE(recent.status_message);
    EXPECT_TRUE(recent.status_message->text.starts_with("Could not open broken.png: "));
    recent.update(msg::MenuCommand{MenuAction::open_recent((dir / "gone.png").string())});
    EXPECT_EQ(recent.status_message->text, "Could not open gone.png: the file no longer exists");

    // App::create returns a pair whose first part is the App, and it is moved out. The file that
    // failed must not leave its path on the starting document, or a later Save would go to that
    // path.
    App started = std::move(App::create(dir / "broken.psd", std::nullopt).first);
    EXPECT_EQ(started.documents.size(), 1u);
    EXPECT_FALSE(started.active_tab().path);
    ASSERT_TRUE(started.status_message);
    EXPECT_TRUE(started.status_message->text.starts_with("Could not open broken.psd: "));
    started.update(msg::Ignored{});
    ASSERT_TRUE(started.status_message) << "kept however long the window takes";
    started.update(msg::WindowOpened{1});
    ASSERT_TRUE(started.status_message);
    // The expiry is set against the clock of the moment the window opens, so the test brackets it:
    // more than five seconds ahead and less than a minute. An exact value would depend on how fast
    // the test runs.
    EXPECT_GT(started.status_message->expiry, std::chrono::steady_clock::now() + std::chrono::seconds(5));
    EXPECT_LT(started.status_message->expiry, std::chrono::steady_clock::now() + std::chrono::minutes(1));
}

// Breaks the data of the archive entry whose name ends with `suffix`: its
// first byte starts a deflate block of a type that does not exist (or, stored,
// no longer begins its tile header).
void damage_entry(const fs::path& kra, std::string_view suffix) {
    // The whole archive is read into memory, one byte is changed and the same number of bytes is
    // written back. As no size or offset moves, the archive's directory still points to the right
    // places.
    std::ifstream in(kra, std::ios::binary);
    std::vector<char> zip{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The file has to be closed here because the same path is truncated and written at the end of
    // this function.
    in.close();
    const auto le16 = [&](std::size_t at) {
        // The casts to unsigned char keep bytes from 0x80 up from turning into negative numbers.
        // The low byte comes first: the bytes 0x2c 0x01 give 0x2c + 0x01 * 256 = 300.
        return static_cast<std::size_t>(static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8);
    };
    std::size_t damaged = 0;
    // A local entry header has 30 fixed bytes before its name, so the scan stops where a full
    // header no longer fits. That also keeps the two length fields, at offsets 26 and 28, within
    // the data.
    for (std::size_t at = 0; at + 30 <= zip.size(); ++at) {
        // This signature marks only the local headers, the ones that stand in front of the data.
        // The directory at the end of a zip repeats the names under another signature, so an entry
        // is not counted a second time there.
        if (std::string_view(zip.data() + at, 4) != std::string_view("PK\x03\x04", 4)) continue;
        const std::size_t name_len = le16(at + 26), extra_len = le16(at + 28);
        if (!std::string_view(zip.data() + at + 30, name_len).ends_with(suffix)) continue;
        // The data begins after the fixed header, the name and the extra field. For the
        // 15-character name "x/layers/layer1" with no extra field that is at + 45. The low three
        // bits of 0xff read as a last block of type 3, which deflate reserves.
        zip[at + 30 + name_len + extra_len] = static_cast<char>(0xff);
        ++damaged;
    }
    // A suffix that matched no entry, or more than one, would make the calling test check
    // something else than it says. The check stands before the write, so the file is left as it
    // was in that case.
    ASSERT_EQ(damaged, 1u);
    std::ofstream(kra, std::ios::binary | std::ios::trunc).write(zip.data(), static_cast<std::streamsize>(zip.size()));
}

TEST(FileRoad, AKraLayerWhoseDataCannotBeReadOpensEmptyAndTheWindowNamesIt) {
    // A white background under a red layer, one of them damaged.
    auto dir = scratch_dir("road-open-damaged");
    const fs::path kra = dir / "art.kra";
    {
        // The background has to have visible pixels here. A transparent one would count as a
        // second empty layer, and the test could no longer tell the damaged layer from the whole
        // one.
        auto engine = mesk::engine_api::Engine::create("layered", 30, 20, false);
        mesk::PixelBytes px(30 * 20 * 4, 0);
        for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 220, px[i + 3] = 255;
        engine->add_layer_with_pixels("Top", std::move(px), 30, 20);
        ASSERT_TRUE(engine->export_kra(kra));
    }
    // The match is on the end of the name, so the folder in front of it doesn't matter, and
    // neither an entry "layer10" nor one with a further extension is taken for "layer1".
    damage_entry(kra, "/layers/layer1");
    // Each byte has to be zero, the colours as well as the alpha. A layer with an empty pixel
    // buffer passes too, since all_of is true for an empty range.
    const auto transparent = [](const mesk::protocol::Layer& l) {
        return std::all_of(l.pixels.begin(), l.pixels.end(), [](std::uint8_t b) { return b == 0; });
    };
    App app = fresh();
    EXPECT_TRUE(rendered_now(app, [&] { return test::finish_work(app, choose(app, msg::ShowOpenDialog{}, kra)); }));
    ASSERT_EQ(app.documents.size(), 2u);
    const auto& layers = app.active_tab().engine.document.layers;
    ASSERT_EQ(layers.size(), 2u);
    // The damaged layer is found by its pixels and not by an index, so the test does not depend on
    // which of the two layers the archive calls "layer1". Its name then goes into the expected
    // message.
    const auto damaged = std::ranges::find_if(layers, transparent);
    ASSERT_NE(damaged, layers.end());
    EXPECT_EQ(std::ranges::count_if(layers, transparent), 1) << "the other layer keeps its pixels";
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    const std::string expected = "Opened art.kra, but not all of it could be read: layer '" + damaged->name +
                                 "' opened empty: its pixel data could not be read (";
    EXPECT_TRUE(app.status_message->text.starts_with(expected)) << app.status_message->text;
    // The document differs from its file: the layer's data is not in it.
    EXPECT_TRUE(app.active_tab().unsaved());
    // A plain save of the untouched document would write the damaged layer
    // empty over its data: it asks first, and Cancel leaves the file alone.
    const auto damaged_size = fs::file_size(kra);
    const auto damaged_time = fs::last_write_time(kra);
    app.update(msg::Save{});
    EXPECT_EQ(app.open_dialog.kind, DialogKind::SaveCheck);
    ASSERT_TRUE(app.save_check);
    EXPECT_EQ(app.save_check->question, SaveQuestion::OpenedIncompletely);
    app.update(msg::CloseDialog{});
    EXPECT_EQ(fs::file_size(kra), damaged_size);
    EXPECT_EQ(fs::last_write_time(kra), damaged_time);

    // The same on the command line, where the message waits for the window.
    App started = std::move(App::create(kra, std::nullopt).first);
    ASSERT_EQ(started.active_tab().engine.document.layers.size(), 2u);
    ASSERT_TRUE(started.status_message);
    EXPECT_TRUE(started.status_message->text.starts_with(expected)) << started.status_message->text;
    EXPECT_FALSE(started.active_tab().open_losses.empty());
}

TEST(FileRoad, AKritaFileWithFilterLayersNoAdjustmentHoldsOpensWithoutThem) {
    // Krita's own file: a paint layer under an Invert filter layer and five
    // filter layers no adjustment of ours holds (Levels, Threshold, ...).
    auto dir = scratch_dir("road-open-filter-layers");
    const fs::path kra = dir / "filters.kra";
    // The test works on a copy in its scratch folder, so the Save below can't reach the shared
    // test file. An earlier run may have left a copy behind, which is why an existing one is
    // overwritten.
    fs::copy_file(
        (fs::path(MESK_TEST_DATA_DIR) / "../../../../mesk-kra/tests/data/krita_filter_layers.kra").lexically_normal(),
        kra, fs::copy_options::overwrite_existing);
    App app = fresh();
    EXPECT_TRUE(rendered_now(app, [&] { return test::finish_work(app, choose(app, msg::ShowOpenDialog{}, kra)); }));
    ASSERT_EQ(app.documents.size(), 2u);
    std::vector<std::string> names;
    // The layers are listed from the bottom up, so "Paint" comes before the "Invert" that lies
    // over it.
    for (const auto& l : app.active_tab().engine.document.layers) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Paint", "Invert"}));
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_TRUE(app.status_message->text.starts_with(
        "Opened filters.kra, but not all of it could be read: filter layer 'Gradient map' was left out: "))
        << app.status_message->text;
    // Five layers are left out. The message spells out three of them, the first being 'Gradient
    // map', and only counts the rest: 5 - 3 = 2.
    EXPECT_TRUE(app.status_message->text.ends_with("; and 2 more")) << app.status_message->text;
    // Saved, the file would lose those layers: the document is marked, and
    // a save in place asks first.
    EXPECT_TRUE(app.active_tab().unsaved());
    app.update(msg::Save{});
    ASSERT_TRUE(app.save_check);
    EXPECT_EQ(app.save_check->question, SaveQuestion::OpenedIncompletely);
}

TEST(FileRoad, OneDialogAtATimeAndACancelForgetsIt) {
    App app = fresh();
    ui::Task open = app.update(msg::ShowOpenDialog{});
    ASSERT_TRUE(ui::file_dialog_request(open));
    // Each message is copied out of the list because the elements of an initializer list are const
    // and can't be moved from.
    for (ui::Msg again : {ui::Msg(msg::ShowOpenDialog{}), ui::Msg(msg::RequestOpen{}), ui::Msg(msg::ShowExportDialog{}),
                          ui::Msg(msg::SaveAs{})}) {
        EXPECT_TRUE(app.update(std::move(again)).is_none());
        // A refused opener must also leave the kind as it was. If Save As replaced it here, the
        // answer to the Open dialog still on screen would be taken as a path to save to.
        EXPECT_EQ(app.pending_file_op, (PendingFileOp{PendingFileOp::Kind::Open}));
    }
    // The value is set by hand to stand for a document whose closing waits on the dialog. A cancel
    // must forget it too, or a later save would close a document nobody asked to close any more.
    app.pending_close = 0;
    answer(app, open, std::nullopt);
    EXPECT_FALSE(app.pending_file_op);
    EXPECT_FALSE(app.pending_close);
    // This shows that the cancel has freed the way for a new dialog. It also leaves an Open
    // pending, which is cleared by hand next so that the following answer finds nobody waiting.
    EXPECT_TRUE(ui::file_dialog_request(app.update(msg::RequestOpen{})));
    // An answer nobody waits for changes nothing.
    app.pending_file_op.reset();
    app.update(msg::FileDialogResult{fs::path("/nowhere/x.png")});
    EXPECT_EQ(app.documents.size(), 1u);
}

TEST(FileRoad, SaveAsProposesTheDocumentsOwnFormatNameAndFolder) {
    struct Case {
        std::optional<fs::path> path;
        std::string first;
        std::optional<std::string> name;
        std::optional<fs::path> folder;
    };
    // No path gives the native format and "Untitled". "cat.TIF" finds TIFF whatever the case of
    // its extension. "old.ora" has no filter among the save formats, so the native one takes its
    // place while the name and the folder stay. A relative folder stays relative.
    for (const Case& c : {Case{std::nullopt, "MESK Native", "Untitled", std::nullopt},
                          Case{fs::path("art/cat.TIF"), "TIFF", "cat", fs::path("art")},
                          Case{fs::path("/x/old.ora"), "MESK Native", "old", fs::path("/x")},
                          Case{fs::path("/x/p.jpeg"), "JPEG", "p", fs::path("/x")}}) {
        App app = fresh();
        app.active_tab().path = c.path;
        ui::Task dialog = app.update(msg::SaveAs{});
        const auto* r = ui::file_dialog_request(dialog);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind, ui::FileDialogKind::SaveFile);
        EXPECT_EQ(r->title, "Save As");
        EXPECT_EQ(r->file_name, c.name);
        EXPECT_EQ(r->folder, c.folder);
        auto names = filter_names(*r);
        // Twelve formats and the closing "All Supported Types" make 13. As the proposed format
        // stands first and occurs once, it has been moved to the front and not added a second
        // time.
        ASSERT_EQ(names.size(), 13u);
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), "All Supported Types");
        EXPECT_EQ(std::count(names.begin(), names.end(), c.first), 1);
    }
    const auto plain = files::save_as_dialog_request("mesk", "Untitled", std::nullopt);
    EXPECT_EQ(filter_names(plain), (std::vector<std::string>{"MESK Native", "Photoshop", "Krita", "PNG", "JPEG", "WebP",
                                                             "AVIF", "BMP", "GIF", "TIFF", "TGA", "OpenEXR",
                                                             "All Supported Types"}));
    EXPECT_EQ(filter_names(files::export_dialog_request()),
              (std::vector<std::string>{"PNG", "JPEG", "WebP", "AVIF", "BMP", "GIF", "TIFF", "TGA", "OpenEXR"}));
    // The extensions are copied by value: the request is a temporary that is gone after this
    // statement, and a reference into it would dangle.
    const auto import = files::import_image_dialog_request().filters.at(0).extensions;
    EXPECT_NE(std::find(import.begin(), import.end(), "kra"), import.end());
    EXPECT_EQ(std::find(import.begin(), import.end(), "mesk"), import.end());
}

TEST(FileRoad, OpenOffersEveryPictureTheLoaderTakesAndSaveListsOnlyWhatTheWindowWrites) {
    // The first filter of that name decides. If there is none the answer is false, so a renamed or
    // dropped filter fails the test just as a missing extension does.
    const auto offered = [](const ui::FileDialogRequest& r, std::string_view filter, std::string_view ext) {
        for (const auto& f : r.filters)
            if (f.name == filter) return std::ranges::find(f.extensions, ext) != f.extensions.end();
        return false;
    };
    const auto open = files::open_dialog_request();
    const auto import = files::import_image_dialog_request();
    // The loop runs over the loader's own list, so a format added to the loader has to appear in
    // both dialogs as well. The fixed list after it catches the opposite case, an extension that
    // drops out of the loader's list.
    for (const std::string& ext : mesk::io::load_extensions()) {
        EXPECT_TRUE(mesk::io::load_format_for_extension(ext)) << ext;
        EXPECT_TRUE(offered(open, "All Supported Types", ext)) << ext;
        EXPECT_TRUE(offered(open, "Images", ext)) << ext;
        EXPECT_TRUE(offered(import, "Images", ext)) << ext;
    }
    for (const char* ext : {"jfif", "apng", "ppm", "pgm", "pbm", "pam", "ff"}) EXPECT_TRUE(offered(open, "Images", ext)) << ext;

    // Each picture extension of Save As is one the window saves flattened and
    // the picture saver writes, and Export offers the same ones.
    const auto save_as = files::save_as_dialog_request("mesk", "Untitled", std::nullopt);
    const auto& all = save_as.filters.back().extensions;
    std::vector<std::string> exported;
    for (const auto& f : files::export_dialog_request().filters)
        exported.insert(exported.end(), f.extensions.begin(), f.extensions.end());
    std::vector<std::string> pictures;
    for (const std::string& ext : all) {
        // These three keep layers and have writers of their own. The extensions that remain must
        // be flat pictures.
        if (ext == "mesk" || ext == "psd" || ext == "kra") continue;
        pictures.push_back(ext);
        EXPECT_TRUE(is_flat_picture_extension(ext)) << ext;
        EXPECT_TRUE(mesk::io::save_format_for_extension(ext)) << ext;
        EXPECT_TRUE(document_writer(fs::path("/x/a." + ext))) << ext;
    }
    // The comparison covers the order and any duplicates too, so the two dialogs have to list
    // their picture extensions in the same sequence. The nine formats of Export come to 11
    // extensions because a format may have more than one.
    EXPECT_EQ(pictures, exported);
    EXPECT_EQ(pictures.size(), 11u);
    // Being readable does not make a format writable: "ff" is among the pictures Open offers
    // above, and here it must have no writer.
    for (const char* ext : {"qoi", "ico", "dds", "ff"}) {
        EXPECT_FALSE(is_flat_picture_extension(ext)) << ext;
        EXPECT_FALSE(document_writer(fs::path(std::string("/x/a.") + ext))) << ext;
    }
}

TEST(FileRoad, SaveAsWithoutAnExtensionKeepsTheDocumentsFormatOrTakesTheNativeOne) {
    auto dir = scratch_dir("road-save-as");
    {
        App app = fresh();
        // The flag makes the document count as unsaved, so that the later check of unsaved() shows
        // the save has cleared it.
        app.active_tab().unrecorded_change = true;
        test::finish_work(app, choose(app, msg::SaveAs{}, dir / "first"));
        EXPECT_EQ(app.active_tab().path, dir / "first.mesk");
        EXPECT_EQ(app.active_tab().name, "first.mesk");
        EXPECT_FALSE(app.active_tab().unsaved());
        EXPECT_EQ(app.recent_files.front().path, (dir / "first.mesk").string());
        // Opening the file as a native one in a throwaway engine proves its content. The extension
        // alone would only prove its name.
        EXPECT_TRUE(mesk::engine_api::Engine::create("x", 1, 1, true)->open_native(dir / "first.mesk"));
    }
    {
        App app = fresh();
        // The document now comes from a .psd, so the name "second" must take that extension and
        // not the native one. Two layers after reading it back show that it was not flattened
        // either.
        test::finish_work(app, choose(app, msg::ShowOpenDialog{},
                                      layered_file(dir / "art.psd",
                                                   [](auto& e, const fs::path& p) { return e.export_psd(p.string()); })));
        test::finish_work(app, choose(app, msg::SaveAs{}, dir / "second"));
        EXPECT_EQ(app.active_tab().path, dir / "second.psd");
        auto reopened = mesk::engine_api::Engine::create("x", 1, 1, true);
        ASSERT_TRUE(reopened->import_psd((dir / "second.psd").string()));
        EXPECT_EQ(reopened->document.layers.size(), 2u);
    }
}

TEST(FileRoad, AFailedSaveOpensTheSaveErrorDialogWithAFreeCopyPath) {
    auto dir = scratch_dir("road-save-fail");
    App app = fresh();
    app.active_tab().unrecorded_change = true;
    // No work has to be finished here: the extension is refused while the answer is handled,
    // before any writing starts. The document keeps its unsaved mark and gets no path.
    choose(app, msg::SaveAs{}, dir / "picture.ico");
    EXPECT_EQ(app.open_dialog.kind, DialogKind::SaveError);
    ASSERT_TRUE(app.save_failure);
    EXPECT_EQ(app.save_failure->operation, "Save As");
    EXPECT_EQ(app.save_failure->error, "Unsupported save extension: ico");
    EXPECT_EQ(app.save_failure->path, dir / "picture.ico");
    EXPECT_EQ(app.save_failure->suggested_path.filename(), "picture_copy.ico");
    EXPECT_TRUE(app.active_tab().unsaved());
    EXPECT_FALSE(app.active_tab().path);

    // Close drops the record; the document stays unsaved.
    app.update(msg::CloseDialog{});
    EXPECT_FALSE(app.save_failure);
    EXPECT_FALSE(app.open_dialog.is_open());

    // A plain Save to a path that cannot be written: Try Again fails the same
    // way, Save to Suggested Path writes the copy and adopts it.
    std::ofstream(dir / "file") << "x";
    // A path below something that is a plain file can't be created, whatever rights the test runs
    // with. This makes the failure certain on each machine.
    app.active_tab().path = dir / "file" / "art.png";
    test::finish_work(app, app.update(msg::Save{}));
    ASSERT_TRUE(app.save_failure);
    EXPECT_EQ(app.save_failure->operation, "Save");
    // In this dialog DialogAlternative tries the same path again and DialogConfirm takes the
    // suggested one. The second failure must leave a new record, because the confirm below reads
    // its suggested path.
    test::finish_work(app, app.update(msg::DialogAlternative{}));
    EXPECT_EQ(app.open_dialog.kind, DialogKind::SaveError);
    ASSERT_TRUE(app.save_failure);
    // This is a copy and not a reference, since the successful save clears the record it comes
    // from.
    const fs::path copy = app.save_failure->suggested_path;
    EXPECT_FALSE(fs::exists(copy));
    test::finish_work(app, app.update(msg::DialogConfirm{}));
    EXPECT_FALSE(app.open_dialog.is_open());
    EXPECT_FALSE(app.save_failure);
    EXPECT_EQ(app.active_tab().path, copy);
    EXPECT_FALSE(app.active_tab().unsaved());
    EXPECT_TRUE(mesk::io::load_image(copy));
    // The suggested path lies in the user's profile folder and not in the scratch folder, so the
    // file has to be removed by hand.
    fs::remove(copy);
}

TEST(FileRoad, SaveToPathChoosesTheWriterByExtension) {
    auto dir = scratch_dir("road-save-ext");
    App app = app_with_canvas(20, 10);
    struct Case {
        const char* name;
        std::string error;
    };
    // ".mesk" counts as a name without an extension: the standard path class takes a leading dot
    // as part of the stem. It therefore gets the same error as "picture". An empty error string
    // stands for a save that worked.
    for (const Case& c : {Case{"picture.PNG", ""}, Case{"picture.mesk", ""},
                          Case{"picture.ico", "Unsupported save extension: ico"},
                          Case{"picture", "Save As requires a supported file extension"},
                          Case{".mesk", "Save As requires a supported file extension"}}) {
        auto saved = save_document_to_path(app.documents, 0, dir / c.name);
        EXPECT_EQ(saved ? std::string() : saved.error(), c.error) << c.name;
    }
    QImage png(QString::fromStdString((dir / "picture.PNG").string()), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.width(), 20);
    // The test canvas holds its own coordinates, red for x and green for y, with blue at 100. So
    // column 7 must read back as red 7, which also shows that the picture was not shifted or
    // mirrored.
    EXPECT_EQ(png.pixelColor(7, 3).red(), 7);
}

TEST(SuggestedCopyPath, StripsEarlierCopiesAndNeverNamesAnExistingFile) {
    const fs::path home = *mesk::known_folders::get(mesk::known_folders::Folder::Profile);
    // The suggestions go to the profile folder, which need not exist yet where the tests run.
    fs::create_directories(home);
    struct Case {
        fs::path from;
        const char* want;
    };
    // "Cat_copy_copy" loses both endings and gets one back: "Cat_copy". "Cat_copy__" does not end
    // in "_copy", so only its underscores go and the result is "Cat_copy_copy". The stem "_copy"
    // leaves nothing, which gives "untitled", and a name without an extension gets the native one.
    for (const Case& c : {Case{"/a/Cat_copy_copy.PNG", "Cat_copy.PNG"}, Case{"/a/Cat_copy__.PNG", "Cat_copy_copy.PNG"},
                          Case{"/a/sketch.kra", "sketch_copy.kra"}, Case{"/a/_copy.png", "untitled_copy.png"},
                          Case{"/a/", "untitled_copy.mesk"}, Case{"notes", "notes_copy.mesk"}})
        EXPECT_EQ(suggested_copy_path(c.from), home / c.want) << c.from;
    // A taken name moves on to _copy2, _copy3: the document's own file (a
    // copy already) is never proposed for its copy.
    std::ofstream(home / "plan_copy.png") << "x";
    std::ofstream(home / "plan_copy2.png") << "x";
    // The stem "plan_copy" is first cut back to "plan". Then "plan_copy.png" and "plan_copy2.png"
    // are found taken, so the answer is "plan_copy3.png" and not "plan_copy_copy.png".
    EXPECT_EQ(suggested_copy_path(home / "plan_copy.png"), home / "plan_copy3.png");
    fs::remove(home / "plan_copy.png");
    fs::remove(home / "plan_copy2.png");
}

TEST(FileRoad, ExportChecksTheExtensionThenWritesInTheBackground) {
    auto dir = scratch_dir("road-export");
    App app = app_with_canvas(24, 16);
    ui::Task dialog = app.update(msg::ShowExportDialog{});
    ASSERT_TRUE(ui::file_dialog_request(dialog));
    EXPECT_EQ(ui::file_dialog_request(dialog)->title, "Export Image");
    // The answer only checks the extension, sets the "Exporting" message and returns the work.
    // That is why this message can be seen before run_work and "Export complete" after it.
    ui::Task job = answer(app, dialog, dir / "picture.JPG");
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Exporting picture.JPG…");
    EXPECT_FALSE(app.status_message->warning);
    run_work(app, job);
    EXPECT_EQ(app.status_message->text, "Export complete");
    EXPECT_FALSE(app.active_tab().unsaved());
    QImage jpeg(QString::fromStdString((dir / "picture.JPG").string()), "JPEG");
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_EQ(jpeg.width(), 24);
    EXPECT_EQ(jpeg.height(), 16);
    // JPEG changes the values a little, so blue is compared with the canvas's 100 within a
    // tolerance. The PNG test above can ask for the exact value.
    EXPECT_NEAR(jpeg.pixelColor(2, 2).blue(), 100, 12);

    // The refusal comes before any work is made: the task is empty and no file appears. The
    // layered formats are refused here although Save As writes them.
    for (const char* refused : {"picture.psd", "picture", "picture.mesk"}) {
        EXPECT_TRUE(choose(app, msg::ShowExportDialog{}, dir / refused).is_none()) << refused;
        EXPECT_EQ(app.status_message->text, "Export requires a supported raster file extension");
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_FALSE(fs::exists(dir / refused));
    }
    // The writer's own failure comes back as the finished message.
    std::ofstream(dir / "plain-file") << "x";
    // The extension is fine, so the export starts. That the path can't be written is only known
    // once the work runs, and the failure has to travel back in its message.
    run_work(app, choose(app, msg::ShowExportDialog{}, dir / "plain-file" / "x.png"));
    EXPECT_TRUE(app.status_message->text.starts_with("Export failed: ")) << app.status_message->text;
    EXPECT_TRUE(app.status_message->warning);
}

TEST(FileRoad, ImportedPicturesBecomeLayersAndSizesThatDifferWarn) {
    auto dir = scratch_dir("road-import");
    struct Case {
        std::uint32_t w, h;
        std::string status;
        bool warning;
    };
    // The first picture is exactly as large as the starting canvas of 800 x 600, so it brings no
    // warning. The second is larger on both sides, so the message gives both sizes and is marked
    // as a warning.
    for (const Case& c :
         {Case{800, 600, "Imported pic.png", false},
          Case{1024, 768, "Imported pic.png (1024x768) — canvas is 800x600, image is cropped to canvas bounds", true}}) {
        App app = fresh();
        write_png(dir / "pic.png", c.w, c.h);
        // Setting the operation by hand takes the place of the menu command and its dialog.
        // Without it the result below would be an answer nobody waits for, and it would change
        // nothing.
        app.pending_file_op = PendingFileOp{PendingFileOp::Kind::ImportImage};
        EXPECT_TRUE(rendered_now(app, [&] { return test::finish_work(app, app.update(msg::FileDialogResult{dir / "pic.png"})); }));
        EXPECT_EQ(app.active_tab().engine.document.layers.size(), 2u);
        EXPECT_EQ(app.active_tab().engine.document.active_layer, 1u);
        EXPECT_TRUE(app.active_tab().unsaved());
        ASSERT_TRUE(app.status_message);
        EXPECT_EQ(app.status_message->text, c.status);
        EXPECT_EQ(app.status_message->warning, c.warning);
    }
    App app = fresh();
    app.pending_file_op = PendingFileOp{PendingFileOp::Kind::ImportImage};
    test::finish_work(app, app.update(msg::FileDialogResult{dir / "none.png"}));
    EXPECT_TRUE(app.status_message->text.starts_with("Import failed: "));
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), 1u);
}

// The red pixels of the active document's composite.
std::size_t painted_composite_count(App& app) {
    DocumentTab& tab = app.active_tab();
    // The composite has to be rendered before it is read, so that the count sees the document as
    // it is now, after the latest import, undo or redo.
    tab.render_composite_region();
    std::size_t red = 0;
    const auto composite = tab.composite();
    // The comparison gives 0 or 1, and that is added for each pixel. Asking for i + 3 < size keeps
    // all four bytes of a pixel within the buffer and skips the loop when the buffer is empty.
    for (std::size_t i = 0; i + 3 < composite.size(); i += 4) red += composite[i] > 200 && composite[i + 3] > 200;
    return red;
}

// The imported shapes are drawn on their layer at once, and stay drawn
// through undo and redo and through a save and a reopen.
TEST(FileRoad, ImportedSvgShapesArePainted) {
    auto dir = scratch_dir("road-svg-pixels");
    std::ofstream(dir / "icon.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                                       R"(<path d="M 2 2 L 14 2 L 14 14 L 2 14 Z" fill="#ff0000"/></svg>)";
    App app = fresh();
    app.pending_file_op = PendingFileOp{PendingFileOp::Kind::ImportSvg};
    test::finish_work(app, app.update(msg::FileDialogResult{dir / "icon.svg"}));
    const auto painted = [](const mesk::protocol::Layer& l) {
        std::size_t red = 0;
        for (std::size_t i = 0; i + 3 < l.pixels.size(); i += 4) red += l.pixels[i] > 200 && l.pixels[i + 3] > 200;
        return red;
    };
    const auto& doc = app.active_tab().engine.document;
    ASSERT_EQ(doc.layers.size(), 2u);
    // The path runs from 2 to 14 on both axes, so the square covers 12 x 12 = 144 pixels. The
    // limit of 100 leaves room for soft edges, and the exact count is kept to compare with after
    // redo and after reopening.
    const std::size_t drawn = painted(doc.layers[1]);
    EXPECT_GT(drawn, 100u) << "the 12 x 12 square";
    EXPECT_GT(painted_composite_count(app), 100u);
    // Undo removes the whole layer, so redo must bring back its pixels too. A layer that returned
    // with its shapes but undrawn would pass the count of layers and fail the count of painted
    // pixels.
    app.update(msg::Undo{});
    app.update(msg::Redo{});
    ASSERT_EQ(app.active_tab().engine.document.layers.size(), 2u);
    EXPECT_EQ(painted(app.active_tab().engine.document.layers[1]), drawn) << "redo brings the drawn layer back";
    ASSERT_TRUE(app.active_tab().engine.save_native(dir / "icon.mesk"));
    App reopened = fresh();
    ASSERT_TRUE(reopened.open_file_in_new_document(dir / "icon.mesk"));
    EXPECT_EQ(painted(reopened.active_tab().engine.document.layers.at(1)), drawn);
}

// Two red squares overlapping in a half-opaque group, over white: the
// group shows as one, its overlap no darker than the rest of it. The
// group's layer comes with the others in one step, which one undo takes
// back and one redo brings back with its opacity.
TEST(FileRoad, AnImportedSvgGroupsOpacityAppliesToTheGroupAsAWhole) {
    auto dir = scratch_dir("road-svg-group");
    std::ofstream(dir / "pair.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20">)"
                                       R"(<rect width="30" height="20" fill="#ffffff"/><g opacity="0.5">)"
                                       R"(<rect x="2" y="2" width="12" height="12" fill="#ff0000"/>)"
                                       R"(<rect x="8" y="6" width="12" height="12" fill="#ff0000"/></g></svg>)";
    App app = fresh();
    const auto& history = app.active_tab().engine.document.history;
    const std::size_t entries_before = history.size();
    const std::size_t layers_before = app.active_tab().engine.document.layers.size();
    app.pending_file_op = PendingFileOp{PendingFileOp::Kind::ImportSvg};
    test::finish_work(app, app.update(msg::FileDialogResult{dir / "pair.svg"}));
    const auto pixel = [&](int x, int y) {
        DocumentTab& tab = app.active_tab();
        tab.render_composite_region();
        const auto composite = tab.composite();
        // Rows follow each other, with four bytes per pixel. On a canvas 800 wide the point (10,
        // 10) starts at (10 * 800 + 10) * 4 = 32040.
        const std::size_t at = (std::size_t(y) * tab.engine.document.width + std::size_t(x)) * 4;
        return std::array<int, 4>{composite[at], composite[at + 1], composite[at + 2], composite[at + 3]};
    };
    const auto group_shows_as_one = [&] {
        // The squares cover 2 to 14 by 2 to 14 and 8 to 20 by 6 to 18. So (4, 4) lies in the first
        // one only and (10, 10) in both.
        const auto alone = pixel(4, 4), overlap = pixel(10, 10);
        EXPECT_EQ(overlap, alone) << "the overlap of the two squares";
        // Half of white's green remains: 255 * 0.5 = 127.5. If each square were made half opaque
        // by itself, the overlap would halve it twice, to about 64, and differ from the single
        // square.
        EXPECT_NEAR(alone[1], 128, 2) << "red at half over white";
    };
    group_shows_as_one();
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers_before + 2);
    EXPECT_EQ(history.size(), entries_before + 1);
    EXPECT_EQ(history.names().back(), "Import SVG");
    app.update(msg::Undo{});
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers_before);
    app.update(msg::Redo{});
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers_before + 2);
    group_shows_as_one();
}

// A half-opaque group of two blue squares overlapping, inside a half-opaque
// group, over white: the inner pair shows as one, its overlap no darker, at
// a quarter over white, and the red square beside it at half; the pixels
// GIMP's import of the same file shows. Undo takes the import back in one
// step and redo brings the group back whole.
TEST(FileRoad, AnImportedSvgGroupInsideATranslucentGroupShowsAsOne) {
    auto dir = scratch_dir("road-svg-nested");
    std::ofstream(dir / "nested.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">)"
           R"(<rect width="40" height="30" fill="#ffffff"/><g id="outer" opacity="0.5">)"
           R"(<rect x="2" y="2" width="12" height="12" fill="#ff0000"/><g id="inner" opacity="0.5">)"
           R"(<rect x="16" y="4" width="12" height="12" fill="#0000ff"/>)"
           R"(<rect x="22" y="10" width="12" height="12" fill="#0000ff"/></g></g></svg>)";
    App app = fresh();
    const std::size_t entries_before = app.active_tab().engine.document.history.size();
    const std::size_t layers_before = app.active_tab().engine.document.layers.size();
    app.pending_file_op = PendingFileOp{PendingFileOp::Kind::ImportSvg};
    test::finish_work(app, app.update(msg::FileDialogResult{dir / "nested.svg"}));
    const auto pixel = [&](int x, int y) {
        DocumentTab& tab = app.active_tab();
        tab.render_composite_region();
        const auto composite = tab.composite();
        const std::size_t at = (std::size_t(y) * tab.engine.document.width + std::size_t(x)) * 4;
        return std::array<int, 3>{composite[at], composite[at + 1], composite[at + 2]};
    };
    const auto shows_as_gimp_does = [&] {
        struct Spot {
            int x, y;
            std::array<int, 3> rgb;
        };
        // Red at half over white gives (255, 127, 127). Blue is halved twice, 0.5 * 0.5 = 0.25,
        // which leaves 255 * 0.75 = 191 in red and green. The last three points lie in the first
        // blue square, in the overlap and in the second. Blended one by one, the overlap would
        // come to about 159.
        for (const Spot& s : {Spot{8, 8, {255, 127, 127}}, Spot{20, 6, {191, 191, 255}}, Spot{25, 12, {191, 191, 255}},
                              Spot{30, 18, {191, 191, 255}}}) {
            const auto got = pixel(s.x, s.y);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], s.rgb[k], 2) << s.x << "," << s.y << " channel " << k;
        }
    };
    shows_as_gimp_does();
    const auto& doc = app.active_tab().engine.document;
    EXPECT_TRUE(doc.validate_hierarchy());
    EXPECT_EQ(app.active_tab().engine.document.history.size(), entries_before + 1);
    // The number of layers the import adds is measured and not fixed. The test only asks that redo
    // brings back as many as there were, with their nesting still valid.
    const std::size_t imported = app.active_tab().engine.document.layers.size() - layers_before;
    app.update(msg::Undo{});
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers_before);
    app.update(msg::Redo{});
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), layers_before + imported);
    EXPECT_TRUE(app.active_tab().engine.document.validate_hierarchy());
    shows_as_gimp_does();
}

TEST(FileRoad, ImportedSvgKeepsAShapeOfTheSameNameInCustomShapes) {
    auto dir = scratch_dir("road-svg");
    const std::string svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><path d="M10 10 L90 10 L50 90 Z" fill="red"/></svg>)";
    std::ofstream(dir / "arrow.svg") << svg;
    App app = fresh();
    const fs::path folder = app.active_tab().engine.custom_shapes.folder;
    // The shape put here beforehand has the same file name as the one to be imported but other
    // content, so an overwrite would show. The folder may not exist yet.
    fs::create_directories(folder);
    std::ofstream(folder / "arrow.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    app.pending_file_op = PendingFileOp{PendingFileOp::Kind::ImportSvg};
    test::finish_work(app, app.update(msg::FileDialogResult{dir / "arrow.svg"}));
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "Imported 1 SVG shapes and added it to Custom Shapes");
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), 2u);
    // Without a group the import is recorded as one added layer. The import with a translucent
    // group above is recorded as "Import SVG" instead.
    EXPECT_EQ(app.active_tab().engine.document.history.names().back(), "Add Layer: SVG Import");
    std::ifstream kept(folder / "arrow.svg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    EXPECT_TRUE(fs::exists(folder / "arrow 2.svg"));

    // A valid SVG without any shape is a failed import, not an empty layer: the count stays at the
    // 2 left by the first import.
    std::ofstream(dir / "empty.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>";
    app.pending_file_op = PendingFileOp{PendingFileOp::Kind::ImportSvg};
    test::finish_work(app, app.update(msg::FileDialogResult{dir / "empty.svg"}));
    EXPECT_TRUE(app.status_message->text.starts_with("SVG import failed: ")) << app.status_message->text;
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_EQ(app.active_tab().engine.document.layers.size(), 2u);
}

// Each bound operation is started on the second of two documents, the first
// one is made active while its dialog is open, then the answer arrives.
TEST(FileRoad, ADialogsAnswerGoesToTheDocumentItWasStartedOn) {
    auto dir = scratch_dir("road-bound");
    write_png(dir / "pic.png", 40, 30);
    std::ofstream(dir / "shape.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect x="5" y="5" width="20" height="10" fill="red"/></svg>)";
    struct Case {
        const char* what;
        ui::Msg opener;
        fs::path answer;
    };
    const Case cases[] = {
        {"Save As", msg::SaveAs{}, dir / "second.png"},
        {"Export", msg::ShowExportDialog{}, dir / "second-export.png"},
        {"Import", msg::MenuCommand{MenuAction(MenuAction::Kind::Import)}, dir / "pic.png"},
        {"Import SVG", msg::MenuCommand{MenuAction(MenuAction::Kind::ImportSvg)}, dir / "shape.svg"},
    };
    for (const Case& c : cases) {
        App app = fresh();
        app.update(msg::NewDocument{64, 48});
        // The serial goes on naming the same document when tabs are switched or closed, which an
        // index does not. The pending operation has to keep hold of it in the same way.
        const std::uint64_t second = app.active_tab().serial;
        ui::Task dialog = app.update(ui::Msg(c.opener));
        ASSERT_TRUE(ui::file_dialog_request(dialog)) << c.what;
        // The view blocks the window meanwhile; a keyboard road still switches.
        app.update(msg::SwitchDocument{0});
        ui::Task done = answer(app, dialog, c.answer);
        // Some of the operations hand back work to run and others may be done within update, so an
        // empty task is accepted here. The pointer leads into `done`, which outlives its use.
        if (const auto* work = done.entries().empty() ? nullptr : std::get_if<ui::Task::Work>(&done.entries()[0].action))
            app.update(work->run());
        EXPECT_EQ(app.active_tab().serial, second) << c.what << ": the answer's document comes to the front";
        EXPECT_EQ(app.documents[0].name, "Untitled") << c.what;
        EXPECT_EQ(app.documents[0].engine.document.layers.size(), 1u) << c.what;
        const DocumentTab& tab = app.documents[1];
        // This picks out Save As and Export, the two cases whose answer is a file to be written.
        // In the import cases the answer is a file to be read, and the result is a second layer in
        // the second document.
        if (c.answer.extension() == ".png" && c.answer.filename() != "pic.png") {
            auto written = mesk::io::load_image(c.answer);
            ASSERT_TRUE(written) << c.what;
            // The second document is 64 wide and the first one 800, so the width alone tells which
            // of them was written.
            EXPECT_EQ(written->width, 64u) << c.what << ": the second document's picture was written";
        } else {
            EXPECT_EQ(tab.engine.document.layers.size(), 2u) << c.what;
        }
        EXPECT_FALSE(app.pending_file_op);
    }
}

TEST(FileRoad, AnAnswerForAClosedDocumentDoesNothingAndSaysSo) {
    auto dir = scratch_dir("road-bound-closed");
    App app = fresh();
    app.update(msg::NewDocument{64, 48});
    app.update(msg::NewDocument{32, 16});
    ui::Task dialog = app.update(msg::SaveAs{});
    // Save As was started on the third document. Closing it leaves the other two, one of them
    // active, so an answer that simply went to the active tab would save the wrong document.
    app.update(msg::CloseDocument{2});
    const std::size_t history = app.documents[0].engine.document.history.size();
    answer(app, dialog, dir / "lost.png");
    EXPECT_FALSE(fs::exists(dir / "lost.png"));
    ASSERT_EQ(app.documents.size(), 2u);
    for (const DocumentTab& tab : app.documents) EXPECT_FALSE(tab.path) << tab.name;
    EXPECT_EQ(app.documents[0].engine.document.history.size(), history);
    ASSERT_TRUE(app.status_message);
    EXPECT_EQ(app.status_message->text, "The document closed while the file dialog was open; nothing was saved");
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_FALSE(app.pending_file_op);
    // The window takes clicks again, and the next dialog can start.
    EXPECT_TRUE(ui::file_dialog_request(app.update(msg::ShowOpenDialog{})));
}

TEST(FileRoad, SavingPutsAFloatingMoveBoxDownFirst) {
    auto dir = scratch_dir("road-save-move");
    App app = app_with_canvas(64, 48);
    app.update(msg::SelectRectStart{10, 10});
    app.update(msg::SelectRectDrag{19, 19});
    app.update(msg::SelectRectEnd{});
    app.update(msg::SelectTool{Tool{ToolKind::Move}});
    // The press lands at (12, 12), inside the selected square. With the Move tool it lifts those
    // pixels off the layer into a floating box and leaves transparent ones behind.
    app.update(msg::CanvasPressed{std::chrono::steady_clock::now(), 12, 12, 0});
    ASSERT_TRUE(app.active_tab().transform);
    ASSERT_EQ(pixel(layer_pixels(app), 64, 12, 12)[3], 0);  // the lift's hole
    // The path is given by hand so that Save writes straight to it, without asking for a name.
    app.active_tab().path = dir / "moved.png";
    app.active_tab().unrecorded_change = true;
    test::finish_work(app, app.update(msg::Save{}));
    EXPECT_FALSE(app.active_tab().transform);
    EXPECT_FALSE(app.active_tab().unsaved());
    auto saved = mesk::io::load_image(dir / "moved.png");
    ASSERT_TRUE(saved);
    // The box was never moved, so its pixels belong where they came from. If the file were written
    // with the box still floating, this point would be transparent.
    EXPECT_EQ(pixel(saved->pixels, 64, 12, 12), (std::array<std::uint8_t, 4>{12, 12, 100, 255}));
}

TEST(Documents, NewSwitchAndCloseKeepAValidActiveTab) {
    App app = fresh();
    // The widths 800, 300 and 30 serve as names for the three documents, since a tab's index
    // shifts when one before it is closed.
    app.update(msg::NewDocument{300, 200});
    app.update(msg::NewDocument{30, 20});
    ASSERT_EQ(app.documents.size(), 3u);
    EXPECT_EQ(app.active_document, 2u);
    EXPECT_EQ(app.active_tab().engine.document.width, 30u);
    EXPECT_EQ(app.active_tab().name, "Untitled");
    // There are three documents, so index 7 does not exist and the message must change nothing.
    app.update(msg::SwitchDocument{7});
    EXPECT_EQ(app.active_document, 2u);
    // Closing a tab before the active one keeps the same document active.
    app.update(msg::CloseDocument{0});
    EXPECT_EQ(app.active_document, 1u);
    EXPECT_EQ(app.active_tab().engine.document.width, 30u);
    // Closing the active last tab makes the new last one active.
    app.update(msg::CloseDocument{1});
    EXPECT_EQ(app.active_document, 0u);
    EXPECT_EQ(app.active_tab().engine.document.width, 300u);
    // The last tab gives way to a new 800 x 600 "Untitled" under the welcome card.
    app.update(msg::CloseDocument{0});
    ASSERT_EQ(app.documents.size(), 1u);
    EXPECT_EQ(app.active_tab().engine.document.width, 800u);
    EXPECT_EQ(app.active_tab().engine.document.height, 600u);
    EXPECT_EQ(app.active_tab().name, "Untitled");
    EXPECT_TRUE(app.show_welcome);
    app.update(msg::NewDocument{10, 10});
    EXPECT_FALSE(app.show_welcome);
}

TEST(Documents, ClosingAnUnsavedDocumentAsksAndEachAnswerSettlesIt) {
    auto dir = scratch_dir("road-close");
    // Discard closes it without writing.
    {
        App app = fresh();
        app.update(msg::NewDocument{10, 10});
        app.update(msg::SwitchDocument{1});
        // The document to be closed is the one in the background. The App brings it to the front
        // before asking, so that the question is about what the user sees.
        app.documents[0].unrecorded_change = true;
        app.update(msg::CloseDocument{0});
        EXPECT_EQ(app.active_document, 0u);  // made active before the prompt
        EXPECT_EQ(app.open_dialog.kind, DialogKind::UnsavedChanges);
        EXPECT_EQ(app.pending_close, 0u);
        // In this dialog DialogAlternative means Discard, while the save error dialog uses the
        // same message to try again. The width of 10 shows that the other document is the one
        // left.
        app.update(msg::DialogAlternative{});
        EXPECT_EQ(app.documents.size(), 1u);
        EXPECT_EQ(app.active_tab().engine.document.width, 10u);
        EXPECT_FALSE(app.open_dialog.is_open());
    }
    // Save of a never-saved document goes through Save As; cancelling that
    // forgets the close.
    {
        App app = fresh();
        app.update(msg::NewDocument{10, 10});
        app.active_tab().unrecorded_change = true;
        app.update(msg::CloseDocument{1});
        ui::Task dialog = app.update(msg::DialogConfirm{});
        ASSERT_TRUE(ui::file_dialog_request(dialog));
        // The operation remembers the document's serial and that the save belongs to a close. Save
        // As needs both to save the right document and then to close it.
        EXPECT_EQ(app.pending_file_op, (PendingFileOp{PendingFileOp::Kind::SaveAs, true, app.documents[1].serial}));
        answer(app, dialog, std::nullopt);
        EXPECT_FALSE(app.pending_close);
        EXPECT_EQ(app.documents.size(), 2u);
        EXPECT_TRUE(app.active_tab().unsaved());
        // Again, answered this time: saved, then closed.
        app.update(msg::CloseDocument{1});
        // "kept" has no extension and the document no format yet, so the file becomes kept.mesk.
        // The document is closed only once the save has finished, which is why the work has to be
        // run before counting the tabs.
        test::finish_work(app, answer(app, app.update(msg::DialogConfirm{}), dir / "kept"));
        ASSERT_EQ(app.documents.size(), 1u);
        EXPECT_TRUE(fs::exists(dir / "kept.mesk"));
    }
    // Closing ends a layer rename typed into the closed document only.
    {
        App app = fresh();
        app.update(msg::NewDocument{10, 10});
        // The rename carries the serial of the first document. Closing the second one must
        // therefore leave it alone, and closing the first one must end it, although a new document
        // takes that tab's place at once.
        app.layer_rename = LayerRename{"new name", 1, app.documents[0].serial};
        app.update(msg::CloseDocument{1});
        EXPECT_TRUE(app.layer_rename);
        app.update(msg::CloseDocument{0});
        EXPECT_FALSE(app.layer_rename);
    }
}

}  // namespace
