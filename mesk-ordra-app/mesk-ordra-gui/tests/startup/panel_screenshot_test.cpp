// A panel's screenshot is written as PNG and the job always finishes with its
// callback, once, whether or not the picture could be written.
#include "startup/screenshot.hpp"
#include "test_support.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/support/files.hpp>

#include <gtest/gtest.h>

#include <fstream>

using namespace mesk::ordra_gui;

TEST(PanelScreenshot, SavesAPngAndFinishesOnce) {
    const auto dir = test::scratch_dir("panel-shot");
    const std::vector<std::uint8_t> px{10, 20, 30, 255, 40, 50, 60, 128};
    int calls = 0;
    // The name does not decide the format: the picture is a PNG.
    const int result = screenshot_panel_job(px, 2, 1, dir / "nested" / "layers.jpg", [&] { return ++calls * 7; });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(calls, 1);
    auto file = mesk::files::read_file(dir / "nested" / "layers.jpg", 1 << 20);
    ASSERT_TRUE(file);
    auto decoded = mesk::io::decode_picture(*file, mesk::io::ImageFormat::Png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, px);
}

TEST(PanelScreenshot, FinishesAlsoWhenThePictureCannotBeWritten) {
    const auto dir = test::scratch_dir("panel-shot-fail");
    std::ofstream(dir / "a-file") << "x";
    const std::vector<std::uint8_t> px(4, 255);
    int calls = 0;
    // A folder cannot be made inside a file; too few pixels cannot be encoded.
    screenshot_panel_job(px, 1, 1, dir / "a-file" / "shot.png", [&] { ++calls; });
    screenshot_panel_job(px, 5, 5, dir / "small.png", [&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "small.png"));
}
