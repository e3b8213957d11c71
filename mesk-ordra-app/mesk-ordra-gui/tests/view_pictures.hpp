#pragma once
// Offscreen pictures of views: drawn with the toolkit's software renderer
// and written as PNG files under the test temporary folder
// (mesk-view-pictures/), to be looked at.

#include <mesk/io/codec.hpp>
#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/widget.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace mesk::ordra_gui::test {

inline std::filesystem::path view_picture_dir() {
    auto dir = std::filesystem::path(::testing::TempDir()) / "mesk-view-pictures";
    std::filesystem::create_directories(dir);
    return dir;
}

inline void write_rgba_png(const ui::RgbaImage& image, const std::string& name) {
    auto bytes = io::encode_picture(image.pixels.data(), image.width, image.height, io::ImageFormat::Png);
    ASSERT_TRUE(bytes.has_value());
    std::ofstream(view_picture_dir() / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
}

// Writes `image` as name.png into the folder the environment variable `env`
// names when it is set, else into the test's temporary folder.
inline void write_picture_to(const ui::RgbaImage& image, const char* env, const std::string& name) {
    const char* dir = std::getenv(env);
    const auto out = std::filesystem::path(dir ? dir : ::testing::TempDir()) / (name + ".png");
    auto png = io::encode_picture(image.pixels.data(), image.width, image.height, io::ImageFormat::Png);
    EXPECT_TRUE(png);
    if (png) std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
}

// Lays the interface out as it is and draws it with the pointer at `cursor`.
inline ui::RgbaImage draw_view(ui::UserInterface& ui, ui::Cursor cursor, ui::Color background) {
    return ui::render_to_image(ui, 1, cursor, background);
}

}  // namespace mesk::ordra_gui::test
