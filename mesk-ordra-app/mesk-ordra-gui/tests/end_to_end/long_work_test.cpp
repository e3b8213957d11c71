// Long work runs off the window's thread: while a file opens, saves or is
// filtered the window answers, the status bar shows the progress with
// Cancel, and Cancel leaves the documents and files as they were. The work is kept long by the program's test
// hook: it waits while the file MESK_TASK_HOLD names exists.
#include "roads.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace mesk::end_to_end {
namespace {

bool red_on_canvas(const Picture& p) {
    return p.count(layout::kCanvasArea, [](Rgb c) { return near(c, kRed, 8); }) > 100;
}

// A picture on the command line; work waits while the file `hold_name` is
// in the home (from the start when `held_from_start`).
Mesk::Options held_run(const std::string& hold_name, bool held_from_start, Rgb colour = kRed, std::uint32_t w = 400,
                       std::uint32_t h = 300) {
    Mesk::Options options = picture_run(colour, w, h);
    auto write = options.prepare;
    options.prepare = [write, hold_name, held_from_start](const std::filesystem::path& home) {
        write(home);
        if (held_from_start) std::ofstream(home / hold_name) << "hold";
    };
    // The program runs in its home: the hook finds the file there.
    options.environment.push_back("MESK_TASK_HOLD=" + hold_name);
    options.log = "mesk_ordra_gui::app=info";
    return options;
}

Mesk::Options held_open(const std::string& hold_name) { return held_run(hold_name, true); }

// Held work shows its progress while the window answers; Escape cancels it,
// and letting the hold go afterwards brings nothing more.
void cancel_held_work(Mesk& mesk) {
    mesk.wait_picture(progress_shown, "the work's progress in the status bar");
    search_answers(mesk);
    mesk.key("Escape");
    mesk.wait_picture([](const Picture& p) { return !progress_shown(p); }, "the progress to go");
    std::filesystem::remove(mesk.home() / "hold");
    search_answers(mesk);
}

TEST(EndToEndLongWork, AnOpenShowsTheWindowAtOnceAnswersClicksAndCancels) {
    Display display;
    Mesk mesk(display, test_name(), held_open("hold"));
    // The window is up while the file is still being opened.
    mesk.wait_picture(progress_shown, "the open's progress in the status bar");
    EXPECT_FALSE(red_on_canvas(mesk.capture()));

    // A click is answered meanwhile; Escape cancels the open: the progress
    // goes, and the picture never comes, even once the hold is let go.
    cancel_held_work(mesk);
    EXPECT_FALSE(red_on_canvas(mesk.capture()));
    EXPECT_NE(mesk.log().find("cancelled"), std::string::npos) << mesk.log();
}

// An open from the Open dialog over a document with unsaved work: its
// progress shows, the window answers, and its Cancel button ends it. The
// document stays as it was: shown with its stroke, alone in the tab strip,
// and still unsaved, so closing asks.
TEST(EndToEndLongWork, AnOpenCancelledByItsButtonLeavesTheOpenDocumentAsItWas) {
    Display display;
    Mesk::Options options = held_run("hold", false);
    options.prepare = [prepare = options.prepare](const std::filesystem::path& home) {
        prepare(home);
        write_png(home / "second.png", 400, 300, kBlue);
    };
    Mesk mesk(display, test_name(), options);
    const Box picture = find_picture(mesk, kRed);
    paint_stroke(mesk, picture);
    const Point away{10, layout::kStatusBar.y + 10};
    mesk.move(away);
    const Box tabs{layout::kCanvasArea.x, layout::kTabRowY - 12, layout::kCanvasArea.width, 24};
    // Without the light outline of the brush's tip, which follows the pointer.
    const auto untouched = [&](const Picture& p) {
        return p.count(picture, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }) == 0;
    };
    mesk.wait_picture(untouched, "the canvas without the brush's outline");
    const Picture before = settled(mesk, picture);

    std::ofstream(mesk.home() / "hold") << "hold";
    mesk.key("o", kControl);
    mesk.answer_file_dialog("Open Image", mesk.home() / "second.png");
    mesk.wait_picture(progress_shown, "the open's progress in the status bar");
    search_answers(mesk);
    // The Escape that closed the command list left the work running.
    cancel_by_progress_button(mesk);
    mesk.move(away);
    mesk.wait_picture([](const Picture& p) { return !progress_shown(p); }, "the progress to go");
    EXPECT_TRUE(wait_for([&] { return mesk.log().find("cancelled: Opening second.png") != std::string::npos; }))
        << mesk.log();
    // Let go, the open brings nothing more.
    std::filesystem::remove(mesk.home() / "hold");
    search_answers(mesk);
    const Picture after = settled(mesk, picture);
    EXPECT_TRUE(same_pixels(after, before, picture))
        << "the document changed; window kept in " << mesk.keep_picture("after-cancel");
    EXPECT_TRUE(same_pixels(after, before, tabs)) << "the tab strip changed";

    mesk.click(layout::kCloseButton);
    const UnsavedPrompt prompt = wait_unsaved_prompt(mesk);
    mesk.click(prompt.cancel);
    wait_prompt_gone(mesk);
    EXPECT_TRUE(mesk.running());
}

TEST(EndToEndLongWork, AnOpenLetGoEndsWithItsPicture) {
    Display display;
    Mesk mesk(display, test_name(), held_open("hold"));
    mesk.wait_picture(progress_shown, "the open's progress in the status bar");
    std::filesystem::remove(mesk.home() / "hold");
    mesk.wait_picture(red_on_canvas, "the picture on the canvas");
    mesk.wait_picture([](const Picture& p) { return !progress_shown(p); }, "the progress to go");
}

TEST(EndToEndLongWork, ASaveShowsItsProgressAndCancelKeepsTheOldFile) {
    Display display;
    Mesk mesk(display, test_name(), held_run("hold", false));
    paint_stroke(mesk, find_picture(mesk, kRed));
    // The stroke has ended before the save begins: the window has taken
    // every event before this click.
    search_answers(mesk);
    const std::filesystem::path file = mesk.home() / "picture.png";
    const auto before = file_bytes(file);
    std::ofstream(mesk.home() / "hold") << "hold";
    mesk.key("s", kControl);
    // Escape cancels the save: the file on disk is the one from before.
    cancel_held_work(mesk);
    EXPECT_EQ(file_bytes(file), before);
    EXPECT_NE(mesk.log().find("cancelled: Saving picture.png"), std::string::npos) << mesk.log();

    // Saved again, unheld, the stroke reaches the file.
    mesk.key("s", kControl);
    EXPECT_TRUE(wait_for([&] { return mesk.log().find("saved to") != std::string::npos; })) << mesk.log();
    EXPECT_NE(file_bytes(file), before);
}

TEST(EndToEndLongWork, AFilterOnALargeLayerCancelsBackToTheLayerAsItWas) {
    // Dark before and after, so that the command list's light ground tells
    // when it is open over the picture, which fills the canvas.
    constexpr Rgb kDark{120, 40, 40};
    constexpr Rgb kInverted{135, 215, 215};
    Display display;
    Mesk mesk(display, test_name(), held_run("hold", false, kDark, 1200, 1000));
    find_picture(mesk, kDark);
    std::ofstream(mesk.home() / "hold") << "hold";
    run_command(mesk, "Invert / Negative");
    cancel_held_work(mesk);
    find_picture(mesk, kDark);
    EXPECT_NE(mesk.log().find("cancelled"), std::string::npos) << mesk.log();

    // Let run, the filter changes the picture.
    run_command(mesk, "Invert / Negative");
    find_picture(mesk, kInverted);
}

// Rotate 90° of a large document: its progress shows while the window
// answers, Escape leaves the canvas as it was, and let run it turns. The
// picture is wider than the canvas area and lower than it, the turned one
// narrower and taller; dark, so that the command list's light ground tells
// when it is open over it.
TEST(EndToEndLongWork, ARotationOfALargeDocumentCancelsBackToTheCanvasAsItWas) {
    constexpr Rgb kDark{120, 40, 40};
    const auto dark_box = [=](const Picture& p) {
        return p.bounds(layout::kCanvasArea, [=](Rgb c) { return near(c, kDark); });
    };
    Display display;
    Mesk mesk(display, test_name(), held_run("hold", false, kDark, 2400, 600));
    const Box before = find_picture(mesk, kDark);
    ASSERT_GT(before.width, before.height);
    const Picture unturned = mesk.capture();
    std::ofstream(mesk.home() / "hold") << "hold";
    run_command(mesk, "Rotate 90");
    cancel_held_work(mesk);
    EXPECT_TRUE(same_pixels(settled(mesk, layout::kCanvasArea), unturned, layout::kCanvasArea))
        << "the canvas changed; window kept in " << mesk.keep_picture("after-cancel");
    EXPECT_NE(mesk.log().find("cancelled: Rotating the image"), std::string::npos) << mesk.log();

    run_command(mesk, "Rotate 90");
    mesk.wait_picture(
        [&](const Picture& p) {
            const auto box = dark_box(p);
            return box && box->height > box->width;
        },
        "the turned canvas");
}

}  // namespace
}  // namespace mesk::end_to_end
