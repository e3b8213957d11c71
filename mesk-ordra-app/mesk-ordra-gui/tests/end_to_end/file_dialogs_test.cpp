// File dialogs: the window takes no click and no key while one is open, and
// its answer goes to the document it was started on.
#include "roads.hpp"

#include <mesk/io/layer_io.hpp>
#include <mesk/support/files.hpp>

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

TEST(EndToEndFileDialogs, SaveAsWritesItsOwnDocumentWhileAnotherTabIsClicked) {
    Display display;
    Mesk::Options options = picture_run(kRed);
    options.prepare = [](const std::filesystem::path& home) {
        write_png(home / "picture.png", 400, 300, kRed);
        write_png(home / "second.png", 300, 200, kBlue);
    };
    Mesk mesk(display, test_name(), options);
    find_picture(mesk, kRed);
    const auto original = file_bytes(mesk.home() / "picture.png");

    mesk.key("o", kControl);
    mesk.answer_file_dialog("Open Image", mesk.home() / "second.png");
    find_picture(mesk, kBlue);

    mesk.key("s", kControl | kShift);
    const Window dialog = mesk.wait_window_titled("Save As");
    mesk.move_window(dialog, {mesk.main_window().frame.width + 10, 0});
    // The first tab, clicked while the dialog is open: the window takes no
    // click (the answer below comes after it, so the click was handled).
    mesk.click({layout::kFirstTabX, layout::kTabRowY});
    mesk.answer_file_dialog("Save As", mesk.home() / "saved.png");
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(mesk.home() / "saved.png"); }));
    auto saved = io::load_image(mesk.home() / "saved.png");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->width, 300u) << "the second document is the one saved";
    EXPECT_EQ(saved->height, 200u);
    EXPECT_EQ(saved->pixels[2], kBlue.b);
    // The window may still be drawing the end of the save: wait until it
    // shows a document, which must be the second one.
    mesk.wait_picture(
        [](const Picture& p) { return p.count(layout::kCanvasArea, [](Rgb c) { return near(c, kBlue); }) > 50'000u; },
        "the second document still shown (the click must not reach the tab behind the file dialog)");
    // The first document's file is as it was, and its tab still shows it.
    EXPECT_EQ(file_bytes(mesk.home() / "picture.png"), original);
    mesk.click({layout::kFirstTabX, layout::kTabRowY});
    find_picture(mesk, kRed);
}

// Keys pressed in the window while Save As is open do nothing: Ctrl+N opened
// New Image behind the dialog, where it then took no input. Once the dialog
// is closed, keys reach the window again.
TEST(EndToEndFileDialogs, KeysDoNotReachTheWindowBehindAFileDialog) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    find_picture(mesk, kRed);
    mesk.key("s", kControl | kShift);
    const Window dialog = mesk.wait_window_titled("Save As");
    mesk.move_window(dialog, {mesk.main_window().frame.width + 10, 0});
    mesk.focus(mesk.main_window());
    const Picture before = mesk.capture();
    mesk.key("n", kControl);

    mesk.focus(dialog);
    mesk.key("Escape");
    ASSERT_TRUE(wait_for([&] { return mesk.window_gone(dialog.id); }));
    // The Eraser's shortcut, pressed after the dialog is gone: its name in
    // the status bar shows that every key before it was handled.
    mesk.focus(mesk.main_window());
    mesk.key("e");
    const Box tool_name{0, layout::kStatusBar.y, 120, layout::kStatusBar.height};
    const Picture after = mesk.wait_picture(
        [&](const Picture& p) { return !same_pixels(p, before, tool_name) || new_image_create_button(p); },
        "the Eraser's name in the status bar");
    EXPECT_FALSE(new_image_create_button(after)) << "Ctrl+N reached the window behind the file dialog";
    EXPECT_FALSE(same_pixels(after, before, tool_name)) << "the window took no key after the dialog closed";
}

}  // namespace
}  // namespace mesk::end_to_end
