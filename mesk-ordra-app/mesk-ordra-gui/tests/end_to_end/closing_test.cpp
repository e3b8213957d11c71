// Closing the window: the system's close request asks about unsaved work as
// the title bar's X does.
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

TEST(EndToEndClosing, TheSystemCloseRequestAsksAndCancelKeepsTheWindow) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const Box picture = find_picture(mesk, kRed);
    paint_stroke(mesk, picture);

    mesk.request_close(mesk.main_window());
    UnsavedPrompt prompt = wait_unsaved_prompt(mesk);
    EXPECT_TRUE(mesk.running());

    mesk.click(prompt.cancel);
    wait_prompt_gone(mesk);
    EXPECT_TRUE(mesk.running()) << "Cancel must keep the window";

    // The document is still unsaved: a second request asks again, and
    // Discard ends the program normally.
    mesk.request_close(mesk.main_window());
    prompt = wait_unsaved_prompt(mesk);
    mesk.click(prompt.discard);
    EXPECT_EQ(mesk.wait_exit(), 0);
}

// The title bar's X makes the first unsaved document active for its prompt:
// the canvas behind the prompt shows that document.
TEST(EndToEndClosing, TheClosePromptShowsThePromptedDocument) {
    Display display;
    Mesk::Options options = picture_run(kRed, 600, 450);
    options.prepare = [](const std::filesystem::path& home) {
        write_png(home / "picture.png", 600, 450, kRed);
        write_png(home / "second.png", 600, 450, kBlue);
    };
    Mesk mesk(display, test_name(), options);
    paint_stroke(mesk, find_picture(mesk, kRed));
    mesk.key("o", kControl);
    mesk.answer_file_dialog("Open Image", mesk.home() / "second.png");
    find_picture(mesk, kBlue);

    mesk.click(layout::kCloseButton);
    const UnsavedPrompt prompt = wait_unsaved_prompt(mesk);
    const Picture shown = mesk.wait_picture(
        [](const Picture& p) { return p.count(layout::kCanvasArea, [](Rgb c) { return near(c, kRed); }) > 20'000; },
        "the prompted document on the canvas");
    EXPECT_EQ(shown.count(layout::kCanvasArea, [](Rgb c) { return near(c, kBlue); }), 0u);
    mesk.click(prompt.cancel);
    wait_prompt_gone(mesk);
    EXPECT_TRUE(mesk.running());
}

}  // namespace
}  // namespace mesk::end_to_end
