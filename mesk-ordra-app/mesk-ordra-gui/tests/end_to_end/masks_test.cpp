// Layer masks: every mask step is undone and redone with the mask it changed.
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

// The five rows of a stroke across the middle of the picture, between the
// first and the last quarter.
Box stroke_band(const Box& picture, int y_fraction_percent = 50) {
    const int y = picture.y + picture.height * y_fraction_percent / 100;
    return {picture.x + picture.width / 4 + 10, y - 2, picture.width / 2 - 20, 5};
}

std::size_t area(const Box& b) { return static_cast<std::size_t>(b.width) * b.height; }

// What the canvas shows along a band: the picture, the checkerboard behind
// a masked part, or a black stroke.
bool shows_red(const Picture& p, const Box& band) { return p.count(band, [](Rgb c) { return near(c, kRed, 8); }) > area(band) * 9 / 10; }
bool shows_hidden(const Picture& p, const Box& band) {
    return p.count(band, [](Rgb c) { return c.r == c.g && c.g == c.b && c.r > 100 && c.r < 200; }) > area(band) * 9 / 10;
}
bool shows_black(const Picture& p, const Box& band) {
    return p.count(band, [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 40; }) > area(band) * 9 / 10;
}

TEST(EndToEndMasks, RemoveAndAddMaskAreUndoneAndRedoneWithTheMask) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const Box picture = find_picture(mesk, kRed);
    const Box band = stroke_band(picture);

    // Add Mask, then a black stroke: it goes into the mask and hides the band.
    const Picture before_mask = mesk.capture();
    mesk.click(layout::kMaskButton);
    const Box layers_panel{1040, 470, 240, 40};
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before_mask, layers_panel); },
                      "the mask thumbnail in the Layers panel");
    mesk.drag({band.x - 10, band.centre().y}, {band.x + band.width + 10, band.centre().y});
    mesk.wait_picture([&](const Picture& p) { return shows_hidden(p, band); }, "the masked band");

    // Remove Mask shows the band; undo brings the mask back, redo removes it again.
    mesk.click(layout::kMaskButton);
    mesk.wait_picture([&](const Picture& p) { return shows_red(p, band); }, "the band without the mask");
    mesk.key("z", kControl);
    mesk.wait_picture([&](const Picture& p) { return shows_hidden(p, band); }, "the mask back after undo");
    mesk.key("z", kControl | kShift);
    mesk.wait_picture([&](const Picture& p) { return shows_red(p, band); }, "the mask gone again after redo");

    // Undo back to before Add Mask: no mask, and the next stroke paints the picture.
    mesk.key("z", kControl);
    mesk.wait_picture([&](const Picture& p) { return shows_hidden(p, band); }, "the mask back");
    mesk.key("z", kControl);
    mesk.wait_picture([&](const Picture& p) { return shows_red(p, band); }, "the mask stroke undone");
    mesk.key("z", kControl);
    mesk.wait_picture([&](const Picture& p) { return same_pixels(p, before_mask, layers_panel); },
                      "the Layers panel without the mask");
    const Box lower = stroke_band(picture, 75);
    mesk.drag({lower.x - 10, lower.centre().y}, {lower.x + lower.width + 10, lower.centre().y});
    const Picture painted = mesk.wait_picture(
        [&](const Picture& p) { return shows_black(p, lower) || shows_hidden(p, lower); }, "the second stroke");
    EXPECT_TRUE(shows_black(painted, lower)) << "the stroke after undoing Add Mask went into a mask; window kept in "
                                             << mesk.keep_picture("second-stroke");
}

// The Move tool drags a masked layer: the part its mask hides goes with it,
// and undo and redo take the layer and the mask back and forth together.
TEST(EndToEndMasks, TheMoveToolTakesTheMaskAlongAndUndoBringsBothBack) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const Box picture = find_picture(mesk, kRed);
    const Box band = stroke_band(picture, 40);

    // Add Mask and a black stroke on it: the band is hidden.
    const Picture before_mask = mesk.capture();
    mesk.click(layout::kMaskButton);
    const Box layers_panel{1040, 470, 240, 40};
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before_mask, layers_panel); },
                      "the mask thumbnail in the Layers panel");
    mesk.drag({band.x - 10, band.centre().y}, {band.x + band.width + 10, band.centre().y});
    mesk.wait_picture([&](const Picture& p) { return shows_hidden(p, band); }, "the masked band");

    // The Move tool drags the layer down; Enter puts it down. The hidden
    // band goes down with the picture and its old place shows red.
    const int shift = picture.height / 4;
    const Box moved{band.x, band.y + shift, band.width, band.height};
    mesk.key("v");
    mesk.drag({picture.centre().x, picture.centre().y}, {picture.centre().x, picture.centre().y + shift});
    mesk.key("Return");
    mesk.wait_picture([&](const Picture& p) { return shows_hidden(p, moved) && shows_red(p, band); },
                      "the hidden band moved with the picture");

    mesk.key("z", kControl);
    mesk.wait_picture([&](const Picture& p) { return shows_hidden(p, band) && shows_red(p, moved); },
                      "the picture and its mask back after undo");
    mesk.key("z", kControl | kShift);
    mesk.wait_picture([&](const Picture& p) { return shows_hidden(p, moved) && shows_red(p, band); },
                      "both moved again after redo");
}

}  // namespace
}  // namespace mesk::end_to_end
