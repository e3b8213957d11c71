// Long work runs off the window's thread: while a file opens the window
// answers, the status bar shows the progress with Cancel, and Cancel leaves
// the documents as they were. The work is kept long by the program's test
// hook: it waits while the file MESK_TASK_HOLD names exists.
#include "roads.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace mesk::end_to_end {
namespace {

constexpr Rgb kRed{220, 30, 30};

// The middle of the status bar, empty but for a message or running work.
constexpr Box kStatusMiddle{300, layout::kStatusBar.y + 4, 640, layout::kStatusBar.height - 8};

bool light(Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; }

bool progress_shown(const Picture& p) { return p.count(kStatusMiddle, light) > 40; }

bool red_on_canvas(const Picture& p) {
    return p.count(layout::kCanvasArea, [](Rgb c) { return near(c, kRed, 8); }) > 100;
}

Mesk::Options held_open(const std::string& hold_name) {
    Mesk::Options options = file_run("picture.png", [](const std::filesystem::path& path) {
        write_png(path, 400, 300, kRed);
    });
    auto write = options.prepare;
    options.prepare = [write, hold_name](const std::filesystem::path& home) {
        write(home);
        std::ofstream(home / hold_name) << "hold";
    };
    // The program runs in its home: the hook finds the file there.
    options.environment.push_back("MESK_TASK_HOLD=" + hold_name);
    options.log = "mesk_ordra_gui::app=info";
    return options;
}

TEST(EndToEndLongWork, AnOpenShowsTheWindowAtOnceAnswersClicksAndCancels) {
    Display display;
    Mesk mesk(display, test_name(), held_open("hold"));
    // The window is up while the file is still being opened.
    mesk.wait_picture(progress_shown, "the open's progress in the status bar");
    EXPECT_FALSE(red_on_canvas(mesk.capture()));

    // A click is answered meanwhile: the command search opens its list.
    const Point list{layout::kSearchBox.x + 40, 100};
    mesk.click(layout::kSearchBox);
    mesk.wait_picture([&](const Picture& p) { return p.at(list).r > 200 && p.at(list).g > 200; }, "the command list");
    mesk.key("Escape");
    mesk.wait_picture([&](const Picture& p) { return p.at(list).r < 200; }, "the command list to close");

    // Escape cancels the open: the progress goes, and the picture never comes.
    mesk.key("Escape");
    mesk.wait_picture([](const Picture& p) { return !progress_shown(p); }, "the progress to go");
    // Nothing waits any more: letting the hold go brings no picture.
    std::filesystem::remove(mesk.home() / "hold");
    mesk.click(layout::kSearchBox);
    mesk.wait_picture([&](const Picture& p) { return p.at(list).r > 200 && p.at(list).g > 200; }, "the command list");
    EXPECT_FALSE(red_on_canvas(mesk.capture()));
    EXPECT_NE(mesk.log().find("cancelled"), std::string::npos) << mesk.log();
}

TEST(EndToEndLongWork, AnOpenLetGoEndsWithItsPicture) {
    Display display;
    Mesk mesk(display, test_name(), held_open("hold"));
    mesk.wait_picture(progress_shown, "the open's progress in the status bar");
    std::filesystem::remove(mesk.home() / "hold");
    mesk.wait_picture(red_on_canvas, "the picture on the canvas");
    mesk.wait_picture([](const Picture& p) { return !progress_shown(p); }, "the progress to go");
}

}  // namespace
}  // namespace mesk::end_to_end
