// The image viewer in the window: a folder of pictures, one of them broken
// and a file that is no picture among them, browsed with the keys; a
// picture goes to the editor, and the editor comes back as it was.
#include "roads.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>

namespace mesk::end_to_end {
namespace {

// One colour per picture, far enough apart to be told from each other and
// from the viewer's own greys and accent.
constexpr std::array<Rgb, 12> kColours{{{230, 20, 20},   {20, 200, 20},  {20, 20, 230},   {230, 230, 20},
                                        {230, 20, 230},  {20, 230, 230}, {140, 70, 0},    {0, 120, 60},
                                        {120, 0, 160},   {250, 140, 0},  {0, 60, 120},    {160, 200, 90}}};

std::string picture_name(std::size_t i) { return "p" + std::to_string(10 + i) + ".png"; }

bool shows(const Picture& p, Rgb colour, std::size_t at_least) {
    return p.count({0, 0, p.width, p.height}, [&](Rgb c) { return near(c, colour, 4); }) >= at_least;
}

// A thumbnail shows its picture in 100 x 100 pixels: most of them are
// there. Not all: a cell that stands between pixels blends the picture's
// edge rows with the ground on the software window surface.
constexpr std::size_t kThumbnailPixels = 90 * 90;

bool every_thumbnail_shown(const Picture& p) {
    return std::ranges::all_of(kColours, [&](Rgb c) { return shows(p, c, kThumbnailPixels); });
}

// The first picture (64 x 64) whole on the canvas.
bool chosen_in_editor(const Picture& p) {
    return p.count(layout::kCanvasArea, [](Rgb c) { return near(c, kColours[0], 4); }) >= 64 * 64;
}

Mesk::Options folder_run() {
    Mesk::Options options = picture_run({128, 128, 128}, 200, 150);
    const auto write_picture = options.prepare;
    options.prepare = [write_picture](const std::filesystem::path& home) {
        write_picture(home);
        // The viewer's first folder: the user's pictures.
        const auto folder = home / "Pictures";
        std::filesystem::create_directories(folder / "sub");
        for (std::size_t i = 0; i < kColours.size(); ++i) write_png(folder / picture_name(i), 64, 64, kColours[i]);
        std::ofstream(folder / "a-broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
        std::ofstream(folder / "notes.txt") << "no picture";
    };
    return options;
}

TEST(EndToEndViewer, AFolderFillsItsGridWhileThePointerRestsAndAPictureGoesToTheEditor) {
    Display display;
    Mesk::Options options = folder_run();
    Mesk mesk(display, test_name(), options);
    const Rgb grey{128, 128, 128};
    find_picture(mesk, grey);

    // The viewer opens on the pictures folder; with the pointer at rest the
    // grid gets every thumbnail, the broken picture's cell staying empty.
    mesk.key("Escape", kShift);
    mesk.wait_picture(every_thumbnail_shown, "every thumbnail of the folder");

    // The broken picture sorts first; the next one is the first colour.
    // Enter opens it as a new document and goes back to the editor.
    mesk.key("Right");
    mesk.key("Return");
    mesk.wait_picture(chosen_in_editor, "the chosen picture in the editor");

    // The viewer comes back on the same folder; Escape leaves it again
    // and the editor shows what it showed.
    mesk.key("Escape", kShift);
    mesk.wait_picture(every_thumbnail_shown, "the viewer on the same folder");
    mesk.key("Escape");
    mesk.wait_picture([](const Picture& p) { return !shows(p, kColours[5], 1) && chosen_in_editor(p); },
                      "the editor as it was");
    EXPECT_TRUE(mesk.running());
}

}  // namespace
}  // namespace mesk::end_to_end
