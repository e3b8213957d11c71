#pragma once
// Draws a dialog view offscreen and writes it as a PNG for a person to look
// at: into $MESK_DIALOG_PICTURES when set, else the test's temporary folder.

#include <mesk/io/codec.hpp>
#include <mesk/ui/offscreen.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace mesk::ordra_gui::test {

inline ui::RgbaImage write_dialog_picture(const ui::Element& view, ui::Size size, const std::string& name) {
    ui::RgbaImage image = ui::render_element(view, size, 1, ui::Color::rgb(0.11f, 0.11f, 0.11f));
    const char* dir = std::getenv("MESK_DIALOG_PICTURES");
    const auto out = std::filesystem::path(dir ? dir : ::testing::TempDir()) / (name + ".png");
    auto png = io::encode_picture(image.pixels.data(), image.width, image.height, io::ImageFormat::Png);
    EXPECT_TRUE(png);
    if (png) std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
    return image;
}

}  // namespace mesk::ordra_gui::test
