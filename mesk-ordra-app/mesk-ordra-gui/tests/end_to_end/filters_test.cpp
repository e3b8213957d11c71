// Filters from the Filter menu in the real window, read back from the saved
// picture.
#include "roads.hpp"

#include <gtest/gtest.h>

namespace mesk::end_to_end {
namespace {

// The Color Palette panel with fresh settings: the primary colour's swatch,
// the swap button and the hex box, which set the colour of the swatch in use.
constexpr Point kPrimarySwatch{1060, 107};
constexpr Point kSecondarySwatch{1088, 107};
constexpr Point kSwapColours{1117, 107};
constexpr Point kHexBox{1230, 107};
// The Filters panel under Tool Settings: its Maximise button; maximised, its
// Apply button and the button that restores it.
constexpr Point kMaximiseFilters{262, 617};
constexpr Point kApplyFilter{106, 752};
constexpr Point kRestoreFilters{1228, 72};

void type_colour(Mesk& mesk, std::string_view hex, Rgb colour) {
    mesk.click(kHexBox);
    mesk.key("a", kControl);
    mesk.type(hex);
    mesk.key("Return");
    mesk.wait_picture([&](const Picture& p) { return near(p.at(kPrimarySwatch), colour); }, "the typed colour");
}

// A picture from black on the left to white on the right.
Mesk::Options ramp_run() {
    return file_run("ramp.png", [](const std::filesystem::path& path) {
        write_png(path, 256, 60, [](std::uint32_t x, std::uint32_t) {
            const auto v = static_cast<std::uint8_t>(x);
            return Rgb{v, v, v};
        });
    });
}

// Filter > Gradient Map with red as the primary colour and blue as the
// secondary one: the saved picture runs from the red where it was black to
// the blue where it was white, through colours between them.
TEST(EndToEndFilters, TheGradientMapRunsFromThePrimaryToTheSecondaryColour) {
    Display display;
    Mesk mesk(display, test_name(), logged(ramp_run()));
    const auto grey = [](Rgb c) { return c.r == c.g && c.g == c.b; };
    const auto white = [](Rgb c) { return c.r > 240 && c.g > 240 && c.b > 240; };
    mesk.wait_picture([&](const Picture& p) { return p.count(layout::kCanvasArea, white) > 10 * 60; }, "the ramp");
    mesk.click(kPrimarySwatch);
    type_colour(mesk, "1E3CDC", kBlue);
    mesk.click(kSwapColours);
    mesk.wait_picture([](const Picture& p) { return near(p.at(kSecondarySwatch), kBlue); },
                      "blue as the secondary colour");
    type_colour(mesk, "DC1E1E", kRed);

    const Picture before = mesk.capture();
    run_command(mesk, "Gradient Map");
    mesk.click(kMaximiseFilters);
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, before, layout::kCanvasArea); },
                      "the Filters panel maximised");
    mesk.click(kApplyFilter);
    mesk.click(kRestoreFilters);
    // The ramp's dark end turns red and its light end blue, and nothing of
    // its white is left.
    const auto reddish = [](Rgb c) { return c.r > c.b + 40; };
    const auto bluish = [](Rgb c) { return c.b > c.r + 40; };
    mesk.wait_picture(
        [&](const Picture& p) {
            return p.count(layout::kCanvasArea, white) == 0 && p.count(layout::kCanvasArea, reddish) > 1000 &&
                   p.count(layout::kCanvasArea, bluish) > 1000;
        },
        "the ramp mapped");

    const io::RgbaImage saved = save_and_read(mesk, mesk.home() / "ramp.png");
    ASSERT_EQ(saved.width, 256u);
    const auto at = [&](std::uint32_t x) {
        const std::uint8_t* p = &saved.pixels[(std::size_t(30) * 256 + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(near(at(0), kRed, 2)) << "black became " << int(at(0).r) << "," << int(at(0).g) << "," << int(at(0).b);
    EXPECT_TRUE(near(at(255), kBlue, 2)) << "white became " << int(at(255).r) << "," << int(at(255).g) << ","
                                         << int(at(255).b);
    // From red to blue without turning back.
    std::uint32_t back = 0;
    for (std::uint32_t x = 1; x < 256 && !back; ++x)
        if (at(x).r > at(x - 1).r || at(x).b < at(x - 1).b || grey(at(x))) back = x;
    EXPECT_EQ(back, 0u) << "the colours turn back or grey at " << back;
    const Rgb middle = at(160);
    EXPECT_TRUE(middle.r > 60 && middle.b > 60) << "no colour between red and blue in the middle";
}

}  // namespace
}  // namespace mesk::end_to_end
