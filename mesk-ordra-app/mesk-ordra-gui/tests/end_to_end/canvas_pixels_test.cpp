// The picture on the canvas in the real window: at 100 % each picture pixel
// lands on exactly one screen pixel; zoomed out, every 1-px line leaves the
// same ink wherever it falls.
#include "roads.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/support/files.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

namespace mesk::end_to_end {
namespace {

// Black 1-px lines every 37 pixels both ways, from (5, 5), on white: larger
// than the canvas pane at 100 %.
constexpr std::uint32_t kWidth = 2160, kHeight = 1640, kPitch = 37, kFirst = 5;
// The canvas pane less a margin.
constexpr Box kInner{layout::kCanvasArea.x + 10, layout::kCanvasArea.y + 10, layout::kCanvasArea.width - 20,
                     layout::kCanvasArea.height - 20};
// Where the status bar's zoom box takes a typed zoom.
constexpr Point kZoomBox{1050, 786};

Mesk::Options grid_run() {
    return file_run("grid.png", [](const std::filesystem::path& path) {
        std::vector<std::uint8_t> rgba(std::size_t(kWidth) * kHeight * 4, 255);
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                if (x % kPitch == kFirst || y % kPitch == kFirst) {
                    std::uint8_t* p = &rgba[(std::size_t(y) * kWidth + x) * 4];
                    p[0] = p[1] = p[2] = 0;
                }
        auto png = io::encode_picture(rgba.data(), kWidth, kHeight, io::ImageFormat::Png);
        ASSERT_TRUE(png);
        ASSERT_TRUE(files::atomic_write(path, std::span<const std::uint8_t>(*png)));
    });
}

int ink(Rgb c) { return 255 - (int(c.r) + c.g + c.b) / 3; }

// The ink of each line met along a scan (a run of inked pixels, summed).
std::vector<int> line_inks(const Picture& p, Point from, Point step, int length) {
    std::vector<int> out;
    int run = 0;
    for (int i = 0; i < length; ++i) {
        const int v = ink(p.at(from.x + step.x * i, from.y + step.y * i));
        if (v > 3) {
            run += v;
        } else if (run > 0) {
            out.push_back(run);
            run = 0;
        }
    }
    return out;
}

// The scan across `box` (rows when `rows`, else columns) with the least ink:
// one that runs between the lines across it.
int clearest(const Picture& p, const Box& box, bool rows) {
    int best = 0, least = 1 << 30;
    const int n = rows ? box.height : box.width;
    for (int i = n / 3; i < 2 * n / 3; ++i) {
        int sum = 0;
        for (int j = 0; j < (rows ? box.width : box.height); ++j)
            sum += ink(rows ? p.at(box.x + j, box.y + i) : p.at(box.x + i, box.y + j));
        if (sum < least) least = sum, best = i;
    }
    return best;
}

TEST(EndToEndCanvasPixels, At100PercentEachPicturePixelIsOneScreenPixel) {
    Display display;
    Mesk mesk(display, test_name(), grid_run());
    const auto black = [](Rgb c) { return c.r < 8 && c.g < 8 && c.b < 8; };
    mesk.wait_picture([&](const Picture& p) { return p.count(kInner, black) > 5000; }, "the grid at 100 %");
    const Picture p = mesk.capture();
    const auto grey = [&](Rgb c) { return !black(c) && !(c.r > 247 && c.g > 247 && c.b > 247); };
    EXPECT_EQ(p.count(kInner, grey), 0u) << mesk.keep_picture("grey-at-100");
    // Each line is one pixel wide both ways.
    const int row = kInner.y + clearest(p, kInner, true);
    const int column = kInner.x + clearest(p, kInner, false);
    for (int v : line_inks(p, {kInner.x, row}, {1, 0}, kInner.width)) EXPECT_EQ(v, 255);
    for (int v : line_inks(p, {column, kInner.y}, {0, 1}, kInner.height)) EXPECT_EQ(v, 255);
}

TEST(EndToEndCanvasPixels, ZoomedOutEveryThinLineKeepsOneStrength) {
    Display display;
    Mesk mesk(display, test_name(), grid_run());
    mesk.wait_picture([](const Picture& p) { return p.at(kInner.centre()).r > 200; }, "the grid at 100 %");
    mesk.focus(mesk.main_window());
    mesk.move(kZoomBox);
    mesk.type("0.3");
    mesk.key("Return");
    // At 30 % the 648 x 492 picture sits inside the canvas pane, on its
    // dark ground.
    std::optional<Box> shown;
    mesk.wait_picture(
        [&](const Picture& p) {
            shown = p.bounds(layout::kCanvasArea, [](Rgb c) { return c.r > 100; });
            return shown && std::abs(shown->width - 648) <= 2 && std::abs(shown->height - 492) <= 2;
        },
        "the grid at 30 %");
    ASSERT_TRUE(shown);
    const Picture p = mesk.capture();
    const Box inside{shown->x + 4, shown->y + 4, shown->width - 8, shown->height - 8};
    // 0.3 of a pixel's darkness in all, spread over one or two pixels.
    const auto check = [&](const std::vector<int>& inks, std::string_view across) {
        EXPECT_GT(inks.size(), 10u) << across;
        for (int v : inks) EXPECT_NEAR(v, 0.3 * 255, 6) << across << "\n" << mesk.keep_picture("at-30");
    };
    check(line_inks(p, {inside.x, inside.y + clearest(p, inside, true)}, {1, 0}, inside.width), "a row");
    check(line_inks(p, {inside.x + clearest(p, inside, false), inside.y}, {0, 1}, inside.height), "a column");
}

}  // namespace
}  // namespace mesk::end_to_end
