// The image viewer in the window: a folder of pictures, one of them broken
// and a file that is no picture among them, browsed with the keys; a
// picture goes to the editor, and the editor comes back as it was. The
// editor's keys pressed over the viewer leave the document behind it alone.
#include "roads.hpp"
#include "sanitizer.hpp"

#include <mesk/io/rgba_image.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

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

// The viewer's preview of the picture on show, under its folder tree.
constexpr Box kViewerPreview{0, 610, 280, 160};

bool black(const std::uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40 && p[3] == 255; }
bool red(const std::uint8_t* p) { return near({p[0], p[1], p[2]}, kRed, 3) && p[3] == 255; }

// Over the viewer, Ctrl+Z, the Eraser's key, Ctrl+A and Delete would undo the
// stroke, pick the Eraser for the next one, and clear the picture; the
// arrows step through the pictures instead. Back in the editor the document
// is as it was: the next stroke paints, and the saved picture holds both
// strokes on the red.
TEST(EndToEndViewer, TheEditorsKeysLeaveTheDocumentBehindTheViewerAlone) {
    constexpr std::array<Rgb, 3> kShown{{{20, 20, 230}, {20, 200, 20}, {230, 230, 20}}};
    Display display;
    Mesk::Options options = logged(picture_run(kRed));
    const auto write_picture = options.prepare;
    options.prepare = [write_picture, kShown](const std::filesystem::path& home) {
        write_picture(home);
        std::filesystem::create_directories(home / "Pictures");
        for (std::size_t i = 0; i < kShown.size(); ++i)
            write_png(home / "Pictures" / (std::string(1, char('a' + i)) + ".png"), 64, 64, kShown[i]);
    };
    Mesk mesk(display, test_name(), options);
    const std::filesystem::path file = mesk.home() / "picture.png";
    const Box picture = find_picture(mesk, kRed);
    paint_stroke(mesk, picture);
    const io::RgbaImage stroked = save_and_read(mesk, file);

    const auto previewed = [&](Rgb colour, std::string_view what) {
        mesk.wait_picture(
            [&](const Picture& p) {
                return p.count(kViewerPreview, [&](Rgb c) { return near(c, colour, 4); }) > 40 * 40;
            },
            what);
    };
    // Off the canvas, where the brush draws no outline of its tip.
    mesk.move({10, layout::kStatusBar.y + 10});
    mesk.key("Escape", kShift);
    previewed(kShown[0], "the viewer on the first picture");
    mesk.key("z", kControl);
    mesk.key("e");
    mesk.key("a", kControl);
    mesk.key("Delete");
    mesk.key("Right");
    previewed(kShown[1], "the second picture after Right");
    mesk.key("Right");
    previewed(kShown[2], "the third picture after Right");
    mesk.key("Left");
    previewed(kShown[1], "the second picture after Left");
    mesk.key("Escape");
    // The editor again, the stroke across its picture and no selection's
    // outline around it (its dashes are white).
    const Box band{picture.x + picture.width / 4 + 10, picture.y + picture.height / 2 - 2, picture.width / 2 - 20, 5};
    const Picture editor = mesk.wait_picture(
        [&](const Picture& p) {
            return p.count(band, [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }) ==
                   std::size_t(band.width) * band.height;
        },
        "the editor with the stroke");
    const Box edge{picture.x - 3, picture.y - 3, picture.width + 6, 7};
    EXPECT_EQ(editor.count(edge, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 0u)
        << "a selection's outline; window kept in " << mesk.keep_picture("outline");

    // A second stroke, lower down: still the brush's.
    const Point from{picture.x + picture.width / 4, picture.y + picture.height * 3 / 4};
    const Point to{picture.x + picture.width * 3 / 4, from.y};
    mesk.drag(from, to);
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, editor, picture); }, "the second stroke");
    const io::RgbaImage saved = save_and_read(mesk, file);
    ASSERT_EQ(saved.width, stroked.width);
    ASSERT_EQ(saved.height, stroked.height);
    const std::size_t w = saved.width;
    const auto at = [w](const io::RgbaImage& image, std::size_t x, std::size_t y) {
        return &image.pixels[(y * w + x) * 4];
    };
    // The second stroke's band, with room for its round ends and soft edge.
    const auto in_band = [&](std::size_t x, std::size_t y) {
        const int dy = int(y) - (from.y - picture.y);
        return std::abs(dy) <= 16 && x + 16 >= std::size_t(from.x - picture.x) &&
               x <= std::size_t(to.x - picture.x) + 16;
    };
    std::size_t changed = 0;
    for (std::size_t y = 0; y < saved.height; ++y)
        for (std::size_t x = 0; x < w; ++x)
            if (!in_band(x, y)) changed += !std::equal(at(saved, x, y), at(saved, x, y) + 4, at(stroked, x, y));
    EXPECT_EQ(changed, 0u) << "pixels outside the second stroke differ from the file saved before the viewer";
    EXPECT_TRUE(black(at(saved, w / 2, std::size_t(picture.height / 2)))) << "the first stroke is gone";
    EXPECT_TRUE(black(at(saved, w / 2, std::size_t(from.y - picture.y)))) << "the second stroke did not paint";
    EXPECT_TRUE(red(at(saved, 5, 5))) << "the picture was cleared";
}

// The memory a process holds (its resident size), or -1.
std::int64_t resident_bytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtoll(line.c_str() + 6, nullptr, 10) * 1024;
    return -1;
}

// Four large pictures passed over with the arrow keys as fast as they come:
// the last one shows, and the viewer holds only what it shows, so closing
// it gives their memory back to the system.
TEST(EndToEndViewer, LargePicturesPassedQuicklyShowTheLastAndClosingGivesTheirMemoryBack) {
    constexpr std::array<Rgb, 4> kLarge{{{230, 20, 20}, {20, 200, 20}, {20, 20, 230}, {230, 230, 20}}};
    // 144 MB each as 8-bit RGBA.
    constexpr std::uint32_t kSide = 6000;
    constexpr std::int64_t kPictureBytes = std::int64_t{kSide} * kSide * 4;
    Display display;
    Mesk::Options options = picture_run({128, 128, 128}, 200, 150);
    const auto write_picture = options.prepare;
    options.prepare = [write_picture, kLarge](const std::filesystem::path& home) {
        write_picture(home);
        std::filesystem::create_directories(home / "Pictures");
        for (std::size_t i = 0; i < kLarge.size(); ++i)
            write_png(home / "Pictures" / ("large-" + std::to_string(i) + ".png"), kSide, kSide, kLarge[i]);
    };
    Mesk mesk(display, test_name(), options);
    find_picture(mesk, {128, 128, 128});
    const std::int64_t before = resident_bytes(mesk.pid());
    ASSERT_GT(before, 0);

    const auto previewed = [&](Rgb colour, std::string_view what) {
        mesk.wait_picture(
            [&](const Picture& p) {
                return p.count(kViewerPreview, [&](Rgb c) { return near(c, colour, 4); }) > 40 * 40;
            },
            what);
    };
    mesk.key("Escape", kShift);
    previewed(kLarge[0], "the viewer on the first large picture");
    for (int step = 0; step < 3; ++step) mesk.key("Right");
    previewed(kLarge[3], "the last large picture after passing the others");

    mesk.key("Escape");
    find_picture(mesk, {128, 128, 128});
    if (mesk::testing::kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer keeps freed memory in its quarantine, resident";
    std::int64_t held = 0;
    const bool given_back = wait_for([&] {
        held = resident_bytes(mesk.pid()) - before;
        return held < kPictureBytes / 2;
    });
    EXPECT_TRUE(given_back) << "the closed viewer still holds " << held / (1 << 20) << " MiB";
    EXPECT_TRUE(mesk.running());
}

}  // namespace
}  // namespace mesk::end_to_end
