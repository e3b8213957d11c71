// The viewer's messages through App::update: opening and closing, folders,
// selection, the arrow keys, editing a picture, Enter and the thumbnail pump.
#include "finish_work.hpp"
#include "rendered_now.hpp"
#include "settings/app_settings.hpp"
#include "test_support.hpp"
#include "theme/theme_palette.hpp"
#include "viewer/pictures.hpp"
#include "viewer/view.hpp"

#include <mesk/support/log.hpp>

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/subscription.hpp>
#include <mesk/ui/text.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>

using namespace mesk::ordra_gui;
using test::boot;
using test::single_message;
namespace ui = mesk::ui;
namespace fs = std::filesystem;
using viewer::ViewerMode;

namespace {

class ViewerUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::scratch_dir("viewer-update");
        for (const char* name : {"a.png", "b.png", "c.png"}) test::write_png(dir / name, 6, 4);
        app.settings.viewer_last_dir = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }

    std::size_t thumbnails_done() const { return app.viewer.thumbnails.size() + app.viewer.failed_thumbnails.size(); }

    fs::path dir;
    App app = boot();
};

TEST_F(ViewerUpdate, OpeningListsTheLastFolderAndReopeningKeepsTheState) {
    EXPECT_FALSE(app.viewer_open);
    EXPECT_TRUE(test::finish_work(app, app.update(msg::OpenViewer{})).is_none());
    ASSERT_TRUE(app.viewer_open);
    EXPECT_EQ(app.viewer.current_dir, dir);
    ASSERT_EQ(app.viewer.images.size(), 3u);
    ASSERT_TRUE(app.viewer.preview);
    EXPECT_EQ(app.viewer.preview->width(), 6u);

    // The decodes these hand out answer before the viewer closes, as the
    // worker pool's always do.
    test::finish_work(app, app.update(msg::ViewerNextImage{}));
    test::finish_work(app, app.update(msg::ViewerSetSingleView{ViewerMode::Navigate}));
    EXPECT_EQ(app.viewer.mode, ViewerMode::Navigate);
    app.update(msg::OpenViewer{});
    EXPECT_FALSE(app.viewer_open);

    // Closed and reopened: same folder, selection and mode; the list is not
    // read again until a refresh.
    test::write_png(dir / "0-new.png", 2, 2);
    test::finish_work(app, app.update(msg::OpenViewer{}));
    EXPECT_TRUE(app.viewer_open);
    EXPECT_EQ(app.viewer.images.size(), 3u);
    EXPECT_EQ(app.viewer.current_index, 1u);
    EXPECT_EQ(app.viewer.mode, ViewerMode::Navigate);
    EXPECT_TRUE(app.viewer.preview);
    test::finish_work(app, app.update(msg::ViewerRefresh{}));
    EXPECT_EQ(app.viewer.images.size(), 4u);
    EXPECT_EQ(app.viewer.images[app.viewer.current_index].filename(), "b.png");
    EXPECT_TRUE(app.viewer.preview);
}

TEST_F(ViewerUpdate, AMissingLastFolderStartsInPictures) {
    const fs::path pictures = dir / "Pictures";
    fs::create_directories(pictures);
    test::write_png(pictures / "shot.png", 2, 2);
    const char* old = std::getenv("XDG_PICTURES_DIR");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    app.settings.viewer_last_dir = (dir / "gone").string();
    app.update(msg::OpenViewer{});
    if (saved)
        setenv("XDG_PICTURES_DIR", saved->c_str(), 1);
    else
        unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(app.viewer.current_dir, pictures);
    ASSERT_EQ(app.viewer.images.size(), 1u);
    // The folder of the first opening is not remembered.
    EXPECT_EQ(app.settings.viewer_last_dir, (dir / "gone").string());
}

TEST_F(ViewerUpdate, ChoosingAFolderRemembersItAndSelectingAFileShowsIt) {
    test::finish_work(app, app.update(msg::OpenViewer{}));
    const fs::path other = dir / "more";
    fs::create_directories(other);
    test::write_png(other / "x.png", 3, 3);
    test::write_png(other / "y.png", 5, 5);
    test::finish_work(app, app.update(msg::ViewerSetDirectory{other}));
    EXPECT_EQ(app.settings.viewer_last_dir, other.string());
    EXPECT_EQ(AppSettings::load().viewer_last_dir, other.string()) << "the chosen folder is saved";
    EXPECT_EQ(app.viewer.current_dir, other);
    EXPECT_EQ(app.viewer.images.size(), 2u);
    EXPECT_EQ(app.viewer.preview->width(), 3u);

    test::finish_work(app, app.update(msg::ViewerSelectFile{other / "." / "y.png"}));
    EXPECT_EQ(app.viewer.current_index, 1u);
    EXPECT_EQ(app.viewer.mode, ViewerMode::Viewer);
    EXPECT_EQ(app.viewer.preview->width(), 5u);

    app.update(msg::ViewerSetSingleView{ViewerMode::Browse});
    app.update(msg::ViewerSelectFile{dir / "a.png"});
    EXPECT_EQ(app.viewer.current_index, 1u);
    EXPECT_EQ(app.viewer.mode, ViewerMode::Browse);

    app.update(msg::ViewerToggleFolder{other});
    EXPECT_TRUE(app.viewer.expanded_folders.contains(other));
    app.update(msg::ViewerToggleFolder{other / ""});
    EXPECT_FALSE(app.viewer.expanded_folders.contains(other));
}

TEST_F(ViewerUpdate, ArrowsMoveTheSelectionOnlyWhileTheViewerIsOpen) {
    app.update(msg::OpenViewer{});
    app.update(msg::ViewerPreviousImage{});
    EXPECT_EQ(app.viewer.current_index, 2u);
    app.update(msg::ViewerNextImage{});
    EXPECT_EQ(app.viewer.current_index, 0u);
    app.update(msg::OpenViewer{});
    app.update(msg::ViewerNextImage{});
    app.update(msg::ViewerPreviousImage{});
    app.update(msg::ViewerPreviousImage{});
    EXPECT_EQ(app.viewer.current_index, 0u);
}

TEST_F(ViewerUpdate, EditOpensTheFileAsANewDocumentAndClosesTheViewer) {
    app.update(msg::OpenViewer{});
    app.update(msg::ViewerNextImage{});
    const std::size_t tabs = app.documents.size();

    // Enter with nothing pending in the document hands the selected file on.
    const auto sent = single_message(app.update(msg::EnterPressed{}));
    ASSERT_TRUE(sent);
    ASSERT_TRUE(sent->as<msg::ViewerOpenInEditor>());
    EXPECT_EQ(sent->as<msg::ViewerOpenInEditor>()->file, dir / "b.png");
    EXPECT_TRUE(app.viewer_open);
    const auto edited = single_message(app.update(msg::ViewerEditCurrent{}));
    ASSERT_TRUE(edited && edited->as<msg::ViewerOpenInEditor>());

    EXPECT_TRUE(test::rendered_now(app, [&] { return test::finish_work(app, app.update(*sent)); }));
    EXPECT_FALSE(app.viewer_open);
    ASSERT_EQ(app.documents.size(), tabs + 1);
    EXPECT_EQ(app.active_document, tabs);
    EXPECT_EQ(app.active_tab().name, "b.png");
    EXPECT_EQ(app.active_tab().engine.document.width, 6u);

    // With the viewer closed, Enter and Edit Current do nothing.
    EXPECT_TRUE(app.update(msg::EnterPressed{}).is_none());
    EXPECT_TRUE(app.update(msg::ViewerEditCurrent{}).is_none());
    EXPECT_EQ(app.documents.size(), tabs + 1);
}

TEST_F(ViewerUpdate, AFileThatCannotBeOpenedKeepsTheViewerWithItsError) {
    std::ofstream(dir / "bad.png", std::ios::binary) << "garbage";
    test::finish_work(app, app.update(msg::OpenViewer{}));
    const std::size_t tabs = app.documents.size();
    const std::size_t active = app.active_document;
    mesk::log::Capture capture;
    EXPECT_TRUE(test::finish_work(app, app.update(msg::ViewerOpenInEditor{dir / "bad.png"})).is_none());
    EXPECT_TRUE(app.viewer_open);
    EXPECT_EQ(app.documents.size(), tabs);
    EXPECT_EQ(app.active_document, active);
    ASSERT_TRUE(app.viewer.preview_error);
    const std::string prefix = "Could not edit " + (dir / "bad.png").string() + ": ";
    ASSERT_TRUE(app.viewer.preview_error->starts_with(prefix)) << *app.viewer.preview_error;
    const std::string error = app.viewer.preview_error->substr(prefix.size());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(capture.contains("Failed to open file from viewer: " + error));
    // The selected picture's preview is left alone.
    EXPECT_TRUE(app.viewer.preview);
}

// A picture the viewer shows and the editor then cannot open (removed
// meanwhile): the failure is on the screen beside the picture, and when the
// viewer was closed while the file was read, in the editor's status bar.
TEST_F(ViewerUpdate, AFailedEditIsToldWhereTheUserIs) {
    test::finish_work(app, app.update(msg::OpenViewer{}));
    ASSERT_TRUE(app.viewer.preview);
    const ThemePalette palette = ThemePalette::for_preset(ThemePreset::Photopea);
    const auto on_screen = [&](std::string_view text) {
        const ui::Element screen = viewer::view(app.viewer, palette, false);
        for (const ui::Text* t : ui::find_all<ui::Text>(screen))
            if (t->content().find(text) != std::string::npos) return true;
        return false;
    };
    fs::remove(dir / "a.png");
    for (ViewerMode mode : {ViewerMode::Browse, ViewerMode::Viewer, ViewerMode::Navigate}) {
        app.viewer.mode = mode;
        app.viewer.preview_error.reset();
        test::finish_work(app, app.update(msg::ViewerOpenInEditor{dir / "a.png"}));
        ASSERT_TRUE(app.viewer_open);
        ASSERT_TRUE(app.viewer.preview);
        EXPECT_TRUE(on_screen("Could not edit " + (dir / "a.png").string())) << int(mode);
    }

    // Closed before the answer came: the status bar of the editor tells it.
    app.status_message.reset();
    ui::Task opening = app.update(msg::ViewerOpenInEditor{dir / "a.png"});
    app.update(msg::OpenViewer{});
    ASSERT_FALSE(app.viewer_open);
    test::finish_work(app, std::move(opening));
    EXPECT_FALSE(app.viewer_open);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->warning);
    EXPECT_TRUE(app.status_message->text.starts_with("Could not open a.png: ")) << app.status_message->text;
}

TEST_F(ViewerUpdate, AnEmptyFolderSendsNothingOnEnter) {
    const fs::path empty = dir / "empty";
    fs::create_directories(empty);
    app.update(msg::OpenViewer{});
    app.update(msg::ViewerSetDirectory{empty});
    EXPECT_TRUE(app.update(msg::EnterPressed{}).is_none());
    EXPECT_TRUE(app.update(msg::ViewerNextImage{}).is_none());
    EXPECT_EQ(app.viewer.current_index, 0u);
}

// The grid's thumbnails are decoded on the worker pool, three at a time, so
// a folder of large pictures never holds up the window; a timer asks for the
// next three once the last are in, and only while the viewer is open.
TEST_F(ViewerUpdate, ThumbnailsAreDecodedOnTheWorkerPoolThreeAtATime) {
    for (int i = 0; i < 6; ++i) test::write_png(dir / ("t" + std::to_string(i) + ".png"), 3, 3);
    std::ofstream(dir / "broken.png") << "not a picture";
    const auto ticks = [&] {
        const ui::Subscription sub = app.subscription();
        return std::ranges::any_of(sub.recipes(),
                                   [](const auto& r) { return r.identity.ends_with(":viewer_thumbnails"); });
    };
    app.update(msg::OpenViewer{});
    ASSERT_EQ(app.viewer.images.size(), 10u);
    EXPECT_EQ(thumbnails_done(), 0u);
    EXPECT_TRUE(ticks());

    ui::Task work = app.update(msg::ViewerLoadThumbnails{});
    ASSERT_TRUE(test::holds_work(work));
    EXPECT_EQ(app.viewer.loading_thumbnails.size(), 3u);
    EXPECT_EQ(thumbnails_done(), 0u);
    // While they are decoded nothing ticks, and a late tick hands out no more.
    EXPECT_FALSE(ticks());
    EXPECT_TRUE(app.update(msg::ViewerLoadThumbnails{}).is_none());
    test::finish_work(app, std::move(work));
    EXPECT_TRUE(app.viewer.loading_thumbnails.empty());
    EXPECT_EQ(thumbnails_done(), 3u);
    EXPECT_TRUE(app.viewer.thumbnails.contains(dir / "a.png"));
    EXPECT_TRUE(app.viewer.thumbnails.contains(dir / "b.png"));
    EXPECT_TRUE(app.viewer.failed_thumbnails.contains(dir / "broken.png"));

    for (int round = 0; round < 10 && ticks(); ++round) test::finish_work(app, app.update(msg::ViewerLoadThumbnails{}));
    EXPECT_EQ(thumbnails_done(), 10u);
    EXPECT_EQ(app.viewer.thumbnails.size(), 9u);
    EXPECT_FALSE(ticks());

    // Work handed out before the folder is left or its list refreshed
    // belongs to the list as it was: it stops before its next picture and its
    // answer is dropped. Only then is the new list handed out, so that going
    // through folders quickly never piles up decodes.
    const fs::path sub = dir / "sub";
    fs::create_directories(sub);
    test::write_png(sub / "s.png", 3, 3);
    const auto run_work = [](ui::Task& task) {
        for (auto& entry : task.entries())
            if (auto* w = std::get_if<ui::Task::Work>(&entry.action)) return w->run();
        return ui::Msg();
    };
    for (const bool refresh : {true, false}) {
        SCOPED_TRACE(refresh ? "refreshed" : "folder left");
        app.update(msg::ViewerSetDirectory{dir});
        work = app.update(msg::ViewerLoadThumbnails{});
        ASSERT_TRUE(test::holds_work(work));
        if (refresh) app.update(msg::ViewerRefresh{});
        else app.update(msg::ViewerSetDirectory{sub});
        EXPECT_FALSE(ticks());
        EXPECT_TRUE(app.update(msg::ViewerLoadThumbnails{}).is_none());
        ui::Msg stale = run_work(work);
        ASSERT_NE(stale.as<msg::ViewerThumbnailsLoaded>(), nullptr);
        EXPECT_TRUE(stale.as<msg::ViewerThumbnailsLoaded>()->thumbnails.empty());
        app.update(std::move(stale));
        EXPECT_EQ(thumbnails_done(), 0u);
        EXPECT_TRUE(ticks());
        test::finish_work(app, app.update(msg::ViewerLoadThumbnails{}));
        EXPECT_EQ(thumbnails_done(), refresh ? 3u : 1u);
        EXPECT_EQ(app.viewer.thumbnails.contains(sub / "s.png"), !refresh);
    }

    // Closed, the viewer decodes nothing.
    app.update(msg::ViewerSetDirectory{dir});
    app.update(msg::OpenViewer{});
    EXPECT_FALSE(app.viewer_open);
    EXPECT_FALSE(ticks());
    EXPECT_TRUE(app.update(msg::ViewerLoadThumbnails{}).is_none());
    EXPECT_EQ(thumbnails_done(), 0u);
}

// The selected picture is decoded on the worker pool, one at a time. A
// selection that moves on while a decode runs only changes the picture
// wanted next: held arrow keys decode the first picture and the last, none
// between, and an answer that comes after the selection moved is dropped.
TEST_F(ViewerUpdate, ThePreviewIsDecodedOnTheWorkerPoolAndAStaleOneIsDropped) {
    // Widths 10 to 17 tell which picture a preview is.
    for (int i = 0; i < 8; ++i) test::write_png(dir / ("n" + std::to_string(i) + ".png"), 10 + i, 4);
    const auto width_of_preview = [&] { return app.viewer.preview ? app.viewer.preview->width() : 0u; };
    const auto answer = [](ui::Task& task) {
        for (auto& entry : task.entries())
            if (auto* w = std::get_if<ui::Task::Work>(&entry.action)) return w->run();
        return ui::Msg();
    };

    ui::Task work = app.update(msg::OpenViewer{});
    ASSERT_TRUE(test::holds_work(work));
    EXPECT_FALSE(app.viewer.preview);
    EXPECT_EQ(app.viewer.preview_wanted, dir / "a.png");
    // The window's thread decodes nothing: the work does, on a thread of its own.
    ui::Msg loaded = std::async(std::launch::async, [&] { return answer(work); }).get();
    EXPECT_FALSE(app.viewer.preview);
    EXPECT_TRUE(app.update(std::move(loaded)).is_none());
    EXPECT_EQ(width_of_preview(), 6u);
    EXPECT_FALSE(app.viewer.preview_wanted);

    // An arrow held over the folder.
    ui::Task first = app.update(msg::ViewerNextImage{});
    ASSERT_TRUE(test::holds_work(first));
    for (int step = 0; step < 8; ++step) EXPECT_FALSE(test::holds_work(app.update(msg::ViewerNextImage{})));
    ASSERT_EQ(app.viewer.images[app.viewer.current_index], dir / "n6.png");
    // Meanwhile the picture before stands in.
    EXPECT_EQ(app.viewer.shown_picture().image, &*app.viewer.preview);
    EXPECT_TRUE(app.viewer.shown_picture().stand_in);
    ui::Msg stale = answer(first);
    ASSERT_TRUE(stale.as<msg::ViewerPreviewLoaded>());
    EXPECT_FALSE(stale.as<msg::ViewerPreviewLoaded>()->decoded) << "b.png is not decoded once it is passed";
    ui::Task last = app.update(std::move(stale));
    ASSERT_TRUE(test::holds_work(last));
    EXPECT_EQ(width_of_preview(), 6u);
    EXPECT_TRUE(test::finish_work(app, std::move(last)).is_none());
    EXPECT_EQ(width_of_preview(), 16u);
    EXPECT_FALSE(app.viewer.preview_wanted);

    // A picture decoded before the selection moved on is not shown when its
    // answer comes; the picture now selected is decoded next.
    ui::Task next = app.update(msg::ViewerNextImage{});
    ui::Msg late = answer(next);
    ASSERT_TRUE(late.as<msg::ViewerPreviewLoaded>()->decoded);
    EXPECT_FALSE(test::holds_work(app.update(msg::ViewerNextImage{})));
    ASSERT_EQ(app.viewer.current_index, 0u);
    ui::Task again = app.update(std::move(late));
    EXPECT_EQ(width_of_preview(), 16u);
    ASSERT_TRUE(test::holds_work(again));
    test::finish_work(app, std::move(again));
    EXPECT_EQ(width_of_preview(), 6u);

    // With its thumbnail in, the selected picture's thumbnail stands in.
    test::finish_work(app, app.update(msg::ViewerLoadThumbnails{}));
    ui::Task to_b = app.update(msg::ViewerNextImage{});
    EXPECT_EQ(app.viewer.shown_picture().image, &app.viewer.thumbnails.at(dir / "b.png"));
    test::finish_work(app, std::move(to_b));
    EXPECT_EQ(app.viewer.shown_picture().image, &*app.viewer.preview);
    EXPECT_FALSE(app.viewer.shown_picture().stand_in);
}

// The viewer holds the pictures it shows. The earlier preview is let go as
// soon as the selected picture's thumbnail stands in for it; closing the
// viewer stops its decodes and lets the preview go, keeping the thumbnails;
// reopening decodes the selection again and hands out the thumbnails that
// were stopped.
TEST_F(ViewerUpdate, OnlyThePicturesOnShowAreHeldAndClosingStopsTheDecodes) {
    for (int i = 0; i < 3; ++i) test::write_png(dir / ("n" + std::to_string(i) + ".png"), 10 + i, 4);
    test::finish_work(app, app.update(msg::OpenViewer{}));
    test::finish_work(app, app.update(msg::ViewerLoadThumbnails{}));
    ASSERT_EQ(app.viewer.thumbnails.size(), 3u);
    ASSERT_TRUE(app.viewer.preview);

    // b.png's thumbnail stands in while b.png is decoded: a.png is let go.
    ui::Task to_b = app.update(msg::ViewerNextImage{});
    ASSERT_TRUE(test::holds_work(to_b));
    EXPECT_EQ(app.viewer.shown_picture().image, &app.viewer.thumbnails.at(dir / "b.png"));
    EXPECT_FALSE(app.viewer.preview) << "a picture no longer shown is still held";
    test::finish_work(app, std::move(to_b));
    ASSERT_TRUE(app.viewer.preview);
    EXPECT_EQ(app.viewer.preview->width(), 6u);

    // Without a thumbnail the earlier picture stands in, so it stays.
    ui::Task refreshed = app.update(msg::ViewerRefresh{});
    ASSERT_TRUE(test::holds_work(refreshed));
    app.update(msg::ViewerNextImage{});
    EXPECT_TRUE(app.viewer.preview);
    EXPECT_TRUE(app.viewer.shown_picture().stand_in);

    // Closed with a preview and thumbnails being decoded.
    ui::Task thumbnails = app.update(msg::ViewerLoadThumbnails{});
    ASSERT_TRUE(test::holds_work(thumbnails));
    const auto preview_work = app.viewer.preview_work;
    const auto thumbnail_work = app.viewer.thumbnail_work;
    ASSERT_TRUE(preview_work && thumbnail_work);
    app.update(msg::OpenViewer{});
    ASSERT_FALSE(app.viewer_open);
    EXPECT_TRUE(preview_work->stop_requested());
    EXPECT_TRUE(thumbnail_work->stop_requested());
    EXPECT_FALSE(app.viewer.preview);
    EXPECT_FALSE(app.viewer.shown_picture().image);
    std::vector<ui::Task> stopped;
    stopped.push_back(std::move(refreshed));
    stopped.push_back(std::move(thumbnails));
    test::finish_work(app, ui::Task::batch(std::move(stopped)));
    EXPECT_FALSE(app.viewer.preview) << "a stopped decode's picture came in while closed";

    test::finish_work(app, app.update(msg::OpenViewer{}));
    ASSERT_TRUE(app.viewer.preview);
    EXPECT_EQ(app.viewer.images[app.viewer.current_index], dir / "c.png");
    for (int round = 0; round < 5 && app.viewer.pending_thumbnails().size() > 0; ++round)
        test::finish_work(app, app.update(msg::ViewerLoadThumbnails{}));
    EXPECT_EQ(thumbnails_done(), app.viewer.images.size());
}

// A picture that cannot be decoded shows its error once its answer is in,
// logged at warn; the next picture clears it at once.
TEST_F(ViewerUpdate, APreviewThatFailsShowsItsErrorWhenItsAnswerComes) {
    std::ofstream(dir / "bad.png", std::ios::binary) << "\x89PNG\r\n\x1a\nnot really";
    test::finish_work(app, app.update(msg::OpenViewer{}));
    mesk::log::Capture capture;
    ui::Task work = app.update(msg::ViewerSelectFile{dir / "bad.png"});
    EXPECT_FALSE(app.viewer.preview_error);
    test::finish_work(app, std::move(work));
    EXPECT_FALSE(app.viewer.preview);
    ASSERT_TRUE(app.viewer.preview_error);
    EXPECT_FALSE(app.viewer.shown_picture().image);
    EXPECT_TRUE(
        capture.contains("Failed to load preview " + (dir / "bad.png").string() + ": " + *app.viewer.preview_error));
    ui::Task next = app.update(msg::ViewerNextImage{});
    EXPECT_FALSE(app.viewer.preview_error);
    test::finish_work(app, std::move(next));
    EXPECT_EQ(app.viewer.preview->width(), 6u);
}

TEST_F(ViewerUpdate, FullscreenIsRememberedWithoutAWindow) {
    app.main_window.reset();
    EXPECT_TRUE(app.update(msg::ViewerSetFullscreen{true}).is_none());
    EXPECT_TRUE(app.viewer.fullscreen);
    app.main_window = ui::WindowId{1};
    EXPECT_FALSE(app.update(msg::ViewerSetFullscreen{false}).is_none());
    EXPECT_FALSE(app.viewer.fullscreen);
}

}  // namespace
