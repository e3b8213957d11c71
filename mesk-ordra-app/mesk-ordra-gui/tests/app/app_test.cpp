/*
 * Drives the application's state without a real window: the tests build an App, send it messages
 * through update, and inspect its documents, status message and returned tasks. Where a window or
 * timer would answer, a test sends the answering message itself, such as WindowOpened or
 * ScreenshotCaptured. Start-up work is finished explicitly with test::finish_work where a case
 * needs it. Smaller tests call helpers directly, among them the overlay mask, file extension,
 * number format and key listeners. Files go to scratch folders, but the recent files list, the
 * engine hooks and the screenshot failure flag are shared between tests and are reset where that
 * matters.
 */
#include "test_support.hpp"

#include "document/open_file.hpp"
#include "finish_work.hpp"
#include "persist/persisted_files.hpp"

#include <mesk/engine_api/hooks.hpp>

#include <mesk/ui/style.hpp>
#include <mesk/ui/subscription.hpp>

#include "startup/screenshot.hpp"
#include "app/listeners.hpp"
#include "app/outline_band.hpp"
#include <mesk/ordra_canvas_core/canvas_transform.hpp>
#include <mesk/support/files.hpp>

#include <algorithm>
#include <thread>

using namespace mesk::ordra_gui;
using namespace std::chrono_literals;
namespace ui = mesk::ui;

namespace {

ScreenshotRequest shot_to(std::filesystem::path output) {
    ScreenshotRequest r;
    r.output = std::move(output);
    return r;
}

// Keeps the App and drops the start-up task, so work that is left to that task does not happen.
// Tests that depend on it call App::create themselves and pass the task to finish_work.
App boot(std::optional<std::filesystem::path> file = std::nullopt, std::optional<ScreenshotRequest> shot = std::nullopt) {
    return std::move(App::create(std::move(file), std::move(shot)).first);
}

TEST(AppBoot, FreshStateHasOneUntitledDocument) {
    // The pair is taken apart here, not through boot(), because the last checks look at the
    // start-up task.
    auto [app, start] = App::create(std::nullopt, std::nullopt);
    ASSERT_EQ(app.documents.size(), 1u);
    EXPECT_EQ(app.active_document, 0u);
    const DocumentTab& tab = app.documents[0];
    EXPECT_EQ(tab.name, "Untitled");
    EXPECT_FALSE(tab.path);
    EXPECT_FALSE(tab.unsaved());
    EXPECT_EQ(tab.engine.document.width, 800u);
    EXPECT_EQ(tab.engine.document.height, 600u);
    ASSERT_EQ(tab.layer_rows.size(), 1u);
    EXPECT_EQ(tab.layer_rows[0].name, "Background");
    const auto composite = tab.composite();
    // Four bytes a pixel make 1,920,000 bytes. They are all zero, alpha included, so the new
    // document is fully transparent although its layer is called Background.
    EXPECT_EQ(composite.size(), 800u * 600 * 4);
    EXPECT_TRUE(std::all_of(composite.begin(), composite.end(), [](auto b) { return b == 0; }));
    EXPECT_TRUE(tab.full_upload);
    EXPECT_EQ(tab.zoom, 1.0f);
    EXPECT_EQ(tab.viewport_size, (std::pair{800.0f, 600.0f}));
    EXPECT_EQ(app.primary_color, 0xFF000000u);
    EXPECT_EQ(app.secondary_color, 0xFFFFFFFFu);
    EXPECT_EQ(app.version_text, "3.0.0-alpha.1+build.32690");
    EXPECT_EQ(app.tool_state.tool.kind, mesk::protocol::ToolKind::Brush);
    EXPECT_EQ(app.tool_state.velocity_pressure, 1.0f);
    EXPECT_FALSE(app.screenshot);
    // The start-up task asks for the window's identifier.
    ASSERT_EQ(start.entries().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ui::Task::Window>(start.entries()[0].action));
}

TEST(AppBoot, StartsInTheFirstThemeWithEnglishMenus) {
    App app = boot();
    EXPECT_EQ(current_theme_preset(app.theme), ThemePreset::Photopea);
    EXPECT_EQ(current_theme_palette(app.theme), ThemePalette::for_preset(ThemePreset::Photopea));
    EXPECT_EQ(app.menu_language, MenuLanguage::English);
    EXPECT_EQ(app.base_theme(), ui::BaseTheme::Dark);
    // Only the theme is changed, with no message sent, so the next check shows that base_theme()
    // is derived from the current theme and not stored at start.
    set_theme(app.theme, ThemePreset::BreezeLight);
    EXPECT_EQ(app.base_theme(), ui::BaseTheme::Light);
}

TEST(AppBoot, AScreenshotOfAMenuOpensItByItsTitle) {
    ScreenshotRequest shot = shot_to("menu.png");
    // The title is matched without regard to case, but as a whole: "image" opens Image, while
    // "Images" below matches nothing and leaves every menu closed.
    shot.menu = "image";
    EXPECT_EQ(boot(std::nullopt, shot).open_menu, MenuId::Image);
    shot.menu = "Images";
    EXPECT_FALSE(boot(std::nullopt, shot).open_menu);
}

TEST(AppBoot, EnginesDrawVectorAndTextLayers) {
    // The hooks that draw vector and text layers are in place once the
    // application is built, so the window's engines render them.
    auto& hooks = mesk::engine_api::engine_hooks();
    // The hooks belong to the process, not to an App. An earlier test in the same run may have set
    // them already, so they are cleared first; otherwise the checks could pass without this App
    // doing anything.
    hooks.rasterize_vector_shapes = nullptr;
    hooks.rerender_text_layer = nullptr;
    App app = boot();
    EXPECT_TRUE(hooks.rasterize_vector_shapes);
    EXPECT_TRUE(hooks.rerender_text_layer);
}

TEST(AppBoot, CommandLineFileIsOpenedByExtension) {
    auto dir = test::scratch_dir("boot");
    App app = boot(test::write_png(dir / "picture.png", 40, 30));
    const DocumentTab& tab = app.documents[0];
    EXPECT_EQ(tab.name, "picture.png");
    EXPECT_EQ(tab.path, dir / "picture.png");
    EXPECT_FALSE(tab.unsaved());
    EXPECT_EQ(tab.engine.document.width, 40u);
    EXPECT_EQ(tab.layer_rows.size(), 1u);
    // The composite shows the picture: pixel (7, 5) is (7, 5, 200, 255).
    const std::size_t i = (5 * 40 + 7) * 4;
    // The index is (5 x 40 + 7) x 4 = 828, the first of the pixel's four bytes.
    const auto composite = tab.composite();
    EXPECT_EQ((std::array{composite[i], composite[i + 1], composite[i + 2], composite[i + 3]}),
              (std::array<std::uint8_t, 4>{7, 5, 200, 255}));
    // The shared pixel buffer is read as well, through its callback, so that it and composite()
    // are seen to agree on this pixel's first byte.
    tab.composite_pixels->read([&](std::span<const std::uint8_t> px) { EXPECT_EQ(px[i], 7); });
}

// The command line's file takes the road of File > Open, in the window (a
// task) as in a screenshot run: it becomes the first recent file.
TEST(AppBoot, CommandLineFileJoinsTheRecentFiles) {
    auto dir = test::scratch_dir("boot-recent");
    const auto png = test::write_png(dir / "picture.png", 40, 30);
    for (bool in_window : {false, true}) {
        auto [app, start] = App::create(png, std::nullopt, in_window);
        // With in_window set the file may still be waiting in the start-up task, so the work has
        // to be finished before the document and the list are checked.
        test::finish_work(app, std::move(start));
        ASSERT_EQ(app.documents.size(), 1u) << in_window;
        EXPECT_EQ(app.active_tab().path, png);
        ASSERT_FALSE(app.recent_files.empty()) << in_window;
        EXPECT_EQ(app.recent_files.front().path, png.string());
        // Read back from the stored list, which shows that the entry was saved and not only added
        // to the App in memory.
        const auto stored = load_recent_files();
        ASSERT_FALSE(stored.empty()) << in_window;
        EXPECT_EQ(stored.front().path, png.string());
        // The stored list is removed after each round, or the second round could find the entry
        // that the first one left behind.
        std::filesystem::remove(mesk::ordra_gui::config_dir() / "recent_files.json");
    }
}

TEST(AppBoot, FailedOpenKeepsTheUntitledDocument) {
    auto dir = test::scratch_dir("boot-fail");
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before anything tries to open it.
    std::ofstream(dir / "broken.png") << "not a picture";
    std::ofstream(dir / "picture.PSD") << "8BPS";
    // Three ways to fail: no such file, contents that are no picture, and a PSD that stops after
    // its four-byte signature. The upper-case extension sends the last one down the layered file's
    // path too.
    for (auto path : {dir / "missing.png", dir / "broken.png", dir / "picture.PSD"}) {
        App app = boot(path);
        ASSERT_EQ(app.documents.size(), 1u);
        EXPECT_EQ(app.documents[0].name, "Untitled") << path;
        EXPECT_EQ(app.documents[0].engine.document.width, 800u);
    }
    // A folder, also one named like a picture, is said to be one, in the
    // window as on the road of a task.
    std::filesystem::create_directories(dir / "holiday");
    std::filesystem::create_directories(dir / "shots.png");
    // The name "shots.png" matters because its extension alone would pass for a picture; the
    // folder has to be noticed before any decoding is reported as failed.
    for (const char* name : {"holiday", "shots.png"})
        for (bool in_window : {false, true}) {
            auto [app, start] = App::create(dir / name, std::nullopt, in_window);
            test::finish_work(app, std::move(start));
            ASSERT_EQ(app.documents.size(), 1u);
            EXPECT_EQ(app.documents[0].name, "Untitled");
            ASSERT_TRUE(app.status_message) << name;
            EXPECT_EQ(app.status_message->text,
                      std::string("Could not open ") + name + ": it is a folder, not a picture");
            EXPECT_TRUE(app.recent_files.empty());
        }
    // An empty name (`mesk ""`) is said to be no name, not a file of none.
    for (bool in_window : {false, true}) {
        // An empty path is still a given path, unlike std::nullopt, so start-up must answer it
        // with a warning and not treat it as a plain start.
        auto [app, start] = App::create(std::filesystem::path(), std::nullopt, in_window);
        test::finish_work(app, std::move(start));
        ASSERT_EQ(app.documents.size(), 1u);
        EXPECT_EQ(app.documents[0].name, "Untitled");
        ASSERT_TRUE(app.status_message) << in_window;
        EXPECT_EQ(app.status_message->text, "Could not open a file: no file name was given");
        EXPECT_TRUE(app.status_message->warning);
        EXPECT_TRUE(app.recent_files.empty());
    }
}

TEST(AppBoot, LayeredFilesGivenAtStartOpenWithTheirLayers) {
    auto dir = test::scratch_dir("boot-layered");
    auto engine = mesk::engine_api::Engine::create("layered", 30, 20, true);
    // One layer of 30 x 20 pixels, 2400 bytes all of value 200, is added to the one the engine
    // starts with. That is why two layers are expected below, with "Top" at index 1.
    engine->add_layer_with_pixels("Top", mesk::PixelBytes(30 * 20 * 4, 200), 30, 20);
    ASSERT_TRUE(engine->export_psd((dir / "art.psd").string()));
    ASSERT_TRUE(engine->export_kra(dir / "art.kra"));
    for (const char* name : {"art.psd", "art.kra"}) {
        App app = boot(dir / name);
        const DocumentTab& tab = app.documents[0];
        EXPECT_EQ(tab.name, name);
        EXPECT_EQ(tab.engine.document.width, 30u) << name;
        ASSERT_EQ(tab.engine.document.layers.size(), 2u) << name;
        EXPECT_EQ(tab.engine.document.layers[1].name, "Top") << name;
    }
}

TEST(FileExtension, DotFilesAndNamesWithoutDotsHaveNone) {
    // What follows the last dot counts, in lower case: "archive.tar.kra" gives "kra". A leading
    // dot starts a name and not an extension, so ".psd" has none.
    EXPECT_EQ(file_extension("a/picture.PSD"), "psd");
    EXPECT_EQ(file_extension("archive.tar.kra"), "kra");
    EXPECT_EQ(file_extension("x.Mesk"), "mesk");
    for (const char* none : {"notes", ".psd", "..", "dir/", ""}) EXPECT_FALSE(file_extension(none)) << none;
}

TEST(DocumentTabSelection, WrongSizesAndEmptyMasksClearTheSelection) {
    App app = boot();
    DocumentTab& tab = app.active_tab();
    // A mask holds one byte per pixel in rows of 800, so pixel (x, y) is at y x 800 + x. The loops
    // select columns 30 to 49 and rows 10 to 19.
    std::vector<std::uint8_t> mask(800 * 600, 0);
    for (int y = 10; y < 20; ++y)
        for (int x = 30; x < 50; ++x) mask[y * 800 + x] = 255;
    // Raised by hand so that the check further down shows set_selection lowering it.
    tab.selection_sync_pending = true;
    tab.set_selection(mask);
    ASSERT_TRUE(tab.selection_bounds);
    // Right and bottom are exclusive: the last selected pixel is (49, 19), and the bounds end at
    // 50 and 20.
    EXPECT_EQ(*tab.selection_bounds, (DirtyRect{30, 10, 50, 20}));
    EXPECT_EQ((*tab.selection_overlay)[10 * 800 + 30], 255);  // border
    EXPECT_EQ((*tab.selection_overlay)[15 * 800 + 40], 128);  // inside
    EXPECT_TRUE(tab.selection_dirty);
    EXPECT_FALSE(tab.selection_sync_pending);

    // The first mask is fully selected but one byte short; the second has the right size and
    // selects nothing. Both must leave no selection at all, not a partial one or the previous one.
    for (auto other : {std::vector<std::uint8_t>(800 * 600 - 1, 255), std::vector<std::uint8_t>(800 * 600, 0)}) {
        // Lowered before each round, because the call above left it raised. The last check then
        // proves that clearing a selection also marks it as changed.
        tab.selection_dirty = false;
        tab.set_selection(other);
        EXPECT_FALSE(tab.selection_mask);
        EXPECT_FALSE(tab.selection_overlay);
        EXPECT_FALSE(tab.selection_bounds);
        EXPECT_TRUE(tab.selection_dirty);
    }
}

TEST(OverlayMask, ImageEdgesAreNoBorder) {
    // 3 x 3 fully selected except the centre threshold cases.
    std::vector<std::uint8_t> full(9, 128);
    auto all = selection::encode_overlay_mask(full, 3, 3);
    // 128 is just enough to count as selected. Every pixel comes out as inside (128) and none as
    // border (255), since the space beyond the image does not count as unselected.
    EXPECT_EQ(all.overlay, std::vector<std::uint8_t>(9, 128));
    EXPECT_EQ(all.bounds, (DirtyRect{0, 0, 3, 3}));
    std::vector<std::uint8_t> hole = full;
    hole[4] = 127;  // just below the threshold
    auto ring = selection::encode_overlay_mask(hole, 3, 3);
    // The centre at 127 counts as unselected, and all eight pixels around it become border. The
    // corners touch it only diagonally, so diagonal neighbours count too.
    EXPECT_EQ(ring.overlay, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 255, 255, 255, 255}));
    // With a width of 0 the result is an empty overlay, although nine bytes were passed in.
    EXPECT_TRUE(selection::encode_overlay_mask(full, 0, 3).overlay.empty());
}

TEST(TrimmedNumbers, TwoDecimalsWithoutTrailingZeros) {
    // The value is rounded before zeros are trimmed: 3.14159 becomes 3.14, and -0.001 becomes
    // -0.00 and then "-0", so the sign survives.
    const std::pair<float, const char*> cases[] = {{1.5f, "1.5"}, {2.0f, "2"}, {0.25f, "0.25"}, {-0.001f, "-0"},
                                                   {100.0f, "100"}, {0.1f, "0.1"}, {3.14159f, "3.14"}};
    for (auto [v, text] : cases) EXPECT_EQ(format_trimmed_number(v), text) << v;
}

TEST(AppUpdate, CanvasViewAndInputAreStored) {
    App app = boot();
    app.update(msg::CanvasWheelZoom{.pan_x = 10, .pan_y = -4, .zoom = 2.5f});
    EXPECT_EQ(app.active_tab().zoom, 2.5f);
    EXPECT_EQ(app.active_tab().pan_offset, (std::pair{10.0f, -4.0f}));
    app.update(msg::ModifiersChanged{kModShift | kModAlt});
    EXPECT_EQ(app.modifiers, kModShift | kModAlt);
    app.update(msg::SpaceHeld{true});
    EXPECT_TRUE(app.tool_state.space_held);
    app.update(msg::PointerPixel{3, 4});
    EXPECT_EQ(app.last_pointer_pixel, (std::pair<std::uint32_t, std::uint32_t>{3, 4}));
}

TEST(AppUpdate, SelectionPhaseAdvancesOnlyWithASelectionAndWraps) {
    App app = boot();
    // The clock is set back 1.5 s, enough to move the phase by 0.75 at half a turn a second. A
    // phase still at 0 therefore means that it was held, not that too little time had passed.
    app.last_update_instant = std::chrono::steady_clock::now() - 1500ms;
    app.update(msg::RenderTick{});
    EXPECT_EQ(app.selection_phase, 0.0f);  // no selection anywhere

    std::vector<std::uint8_t> mask(800 * 600, 255);
    app.active_tab().set_selection(mask);
    app.selection_phase = 0.9f;
    // Half a turn a second from 0.9 over at least 0.4 s: past 1, so it wraps.
    // How much longer the tick took on a busy machine is measured, not guessed.
    const auto last = std::chrono::steady_clock::now() - 400ms;
    app.last_update_instant = last;
    // The tick reads the clock somewhere between these two readings, so they bound the phase it
    // can reach. After exactly 0.4 s it would be 0.9 + 0.2 - 1 = 0.1. The bounds assume a single
    // wrap, which holds while less than 2.2 s have passed.
    const auto before = std::chrono::steady_clock::now();
    app.update(msg::RenderTick{});
    const auto after = std::chrono::steady_clock::now();
    const auto half_seconds = [&](auto t) { return 0.5f * std::chrono::duration<float>(t - last).count(); };
    EXPECT_GE(app.selection_phase, 0.9f + half_seconds(before) - 1.0f - 1e-4f);
    EXPECT_LE(app.selection_phase, 0.9f + half_seconds(after) - 1.0f + 1e-4f);
}

TEST(AppUpdate, WindowOpenedStartsAPendingScreenshot) {
    App plain = boot();
    // Without a screenshot request, opening the window only records its identifier and gives the
    // runtime nothing to do.
    EXPECT_TRUE(plain.update(msg::WindowOpened{7}).is_none());
    EXPECT_EQ(plain.main_window, 7u);

    App shot = boot(std::nullopt, shot_to("out.png"));
    ui::Task t = shot.update(msg::WindowOpened{7});
    ASSERT_EQ(t.entries().size(), 1u);
    // The capture is not requested at once: the task is a delayed one that carries
    // CaptureScreenshot as the message to be sent later.
    auto* delayed = std::get_if<ui::Task::Delayed>(&t.entries()[0].action);
    ASSERT_TRUE(delayed);
    EXPECT_TRUE(test::message_of(delayed->message));
    EXPECT_TRUE(test::message_of(delayed->message)->as<msg::CaptureScreenshot>());

    // Before the window is known, a capture only logs.
    App early = boot(std::nullopt, shot_to("out.png"));
    EXPECT_TRUE(early.update(msg::CaptureScreenshot{}).is_none());
    // The request is kept, so a capture can still follow once the window is known.
    EXPECT_TRUE(early.screenshot);
}

TEST(AppUpdate, CapturedImageIsWrittenAndTheWindowCloses) {
    auto dir = test::scratch_dir("shot");
    // The test does not create the "sub" folder, so saving has to make the missing parent itself.
    App app = boot(std::nullopt, shot_to(dir / "sub" / "out.png"));
    app.update(msg::WindowOpened{1});
    // Two pixels of four bytes: opaque red, then blue with alpha 128. The second would come back
    // changed if saving dropped or premultiplied alpha, which the comparison with the decoded file
    // would show.
    ui::WindowScreenshot image{2, 1, 1.0f, {255, 0, 0, 255, 0, 0, 255, 128}};
    ui::Task close = app.update(msg::ScreenshotCaptured{image});
    EXPECT_FALSE(app.screenshot);
    auto file = mesk::files::read_file(dir / "sub" / "out.png", 1 << 20);
    ASSERT_TRUE(file);
    auto decoded = mesk::io::decode_picture_guessed(*file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, image.rgba);
    ASSERT_EQ(close.entries().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ui::Task::Window>(close.entries()[0].action));
}

// A screenshot run whose picture cannot be made ends the program with a
// failure, not as if the picture were there: a file name without a picture
// format, a panel that is not open, a folder where the file should go. One
// that is written, and an F12 picture that fails in a normal run (said in
// the window), end as ever.
TEST(AppUpdate, AScreenshotRunThatWritesNoPictureEndsInFailure) {
    auto dir = test::scratch_dir("shot-fails");
    // A folder already occupies the name that the third case wants to write to.
    std::filesystem::create_directories(dir / "taken.png");
    const ui::WindowScreenshot image{2, 1, 1.0f, {255, 0, 0, 255, 0, 0, 255, 128}};
    (void)take_command_line_screenshot_failure();
    ScreenshotRequest panel = shot_to(dir / "panel.png");
    // The fresh App does not have this panel open, so there is no area to cut from the captured
    // image.
    panel.panel = "Colors";
    const struct {
        ScreenshotRequest request;
        bool fails;
    } cases[] = {{shot_to(dir / "noext"), true},
                 {panel, true},
                 {shot_to(dir / "taken.png"), true},
                 {shot_to(dir / "out.png"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.output.string());
        App app = boot(std::nullopt, c.request);
        app.update(msg::WindowOpened{1});
        // The captured image is sent directly, without waiting for the delayed capture, because no
        // runtime is there to carry the tasks out.
        ui::Task close = app.update(msg::ScreenshotCaptured{image});
        ASSERT_EQ(close.entries().size(), 1u);
        EXPECT_TRUE(std::holds_alternative<ui::Task::Window>(close.entries()[0].action));
        // Whatever the outcome, the window closes; only this flag tells the runs apart. The last
        // case expects false after three failures, so a failure must not carry over into the next
        // run.
        EXPECT_EQ(take_command_line_screenshot_failure(), c.fails);
    }
    App f12 = boot();
    f12.update(msg::WindowOpened{1});
    f12.update(msg::CaptureScreenshot{});
    ASSERT_TRUE(f12.screenshot);
    // CaptureScreenshot has filled in a request with an output of its own. It is replaced before
    // the image arrives, since the name is not used until then; this one has no extension and
    // makes the save fail.
    f12.screenshot->output = dir / "noext";
    f12.update(msg::ScreenshotCaptured{image});
    EXPECT_FALSE(take_command_line_screenshot_failure());
    ASSERT_TRUE(f12.status_message);
    EXPECT_TRUE(f12.status_message->warning);
}

// F12 in a normal run: the picture is written and said where, and the
// program goes on (an unsaved document is not lost to a close).
TEST(AppUpdate, AnF12ScreenshotLeavesTheProgramRunning) {
    auto dir = test::scratch_dir("f12");
    App app = boot();
    // Gives the document an unsaved change, the state in which closing the window would cost the
    // user work.
    app.active_tab().unrecorded_change = true;
    app.update(msg::WindowOpened{1});
    app.update(msg::CaptureScreenshot{});
    ASSERT_TRUE(app.screenshot);
    app.screenshot->output = dir / "f12.png";  // not the test's working folder
    ui::Task after = app.update(msg::ScreenshotCaptured{ui::WindowScreenshot{1, 1, 1.0f, {1, 2, 3, 255}}});
    EXPECT_TRUE(std::filesystem::exists(dir / "f12.png"));
    // Other follow-up tasks are allowed, and so is none; what must not appear among them is a
    // window action.
    for (const auto& entry : after.entries())
        EXPECT_FALSE(std::holds_alternative<ui::Task::Window>(entry.action)) << "the window must not close";
    ASSERT_TRUE(app.status_message);
    EXPECT_NE(app.status_message->text.find("f12.png"), std::string::npos) << app.status_message->text;
    EXPECT_FALSE(app.status_message->warning);
}

TEST(ScreenshotFile, UnknownFormatsAndMissingExtensionsFail) {
    auto dir = test::scratch_dir("shot-fail");
    std::vector<std::uint8_t> px(4, 255);
    auto none = save_screenshot_image(px, 1, 1, dir / "noext");
    ASSERT_FALSE(none);
    // rfind with position 0 can match only at the start, so this checks the message's prefix and
    // leaves the rest of the wording open.
    EXPECT_EQ(none.error().rfind("failed to save screenshot: ", 0), 0u);
    EXPECT_FALSE(save_screenshot_image(px, 1, 1, dir / "x.doc"));
    // An unsupported format must be refused without leaving an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.doc"));
}

TEST(AppSubscription, TimersFollowSelectionAndStrokes) {
    App app = boot();
    // Asks for the subscription anew on each call, so every check sees the state just set. Recipes
    // are told apart by the text of their identity: "listen:" for event listeners, "repaint:" for
    // redraws and "every:" for timers.
    auto ids = [&] {
        std::vector<std::string> out;
        const mesk::ui::Subscription sub = app.subscription();
        for (const auto& r : sub.recipes()) out.push_back(r.identity);
        return out;
    };
    auto has = [&](const std::string& prefix) {
        auto v = ids();
        return std::any_of(v.begin(), v.end(), [&](const std::string& id) { return id.rfind(prefix, 0) == 0; });
    };
    // Nothing ticks while nothing moves.
    const auto idle = ids();
    EXPECT_TRUE(std::all_of(idle.begin(), idle.end(), [](const std::string& id) { return id.rfind("listen:", 0) == 0; }));
    // No layout runs in this test, so the canvas is given its place by hand; the outline's
    // position is computed from it below.
    app.active_tab().canvas_bounds = {0, 0, 800, 600};
    // A selection of the whole image has no outline to move.
    app.active_tab().set_selection(std::vector<std::uint8_t>(800 * 600, 255));
    EXPECT_FALSE(has("repaint:"));
    std::vector<std::uint8_t> box(800 * 600, 0);
    // The box covers 400 x 200 pixels, from (200, 100) up to but not including (600, 300), clear
    // of every image edge, so all four of its sides have an outline.
    for (std::uint32_t y = 100; y < 300; ++y)
        for (std::uint32_t x = 200; x < 600; ++x) box[y * 800 + x] = 255;
    app.active_tab().set_selection(box);
    // Its outline is drawn again, no message sent: no timer of the program runs.
    EXPECT_TRUE(has("repaint:"));
    EXPECT_FALSE(has("every:"));
    // Only the outline's own rectangles, which hold its corners, not the box's inside.
    const auto band = outline_band(app.active_tab());
    float area = 0;
    const auto holds = [&](float x, float y) {
        return std::any_of(band.begin(), band.end(), [&](const mesk::ui::Rect& r) {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
    };
    for (const auto& r : band) area += r.width * r.height;
    // The limit is 120,000. The box alone is 400 x 200 = 80,000 at zoom 1 and would pass, so it is
    // the check of its centre further down that rules out a single rectangle over the whole box.
    EXPECT_LT(area, 800.0f * 600.0f / 4);
    const auto& b = app.active_tab().canvas_bounds;
    // Image pixels are turned into window positions with the canvas's own origin function: bounds,
    // plus origin, plus pixel times zoom. The test therefore follows the canvas if its centring or
    // clamping changes.
    const auto origin = mesk::ordra_canvas_core::shader_canvas::clamped_origin(b.width, b.height, 800, 600, app.active_tab().zoom,
                                                                              {app.active_tab().pan_offset.first, app.active_tab().pan_offset.second});
    const float z = app.active_tab().zoom;
    // Centres of selected pixels on the outline: the first and last corner and one in the middle
    // of the top side. The last selected pixel is (599, 299), hence 599.5 and 299.5.
    for (auto [x, y] : {std::pair{200.5f, 100.5f}, {599.5f, 299.5f}, {400.5f, 100.5f}})
        EXPECT_TRUE(holds(b.x + origin.x + x * z, b.y + origin.y + y * z)) << x << "," << y;
    EXPECT_FALSE(holds(b.x + origin.x + 400 * z, b.y + origin.y + 200 * z));
    app.tool_state.stroke_active = true;  // a Brush stroke: the stroke tick replaces the outline's
    EXPECT_FALSE(has("repaint:"));
    EXPECT_TRUE(has("every:16"));
    // The stroke is still marked active, so it is the tool alone that stops the tick: the
    // Eyedropper does not need it.
    app.tool_state.tool.kind = mesk::protocol::ToolKind::Eyedropper;
    EXPECT_FALSE(has("every:16"));
    // The pen poll runs only while a pen driver's channel is attached.
    EXPECT_FALSE(has("every:8"));
    // An empty channel is enough, because the poll depends on the channel being there and not on
    // samples waiting in it.
    app.pen_samples = std::make_shared<PenSampleChannel>();
    EXPECT_TRUE(has("every:8"));
}

TEST(Listeners, SpaceAndModifiers) {
    using namespace mesk::ui;
    // Space is reported even though a widget has already captured the key, here with status
    // Captured; the release below arrives as Ignored. The held state thus does not depend on which
    // widget took the event.
    auto pressed = space_key_message(Event(keyboard::Event(keyboard::KeyPressed{Key::from_named(NamedKey::Space), {}, " "})), Status::Captured);
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(pressed->as<msg::SpaceHeld>()->held);
    auto released = space_key_message(Event(keyboard::Event(keyboard::KeyReleased{Key::from_named(NamedKey::Space), {}})), Status::Ignored);
    ASSERT_TRUE(released);
    EXPECT_FALSE(released->as<msg::SpaceHeld>()->held);
    auto mods = global_event_message(Event(keyboard::Event(keyboard::ModifiersChanged{Modifiers{Modifiers::Control | Modifiers::Logo}})), Status::Ignored);
    ASSERT_TRUE(mods);
    // The toolkit's modifier flags are translated into the application's own kMod bits, and a
    // combination of two must keep both.
    EXPECT_EQ(mods->as<msg::ModifiersChanged>()->bits, kModControl | kModLogo);
}

}  // namespace
