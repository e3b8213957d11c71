// The unsaved mark across undo, redo and saves, and a quit settled document
// by document: the window asks before it drops work in each of these orders.
#include "roads.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace mesk::end_to_end {
namespace {

inline constexpr Rgb kGreen{40, 190, 70};

// The stroke of paint_stroke, seen or gone.
bool stroke_shown(const Picture& p, const Box& picture) {
    const Box band{picture.x + picture.width / 4, picture.y + picture.height / 2 - 2, picture.width / 2, 5};
    return p.count(band, [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }) > 100;
}

void undo(Mesk& mesk, const Box& picture) {
    mesk.key("z", kControl);
    mesk.wait_picture([&](const Picture& p) { return !stroke_shown(p, picture); }, "the stroke undone");
}

void redo(Mesk& mesk, const Box& picture) {
    mesk.key("z", kControl | kShift);
    mesk.wait_picture([&](const Picture& p) { return stroke_shown(p, picture); }, "the stroke redone");
}

// Stroke, undo, save (the file without the stroke), redo: the window differs
// from the file again, so closing asks.
TEST(EndToEndUnsavedMark, RedoAfterASaveOfTheUndoneStrokeAsksBeforeClosing) {
    Display display;
    Mesk mesk(display, test_name(), logged(picture_run(kRed)));
    const Box picture = find_picture(mesk, kRed);
    paint_stroke(mesk, picture);
    undo(mesk, picture);
    save_in_place(mesk, mesk.home() / "picture.png");
    redo(mesk, picture);

    mesk.click(layout::kCloseButton);
    const UnsavedPrompt prompt = wait_unsaved_prompt(mesk);
    EXPECT_TRUE(mesk.running()) << "the redone stroke was dropped without a word";
    mesk.click(prompt.cancel);
    wait_prompt_gone(mesk);
    EXPECT_TRUE(mesk.running());
}

// Stroke, save (the file with the stroke), undo: closing asks; redo back to
// the saved state: closing asks nothing.
TEST(EndToEndUnsavedMark, UndoAfterASaveAsksAndRedoToTheSavedStateDoesNot) {
    Display display;
    Mesk mesk(display, test_name(), logged(picture_run(kRed)));
    const Box picture = find_picture(mesk, kRed);
    paint_stroke(mesk, picture);
    save_in_place(mesk, mesk.home() / "picture.png");
    undo(mesk, picture);

    mesk.click(layout::kCloseButton);
    const UnsavedPrompt prompt = wait_unsaved_prompt(mesk);
    mesk.click(prompt.cancel);
    wait_prompt_gone(mesk);

    redo(mesk, picture);
    mesk.click(layout::kCloseButton);
    EXPECT_EQ(mesk.wait_exit(), 0);
}

// Three unsaved documents; the quit: Save on the first, Discard on the second,
// Cancel on the third. The window stays, and the second is still unsaved: the
// next quit asks about it again.
TEST(EndToEndUnsavedMark, ADiscardCountsOnlyWhenTheQuitGoesThrough) {
    Display display;
    Mesk::Options options = picture_run(kRed, 600, 450);
    options.prepare = [](const std::filesystem::path& home) {
        write_png(home / "picture.png", 600, 450, kRed);
        write_png(home / "second.png", 600, 450, kBlue);
        write_png(home / "third.png", 600, 450, kGreen);
    };
    Mesk mesk(display, test_name(), options);
    paint_stroke(mesk, find_picture(mesk, kRed));
    for (const auto& [file, colour] : {std::pair{"second.png", kBlue}, std::pair{"third.png", kGreen}}) {
        mesk.key("o", kControl);
        mesk.answer_file_dialog("Open Image", mesk.home() / file);
        paint_stroke(mesk, find_picture(mesk, colour));
    }
    const auto shows = [&](Rgb colour, const char* what) {
        mesk.wait_picture(
            [&](const Picture& p) {
                return p.count(layout::kCanvasArea, [&](Rgb c) { return near(c, colour); }) > 20'000;
            },
            what);
    };

    mesk.click(layout::kCloseButton);
    UnsavedPrompt prompt = wait_unsaved_prompt(mesk);
    shows(kRed, "the first document prompted");
    mesk.click(prompt.save.centre());
    // Off the buttons, so the next prompt's Save is not drawn hovered.
    mesk.move({prompt.save.x, prompt.save.y - 40});
    shows(kBlue, "the second document prompted");
    prompt = wait_unsaved_prompt(mesk);
    mesk.click(prompt.discard);
    mesk.move({prompt.save.x, prompt.save.y - 40});
    shows(kGreen, "the third document prompted");
    prompt = wait_unsaved_prompt(mesk);
    mesk.click(prompt.cancel);
    wait_prompt_gone(mesk);
    ASSERT_TRUE(mesk.running());

    mesk.click(layout::kCloseButton);
    prompt = wait_unsaved_prompt(mesk);
    shows(kBlue, "the discarded, still open document prompted again");
    mesk.click(prompt.cancel);
    wait_prompt_gone(mesk);
    EXPECT_TRUE(mesk.running());
}

}  // namespace
}  // namespace mesk::end_to_end
