// Layer masks: every mask step is undone and redone with the mask it changed.
#include "roads.hpp"

#include <mesk/io/rgba_image.hpp>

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

// With the mask being edited, the Move tool drags the selected part of the
// mask: the hidden band goes down and its old place shows the picture, whose
// pixels stay where they were; undo puts the mask back.
TEST(EndToEndMasks, TheMoveToolMovesTheSelectedPartOfTheMaskBeingEdited) {
    Display display;
    Mesk mesk(display, test_name(), picture_run(kRed));
    const Box picture = find_picture(mesk, kRed);
    const Box band = stroke_band(picture, 40);

    // Add Mask (its painting starts at once) and a black stroke on it.
    const Picture before_mask = mesk.capture();
    mesk.click(layout::kMaskButton);
    const Box layers_panel{1040, 470, 240, 40};
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before_mask, layers_panel); },
                      "the mask thumbnail in the Layers panel");
    mesk.drag({band.x - 10, band.centre().y}, {band.x + band.width + 10, band.centre().y});
    mesk.wait_picture([&](const Picture& p) { return shows_hidden(p, band); }, "the masked band");

    // A rectangle around the band's left half, dragged down with the Move
    // tool and put down with Enter.
    const int half = band.width / 2;
    const Box left{band.x, band.y, half - 10, band.height};
    const Box right{band.x + half + 10, band.y, band.width - half - 10, band.height};
    const int shift = picture.height / 4;
    const Box moved{left.x, left.y + shift, left.width, left.height};
    mesk.key("m");
    mesk.drag({band.x - 20, band.y - 30}, {band.x + half, band.y + band.height + 30});
    mesk.key("v");
    mesk.drag({band.x + 20, band.centre().y}, {band.x + 20, band.centre().y + shift});
    mesk.key("Return");
    // Off the canvas, where no tool draws its pointer.
    mesk.move({10, layout::kStatusBar.y + 10});
    mesk.wait_picture(
        [&](const Picture& p) { return shows_red(p, left) && shows_hidden(p, moved) && shows_hidden(p, right); },
        "the left half of the hidden band moved down with the mask");

    // Undo brings the mask back, and with it the selection, whose tint
    // covers the left half.
    mesk.key("z", kControl);
    mesk.wait_picture(
        [&](const Picture& p) { return !shows_red(p, left) && shows_red(p, moved) && shows_hidden(p, right); },
        "the mask back after undo");
}

bool dark(Rgb c) { return c.r < 100 && c.g < 100 && c.b < 100; }

// A text layer with a mask that hides a band of it. The Move tool drags the
// text, and the key of another tool cuts the drag short before the release:
// the drag is one Move Text step, and one undo puts the text and its mask back
// as they were, in the window and in the saved picture.
TEST(EndToEndMasks, ATextDragCutShortByAToolKeyIsOneStepUndoneWithTheMask) {
    constexpr Rgb kWhite{255, 255, 255};
    Display display;
    Mesk mesk(display, test_name(), logged(picture_run(kWhite)));
    const Box picture = find_picture(mesk, kWhite);
    // Off the canvas, where no tool draws its pointer.
    const Point away{10, layout::kStatusBar.y + 10};

    // A new text: its box shows, then the text typed in it; Return ends the edit.
    const Point at{picture.x + 60, picture.y + 100};
    mesk.key("t");
    mesk.click(at);
    mesk.wait_picture([&](const Picture& p) { return p.count({at.x - 10, at.y - 20, 80, 50}, dark) > 20; },
                      "the new text's box");
    mesk.type("MESK MESK");
    const auto green = [](Rgb c) { return c.g > 150 && c.r < 120 && c.b < 120; };
    std::optional<Box> text;
    mesk.wait_picture(
        [&](const Picture& p) {
            text = p.bounds(picture, dark);
            return text && text->width > 100 && text->height > 10;
        },
        "the text typed");
    mesk.key("Return");
    mesk.wait_picture(
        [&](const Picture& p) {
            text = p.bounds(picture, dark);
            return p.count(picture, green) == 0 && text && text->width > 100;
        },
        "the text without its box");

    // Add Mask, then a brush stroke on the mask across the text's lower half.
    // With a layer below, the Layers panel's buttons take Move Down too, and
    // Add Mask stands one step further right.
    const Point mask_button{layout::kMaskButton.x + 24, layout::kMaskButton.y};
    const Picture before_mask = mesk.capture();
    mesk.click(mask_button);
    const Box layers_panel{1040, 470, 240, 40};
    // The panel shows the mask's thumbnail, and above the layers that the mask
    // is being painted (a frame in the accent colour).
    const Picture with_mask = mesk.wait_picture(
        [&](const Picture& p) {
            return !same_pixels(p, before_mask, layers_panel) &&
                   p.count({1040, 390, 240, 80}, [](Rgb c) { return near(c, kAccent, 6); }) > 50;
        },
        "the mask thumbnail in the Layers panel");
    const std::size_t whole = before_mask.count(picture, dark);
    const int band_y = text->y + text->height * 3 / 4;
    // With the Text tool picked the letter keys pick no tools (they would
    // be typed): the buttons pick them.
    mesk.click(layout::tool_button(7));  // Brush
    mesk.drag({text->x - 20, band_y}, {text->x + text->width + 20, band_y});
    mesk.move(away);
    // The stroke has ended once the mask's thumbnail shows it.
    const Box layer_rows{1040, 470, 240, 150};
    const Picture masked = mesk.wait_picture(
        [&](const Picture& p) {
            return p.count(picture, dark) < whole * 9 / 10 && !same_pixels(p, with_mask, layer_rows);
        },
        "part of the text hidden");
    const io::RgbaImage saved = save_and_read(mesk, mesk.home() / "picture.png");

    // The Move tool's drag, cut short by M (Rect Selection) with the button held.
    const Point from = text->centre();
    const Point to{from.x + 40, from.y + 50};
    mesk.click(layout::tool_button(0));  // Move
    mesk.press(from);
    for (int i = 1; i <= 8; ++i) mesk.move({from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
    // What the mask leaves of the text shows at the text's new place.
    const Box shown = masked.bounds(picture, dark).value_or(Box{});
    mesk.wait_picture(
        [&](const Picture& p) {
            const auto now = p.bounds(picture, dark);
            return now && std::abs(now->x - shown.x - 40) <= 1 && std::abs(now->y - shown.y - 50) <= 1 &&
                   std::abs(now->width - shown.width) <= 1 && std::abs(now->height - shown.height) <= 1;
        },
        "the text moving with its mask");
    mesk.key("m");
    mesk.release();
    mesk.move(away);

    mesk.key("z", kControl);
    mesk.wait_picture([&](const Picture& p) { return same_pixels(p, masked, picture); },
                      "the text and its mask back after one undo");
    const io::RgbaImage again = save_and_read(mesk, mesk.home() / "picture.png");
    EXPECT_EQ(again.width, saved.width);
    EXPECT_TRUE(again.pixels == saved.pixels) << "the saved picture differs from before the drag";
    // The next undo takes back the mask stroke, the step before the drag.
    mesk.key("z", kControl);
    mesk.wait_picture([&](const Picture& p) { return p.count(picture, dark) >= whole * 95 / 100; },
                      "the whole text after the second undo");
}

}  // namespace
}  // namespace mesk::end_to_end
