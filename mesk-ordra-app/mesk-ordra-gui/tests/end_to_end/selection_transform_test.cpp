// Select > Transform Selection in the real window: the box moves the
// selection's outline, and the picture under it stays where it is.
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

std::size_t area(const Box& b) { return static_cast<std::size_t>(b.width) * b.height; }

// The red picture, or the checkerboard behind a transparent part of it; the
// selection's tint may lie over either.
bool shows_red(const Picture& p, const Box& box) {
    return p.count(box, [](Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; }) > area(box) * 9 / 10;
}
bool shows_transparency(const Picture& p, const Box& box) {
    return p.count(box, [](Rgb c) { return c.g > 90 && c.b > 90; }) > area(box) * 9 / 10;
}

// The part of `picture` from fractions (x0, y0) to (x1, y1) of its size, in percent.
Box part(const Box& picture, int x0, int y0, int x1, int y1) {
    return {picture.x + picture.width * x0 / 100, picture.y + picture.height * y0 / 100,
            picture.width * (x1 - x0) / 100, picture.height * (y1 - y0) / 100};
}

TEST(EndToEndTransformSelection, MovesTheOutlineAndLeavesThePicture) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const Box picture = find_picture(mesk, kRed);

    // A square selected on the left: its outline shows on the red.
    const Box first = part(picture, 10, 30, 35, 63);
    const Picture plain = mesk.capture();
    mesk.key("m");
    mesk.drag({first.x, first.y}, {first.x + first.width, first.y + first.height});
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, plain, first); }, "the selection's outline");

    // Transform Selection, the box dragged by its middle to the right half,
    // then Enter: the picture shows no change.
    const Picture selected = mesk.capture();
    run_command(mesk, "Transform Selection");
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, selected, picture); }, "the transform box");
    const int shift = picture.width * 45 / 100;
    mesk.drag(first.centre(), {first.centre().x + shift, first.centre().y});
    mesk.key("Return");
    const Box inner = part(picture, 14, 36, 31, 57);
    const Box moved_inner{inner.x + shift, inner.y, inner.width, inner.height};
    mesk.wait_picture([&](const Picture& p) { return shows_red(p, inner) && shows_red(p, moved_inner); },
                      "the picture unchanged under the moved outline");

    // Delete clears what is selected now: the square at its new place; the
    // first place keeps its red.
    mesk.key("Delete");
    mesk.wait_picture([&](const Picture& p) { return shows_transparency(p, moved_inner) && shows_red(p, inner); },
                      "the cleared square at the outline's new place");
}

}  // namespace
}  // namespace mesk::end_to_end
