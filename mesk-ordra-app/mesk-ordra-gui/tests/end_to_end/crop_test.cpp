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

// The saved 400 x 300 picture is black inside `boxes` and nowhere else, with
// a pixel of leeway along their edges for where the drags landed.
void expect_filled_only(const io::RgbaImage& saved, const std::vector<Box>& boxes) {
    ASSERT_EQ(saved.width, 400u);
    ASSERT_EQ(saved.height, 300u);
    std::size_t wrong_inside = 0, wrong_outside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            bool in = false, near_box = false;
            for (const Box& b : boxes) {
                in = in || (x >= b.x + 1 && x < b.x + b.width - 1 && y >= b.y + 1 && y < b.y + b.height - 1);
                near_box = near_box || (x >= b.x - 1 && x <= b.x + b.width && y >= b.y - 1 && y <= b.y + b.height);
            }
            const std::uint8_t* p = &saved.pixels[(std::size_t(y) * 400 + x) * 4];
            const bool black = p[0] < 40 && p[1] < 40 && p[2] < 40;
            wrong_inside += in && !black;
            wrong_outside += !near_box && black;
        }
    EXPECT_EQ(wrong_inside, 0u) << "the fill left part of the selection";
    EXPECT_EQ(wrong_outside, 0u) << "the fill went past the selection";
}

TEST(EndToEndCrop, UndoAfterCropRedoAndUndoGivesTheSelectionBackForTheFill) {
    Display display;
    Mesk mesk(display, test_name(), logged(picture_run(kRed)));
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

    expect_filled_only(save_and_read(mesk, mesk.home() / "picture.png"), {selected});
}

// Two corners selected, so the selection's bounds are the whole picture:
// Crop cuts nothing and only drops the selection, a step of its own that
// Undo takes back and Redo makes again; the fill then stays in the corners.
TEST(EndToEndCrop, ACropThatCutsNothingDropsTheSelectionAsAStepUndoTakesBack) {
    Display display;
    Mesk mesk(display, test_name(), logged(picture_run(kRed)));
    const Box picture = wait_red_picture(mesk, 400, 300, "the picture at 100 %");
    const Box first{0, 0, 100, 80}, second{300, 220, 100, 80};
    const Box first_inside{picture.x + 10, picture.y + 10, 80, 60};
    const Box second_inside{picture.x + 310, picture.y + 230, 80, 60};
    const Picture plain = mesk.capture();
    const auto outlined = [&](const Picture& p) {
        return !same_pixels(p, plain, {picture.x, picture.y, 102, 82}) &&
               !same_pixels(p, plain, {picture.x + 298, picture.y + 218, 102, 82});
    };
    mesk.key("m");
    // From past the corners, which the selection stops at.
    mesk.drag({picture.x - 10, picture.y - 10}, {picture.x + 100, picture.y + 80});
    mesk.key_down("Shift_L");
    mesk.drag({picture.x + 300, picture.y + 220}, {picture.x + 410, picture.y + 310});
    mesk.key_up("Shift_L");
    mesk.wait_picture(outlined, "both corners selected");

    run_command(mesk, "Crop Image");
    mesk.wait_picture([&](const Picture& p) { return same_pixels(p, plain, picture); }, "the selection dropped");
    mesk.key("z", kControl);
    mesk.wait_picture(outlined, "the corners selected again after undo");
    mesk.key("z", kControl | kShift);
    mesk.wait_picture([&](const Picture& p) { return same_pixels(p, plain, picture); }, "dropped again after redo");
    mesk.key("z", kControl);
    mesk.wait_picture(outlined, "the corners selected after the second undo");

    mesk.key("F5", kShift);
    const auto black = [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; };
    mesk.wait_picture(
        [&](const Picture& p) {
            return p.count(first_inside, black) == 80u * 60 && p.count(second_inside, black) == 80u * 60;
        },
        "the fill");
    expect_filled_only(save_and_read(mesk, mesk.home() / "picture.png"), {first, second});
}

}  // namespace
}  // namespace mesk::end_to_end
