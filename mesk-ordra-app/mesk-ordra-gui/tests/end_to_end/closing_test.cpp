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

}  // namespace
}  // namespace mesk::end_to_end
