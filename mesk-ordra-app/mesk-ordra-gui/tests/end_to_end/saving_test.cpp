// Saving in place: a file has one tab, and a save asks before it replaces a
// file that changed on disk, one that opened incompletely, or a picture that
// cannot hold the layers. F12 takes a screenshot and the work goes on.
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

// A red picture with a black stroke across it shows on the canvas.
bool shows_stroke(const Picture& p, const Box& picture) {
    const Box band{picture.x + picture.width / 4 + 10, picture.y + picture.height / 2 - 2, picture.width / 2 - 20, 5};
    return p.count(band, [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }) > std::size_t(band.width) * 4;
}

// A stroke on a new layer over the red picture: layers a PNG cannot hold.
void paint_on_a_new_layer(Mesk& mesk) {
    const Box picture = find_picture(mesk, kRed);
    run_command(mesk, "New Layer");
    paint_stroke(mesk, picture);
}

TEST(EndToEndSaving, AnOpenFileOpensOnceAndAChangeOnDiskIsAskedAbout) {
    Display display;
    Mesk::Options options = picture_run(kRed);
    options.prepare = [](const std::filesystem::path& home) {
        write_png(home / "picture.png", 400, 300, kRed);
        write_png(home / "second.png", 400, 300, kBlue);
    };
    Mesk mesk(display, test_name(), options);
    const std::filesystem::path png = mesk.home() / "picture.png";
    const Box picture = find_picture(mesk, kRed);
    paint_stroke(mesk, picture);
    mesk.key("o", kControl);
    mesk.answer_file_dialog("Open Image", mesk.home() / "second.png");
    find_picture(mesk, kBlue);

    // Opened again, the file's own tab comes forward, stroke and all: a
    // second tab would show the picture without it.
    mesk.key("o", kControl);
    mesk.answer_file_dialog("Open Image", png);
    const Picture again = mesk.wait_picture(
        [&](const Picture& p) { return p.count(picture, [](Rgb c) { return near(c, kRed); }) > 20'000; },
        "the red picture again");
    EXPECT_TRUE(shows_stroke(again, picture)) << "a second tab of the same file opened; window kept in "
                                              << mesk.keep_picture("opened-again");

    // Another program replaces the file: Ctrl+S asks, Cancel keeps its version.
    write_png(png, 400, 300, kBlue);
    const auto theirs = file_bytes(png);
    mesk.key("s", kControl);
    UnsavedPrompt prompt = wait_save_prompt(mesk);
    mesk.click(prompt.cancel);
    wait_prompt_gone(mesk);
    EXPECT_EQ(file_bytes(png), theirs);
    // Asked again, Replace writes the document.
    mesk.key("s", kControl);
    prompt = wait_save_prompt(mesk);
    mesk.click(prompt.save.centre());
    wait_prompt_gone(mesk);
    EXPECT_TRUE(wait_for([&] { return file_bytes(png) != theirs; }));
}

// A native file cut inside its trailing preview: the layers are whole.
void write_cut_native(const std::filesystem::path& path) {
    write_document(plain_document(kRed, 200, 150), path);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 16);
}

TEST(EndToEndSaving, AFileCutInItsPreviewSaysSoAndIsNotReplacedWithoutAsking) {
    Display display;
    Mesk mesk(display, test_name(), file_run("cut.mesk", write_cut_native));
    const std::filesystem::path path = mesk.home() / "cut.mesk";
    const auto cut = file_bytes(path);
    find_picture(mesk, kRed);
    mesk.wait_picture(status_warning_shown, "the damage in the status bar");

    // The untouched document: a plain Ctrl+S asks first.
    mesk.key("s", kControl);
    const UnsavedPrompt prompt = wait_save_prompt(mesk);
    mesk.click(prompt.cancel);
    wait_prompt_gone(mesk);
    EXPECT_EQ(file_bytes(path), cut);
    EXPECT_TRUE(mesk.running());
}

TEST(EndToEndSaving, LayersAreFlattenedIntoAPictureOnlyWhenTheUserAgrees) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const std::filesystem::path png = mesk.home() / "picture.png";
    const auto original = file_bytes(png);
    paint_on_a_new_layer(mesk);

    // Ctrl+S asks; Cancel writes nothing.
    mesk.key("s", kControl);
    UnsavedPrompt prompt = wait_save_prompt(mesk);
    mesk.click(prompt.cancel);
    wait_prompt_gone(mesk);
    EXPECT_EQ(file_bytes(png), original);

    // Asked again, Save Flattened writes the picture; the document then
    // stands saved, so closing asks nothing and the program ends.
    mesk.key("s", kControl);
    prompt = wait_save_prompt(mesk);
    mesk.click(prompt.save.centre());
    ASSERT_TRUE(wait_for([&] { return file_bytes(png) != original; })) << "Save Flattened wrote nothing";
    wait_prompt_gone(mesk);
    mesk.click(layout::kCloseButton);
    EXPECT_EQ(mesk.wait_exit(), 0);
}

// Closing with layers a picture cannot hold: the close prompt's Save asks
// before flattening them into the file. Cancel there keeps the window, the
// document and the file; Save Flattened writes the picture and the program
// ends.
TEST(EndToEndSaving, SaveFromTheClosePromptAsksBeforeFlattening) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const std::filesystem::path png = mesk.home() / "picture.png";
    const auto original = file_bytes(png);
    paint_on_a_new_layer(mesk);

    // The flatten question replaces the close prompt's text above its buttons.
    const auto flatten_question = [&] {
        mesk.click(layout::kCloseButton);
        const UnsavedPrompt close = wait_unsaved_prompt(mesk);
        const Box text{close.save.x - 10, close.save.y - 70, 380, 60};
        const Picture asked = mesk.capture();
        mesk.click(close.save.centre());
        mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, asked, text); },
                          "the question whether to flatten the layers");
        // Off the button, which shows its own colour again.
        mesk.move({close.save.x, close.save.y + 80});
        return wait_save_prompt(mesk);
    };
    mesk.click(flatten_question().cancel);
    wait_prompt_gone(mesk);
    EXPECT_TRUE(mesk.running()) << "Cancel must keep the window";
    EXPECT_EQ(file_bytes(png), original);

    // Still unsaved: closing asks again, and Save Flattened writes the picture.
    mesk.click(flatten_question().save.centre());
    EXPECT_EQ(mesk.wait_exit(), 0);
    EXPECT_NE(file_bytes(png), original) << "Save Flattened wrote nothing";
}

TEST(EndToEndSaving, F12TakesAScreenshotAndTheProgramGoesOn) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    paint_stroke(mesk, find_picture(mesk, kRed));
    mesk.key("F12");
    const auto folder = mesk.home() / "screenshots";
    ASSERT_TRUE(wait_for([&] {
        std::error_code ec;
        return std::filesystem::exists(folder, ec) && !std::filesystem::is_empty(folder, ec);
    })) << "no screenshot was written";
    // Still there, with its unsaved stroke: closing asks about it.
    mesk.click(layout::kCloseButton);
    const UnsavedPrompt prompt = wait_unsaved_prompt(mesk);
    EXPECT_TRUE(mesk.running());
    mesk.click(prompt.discard);
    EXPECT_EQ(mesk.wait_exit(), 0);
}

}  // namespace
}  // namespace mesk::end_to_end
