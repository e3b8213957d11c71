// Select > Feather and Grow in the real window: the selection keeps its soft
// edge, and a fill through it shows that edge in the saved picture.
#include "roads.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace mesk::end_to_end {
namespace {

bool accent(Rgb c) { return near(c, kAccent, 6); }

// The Apply button of a selection dialog (Feather, Grow) in the middle of
// the window: its only accent element.
std::optional<Box> apply_button(const Picture& p) {
    const auto b = p.bounds({240, 100, 800, 600}, accent);
    if (!b || b->width < 30 || b->height < 15 || b->width > 200) return std::nullopt;
    return b;
}

// A dialog of one value opened from the command search, taken with its Apply.
void apply_dialog(Mesk& mesk, std::string_view command) {
    run_command(mesk, command);
    std::optional<Box> apply;
    mesk.wait_picture([&](const Picture& p) { return (apply = apply_button(p)).has_value(); }, command);
    mesk.click(apply->centre());
    mesk.move({10, layout::kStatusBar.y + 10});
    mesk.wait_picture([](const Picture& p) { return !apply_button(p); }, "the dialog closed");
}

// A square selected on the red picture, feathered by the dialog's 10 px and
// grown by its 5 px, then filled with black: across each side of the square
// the saved picture goes from red to black gradually, never back, over
// several pixels.
TEST(EndToEndSelectionModify, GrowOnAFeatheredSelectionKeepsTheSoftEdgeOfTheFill) {
    Display display;
    Mesk mesk(display, test_name(), logged(picture_run(kRed)));
    const Box picture = find_picture(mesk, kRed);
    const Box square{120, 80, 160, 140};
    const Picture plain = mesk.capture();
    mesk.key("m");
    mesk.drag({picture.x + square.x, picture.y + square.y},
              {picture.x + square.x + square.width, picture.y + square.y + square.height});
    mesk.wait_picture([&](const Picture& p) { return !same_pixels(p, plain, picture); }, "the selection's outline");
    apply_dialog(mesk, "Feather");
    apply_dialog(mesk, "Grow");
    mesk.key("F5", kShift);
    const Box inside{picture.x + square.x + 30, picture.y + square.y + 30, square.width - 60, square.height - 60};
    mesk.wait_picture(
        [&](const Picture& p) {
            return p.count(inside, [](Rgb c) { return c.r < 40; }) == std::size_t(inside.width) * inside.height;
        },
        "the fill");

    const io::RgbaImage saved = save_and_read(mesk, mesk.home() / "picture.png");
    ASSERT_EQ(saved.width, 400u);
    // How much black a pixel holds, 0 to 1 (the red channel goes from 220 to 0).
    const auto cover = [&](int x, int y) { return 1.0 - saved.pixels[(std::size_t(y) * 400 + x) * 4] / 220.0; };
    const struct {
        const char* side;
        Point outside;
        Point step;  // inwards
    } sides[] = {{"left", {square.x - 30, square.y + 70}, {1, 0}},
                 {"right", {square.x + square.width + 30, square.y + 70}, {-1, 0}},
                 {"top", {square.x + 80, square.y - 30}, {0, 1}},
                 {"bottom", {square.x + 80, square.y + square.height + 30}, {0, -1}}};
    for (const auto& s : sides) {
        SCOPED_TRACE(s.side);
        std::vector<double> run;
        for (int i = 0; i <= 60; ++i) run.push_back(cover(s.outside.x + s.step.x * i, s.outside.y + s.step.y * i));
        EXPECT_LT(run.front(), 0.02) << "the fill reached 30 px outside the square";
        EXPECT_GT(run.back(), 0.98) << "the fill is not whole 30 px inside the square";
        double largest_step = 0, largest_fall = 0;
        int partial = 0;
        for (std::size_t i = 1; i < run.size(); ++i) {
            largest_step = std::max(largest_step, run[i] - run[i - 1]);
            largest_fall = std::max(largest_fall, run[i - 1] - run[i]);
            partial += run[i] > 0.05 && run[i] < 0.95;
        }
        EXPECT_LT(largest_step, 0.4) << "a hard edge";
        EXPECT_LT(largest_fall, 0.02) << "the fill turns lighter inwards";
        EXPECT_GE(partial, 4) << "too few pixels of the soft edge";
    }
}

}  // namespace
}  // namespace mesk::end_to_end
