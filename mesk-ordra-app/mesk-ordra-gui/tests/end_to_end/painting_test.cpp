// Painting in the real window with the presets of the Brushes panel: a
// mixing preset drags the colour under it along its stroke.
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

// The Brushes panel with fresh settings: its category list and, with Tool
// Settings closed below it, the Painting category's tiles in full.
constexpr Point kToolSettingsClose{293, 333};
constexpr Point kBrushCategories{140, 104};
constexpr Point kPaintingCategory{133, 183};
// The Palette Knife preset: the fifth tile of the second row of presets,
// under the sixteen tips of the category.
constexpr Box kPaletteKnifeTile{238, 446, 40, 54};

bool accent(Rgb c) { return near(c, kAccent, 6); }

// A 400 x 300 picture, its left half red and its right half blue.
Mesk::Options halves_run() {
    return file_run("halves.png", [](const std::filesystem::path& path) {
        write_png(path, 400, 300, [](std::uint32_t x, std::uint32_t) { return x < 200 ? kRed : kBlue; });
    });
}

// The Palette Knife dragged from the red half well into the blue one with
// the default black: it picks up the red and lays it into the blue, so along
// the stroke's path in the blue half the saved picture holds colours mixed
// of both, neither red nor blue nor the flat black a dry tip lays.
TEST(EndToEndPainting, APaletteKnifeDraggedFromRedIntoBlueMixesThem) {
    Display display;
    Mesk mesk(display, test_name(), logged(halves_run()));
    const Box picture = find_picture(mesk, kRed);
    const Picture before = mesk.capture();
    mesk.click(kToolSettingsClose);
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before, {78, 330, 230, 30}); },
                      "Tool Settings closed");
    // The list of categories opens on a light ground over the tiles.
    const Box list{200, 180, 90, 100};
    const auto light = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    mesk.click(kBrushCategories);
    mesk.wait_picture([&](const Picture& p) { return p.count(list, light) > 6000; }, "the list of brush categories");
    mesk.click(kPaintingCategory);
    mesk.wait_picture([&](const Picture& p) { return p.count(list, light) < 2000; }, "the Painting category");
    mesk.click(kPaletteKnifeTile.centre());
    // The chosen tile is framed in the accent colour.
    mesk.move({10, layout::kStatusBar.y + 10});
    mesk.wait_picture([](const Picture& p) { return p.count(kPaletteKnifeTile, accent) > 60; },
                      "the Palette Knife chosen");

    const int y = picture.y + 150;
    const Point from{picture.x + 100, y}, to{picture.x + 290, y};
    mesk.press(from);
    for (int i = 1; i <= 19; ++i) mesk.move({from.x + (to.x - from.x) * i / 19, y});
    mesk.release();
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before, {picture.x + 210, y - 3, 60, 7}); },
                      "the stroke in the blue half");

    const io::RgbaImage saved = save_and_read(mesk, mesk.home() / "halves.png");
    ASSERT_EQ(saved.width, 400u);
    std::size_t mixed = 0;
    for (std::uint32_t x = 202; x < 260; ++x) {
        const std::uint8_t* p = &saved.pixels[(std::size_t(150) * 400 + x) * 4];
        const Rgb c{p[0], p[1], p[2]};
        mixed += !near(c, kRed, 20) && !near(c, kBlue, 20) && c.r > 60 && c.b > 60;
    }
    EXPECT_GE(mixed, 5u) << "no red carried into the blue along the stroke; window kept in "
                         << mesk.keep_picture("stroke");
}

}  // namespace
}  // namespace mesk::end_to_end
