// The dock across a restart: panels closed and opened in the window come
// back where the user left them, with the settings file the first run
// wrote.
#include "roads.hpp"

#include <mesk/support/files.hpp>

#include <gtest/gtest.h>

#include <fstream>

namespace mesk::end_to_end {
namespace {

// The close button of the Brushes & Tips pane's title bar.
constexpr Point kCloseBrushes{293, 72};
// The dock below the tool bar, without the canvas's own pixels (the picture
// moves with the width the canvas gets).
constexpr Box kLeftColumn{0, 60, 318, 700};
constexpr Box kRightColumn{1036, 60, 244, 700};

std::string settings_of(const Mesk& mesk) {
    return files::read_text_file(mesk.home() / ".mesk" / "settings.json", 1 << 20).value_or("");
}

TEST(EndToEndDockLayout, ClosedAndOpenedPanelsComeBackAfterARestart) {
    Display display;
    std::string settings;
    Picture arranged;
    {
        Mesk mesk(display, test_name(), picture_run(kRed));
        find_picture(mesk, kRed);
        const Picture start = mesk.capture();
        mesk.click(kCloseBrushes);
        mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, start, kLeftColumn); }, "Brushes closed");
        const Picture closed = mesk.capture();
        run_command(mesk, "History");
        mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, closed, kRightColumn) || !same_pixels(p, closed, kLeftColumn); },
                          "History shown");
        find_picture(mesk, kRed);
        arranged = mesk.capture();
        settings = settings_of(mesk);
        ASSERT_NE(settings.find("\"History\""), std::string::npos) << settings;
        mesk.request_close(mesk.main_window());
        ASSERT_EQ(mesk.wait_exit(), 0);
    }
    Mesk::Options options = picture_run(kRed);
    const auto write_picture = options.prepare;
    options.prepare = [&](const std::filesystem::path& home) {
        write_picture(home);
        std::filesystem::create_directories(home / ".mesk");
        std::ofstream(home / ".mesk" / "settings.json") << settings;
    };
    Mesk again(display, test_name(), options);
    find_picture(again, kRed);
    again.wait_picture([&](const Picture& p) { return same_pixels(p, arranged, kLeftColumn) && same_pixels(p, arranged, kRightColumn); },
                       "the dock as it was left");
}

}  // namespace
}  // namespace mesk::end_to_end
