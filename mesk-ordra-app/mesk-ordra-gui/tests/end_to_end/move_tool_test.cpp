// The Move tool in the real window at a zoom other than 100 %: a pointer
// move of whole screen pixels is a fraction of a canvas pixel, and the layer
// still lands on whole pixels, its edge as hard as it was.
#include "roads.hpp"

#include <mesk/io/rgba_image.hpp>

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

bool red(Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; }

TEST(EndToEndMove, ALayerMovedAt110PercentKeepsItsEdgeHard) {
    Display display;
    Mesk mesk(display, test_name(), logged(picture_run(kRed)));
    find_picture(mesk, kRed);

    // Zoom in one step (110 %): the picture grows on the canvas.
    mesk.key("equal", kControl);
    std::optional<Box> zoomed;
    mesk.wait_picture(
        [&](const Picture& p) {
            zoomed = p.bounds(layout::kCanvasArea, red);
            return zoomed && zoomed->width > 420;
        },
        "the picture at 110 %");

    // The Move tool drags the whole layer 45 x 31 screen pixels (about 40.9 x
    // 28.2 canvas pixels) right and down; Enter puts it down.
    const Picture before = mesk.capture();
    mesk.key("v");
    const Point from = zoomed->centre();
    mesk.drag(from, {from.x + 45, from.y + 31});
    mesk.key("Return");
    const Box left_strip{zoomed->x + 2, zoomed->y + 60, 30, 60};
    mesk.wait_picture(
        [&](const Picture& p) { return p.count(left_strip, red) == 0 && !same_pixels(p, before, *zoomed); },
        "the picture moved off its left edge");

    // Every saved pixel is the red or nothing: none half covered.
    const io::RgbaImage saved = save_and_read(mesk, mesk.home() / "picture.png");
    ASSERT_EQ(saved.width, 400u);
    ASSERT_EQ(saved.height, 300u);
    std::size_t clear = 0, partial = 0;
    int first_red_column = -1;
    for (std::uint32_t y = 0; y < 300; ++y)
        for (std::uint32_t x = 0; x < 400; ++x) {
            const std::uint8_t a = saved.pixels[(std::size_t(y) * 400 + x) * 4 + 3];
            clear += a == 0;
            partial += a != 0 && a != 255;
            if (y == 150 && a == 255 && first_red_column < 0) first_red_column = int(x);
        }
    EXPECT_EQ(partial, 0u) << "pixels spread over two by a move of a fraction";
    EXPECT_GT(clear, 0u);
    // The layer moved by the pointer's whole canvas pixels.
    EXPECT_GE(first_red_column, 40);
    EXPECT_LE(first_red_column, 42);
}

}  // namespace
}  // namespace mesk::end_to_end
