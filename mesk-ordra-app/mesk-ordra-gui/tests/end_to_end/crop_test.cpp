// Image > Crop in the real window: undo gives back the selection the crop
// used up, and redo and undo again keep it, so the next fill stays inside it.
#include "roads.hpp"

#include <mesk/io/rgba_image.hpp>

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

bool red(Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; }

// The red picture's extent on the canvas, once it is w x h.
Box wait_red_picture(Mesk& mesk, int w, int h, std::string_view what) {
    std::optional<Box> box;
    mesk.wait_picture(
        [&](const Picture& p) {
            box = p.bounds(layout::kCanvasArea, red);
            return box && std::abs(box->width - w) <= 1 && std::abs(box->height - h) <= 1;
        },
        what);
    return *box;
}

TEST(EndToEndCrop, UndoAfterCropRedoAndUndoGivesTheSelectionBackForTheFill) {
    Display display;
    Mesk::Options options = picture_run(kRed);
    options.log = kWindowLog;
    Mesk mesk(display, test_name(), options);
    const Box picture = wait_red_picture(mesk, 400, 300, "the picture at 100 %");

    // A marquee from (100, 80) to (260, 200) of the picture.
    const Box selected{100, 80, 160, 120};
    const Picture plain = mesk.capture();
    mesk.key("m");
    mesk.drag({picture.x + selected.x, picture.y + selected.y},
              {picture.x + selected.x + selected.width, picture.y + selected.y + selected.height});
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, plain, picture); }, "the selection's outline");

    // Image > Crop ("Crop" alone finds the Crop tool first).
    run_command(mesk, "Crop Image");
    wait_red_picture(mesk, selected.width, selected.height, "the picture cropped to the selection");
    mesk.key("z", kControl);
    wait_red_picture(mesk, 400, 300, "the whole picture after undo");
    mesk.key("z", kControl | kShift);
    wait_red_picture(mesk, selected.width, selected.height, "the crop again after redo");
    mesk.key("z", kControl);
    const Box whole = wait_red_picture(mesk, 400, 300, "the whole picture after the second undo");
    // The outline is back where it was (the canvas shows the picture where it did).
    EXPECT_EQ(whole.x, picture.x);
    EXPECT_EQ(whole.y, picture.y);
    EXPECT_FALSE(same_pixels(mesk.capture(), plain, picture))
        << "no selection after the undo; window kept in " << mesk.keep_picture("no-outline");

    // Fill with the foreground colour: black inside the selection only.
    mesk.key("F5", kShift);
    const Box inside{picture.x + selected.x + 4, picture.y + selected.y + 4, selected.width - 8, selected.height - 8};
    mesk.wait_picture(
        [&](const Picture& p) {
            return p.count(inside, [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }) >
                   std::size_t(inside.width) * inside.height * 9 / 10;
        },
        "the fill");

    const io::RgbaImage saved = save_and_read(mesk, mesk.home() / "picture.png");
    ASSERT_EQ(saved.width, 400u);
    ASSERT_EQ(saved.height, 300u);
    std::size_t wrong_inside = 0, wrong_outside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            // One pixel of leeway along the outline for where the drag landed.
            const bool in = x >= selected.x + 1 && x < selected.x + selected.width - 1 && y >= selected.y + 1 &&
                            y < selected.y + selected.height - 1;
            const bool out = x < selected.x - 1 || x > selected.x + selected.width || y < selected.y - 1 ||
                             y > selected.y + selected.height;
            const std::uint8_t* p = &saved.pixels[(std::size_t(y) * 400 + x) * 4];
            const bool black = p[0] < 40 && p[1] < 40 && p[2] < 40;
            wrong_inside += in && !black;
            wrong_outside += out && black;
        }
    EXPECT_EQ(wrong_inside, 0u) << "the fill left part of the selection";
    EXPECT_EQ(wrong_outside, 0u) << "the fill went past the selection";
}

}  // namespace
}  // namespace mesk::end_to_end
