// The brush editor drawn offscreen on each page: the live preview shows its
// light grey stroke. With MESK_PANEL_PICTURES set to a folder, the pictures
// are also written there as PNG files to be looked at.
#include "dialogs/brush_editor/view.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/ui/offscreen.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace mesk::ordra_gui::brush_editor {
namespace {

ui::RgbaImage draw(const ui::Element& e, const ThemePalette& palette, const std::string& name) {
    ui::ensure_gui_application();
    ui::RgbaImage image = ui::render_element(e, {1000.0f, 700.0f}, 1.0f, palette.window_bg);
    if (const char* dir = std::getenv("MESK_PANEL_PICTURES")) {
        auto png = io::encode_picture(image.pixels.data(), image.width, image.height, io::ImageFormat::Png);
        if (png) std::ofstream(std::filesystem::path(dir) / (name + ".png"), std::ios::binary)
                     .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
    return image;
}

TEST(BrushEditorPictures, EveryPageShowsThePreviewStroke) {
    ToolState tool;
    tool.brush.size = 24;
    tool.brush.time_enabled = true;
    const ThemePalette palette = ThemePalette::for_preset(std::uint8_t{0});
    for (std::size_t tab = 0; tab < 4; ++tab) {
        Input in{tool};
        in.palette = palette;
        in.tab = tab;
        const ui::RgbaImage image = draw(view(in), palette, "brush-editor-" + std::to_string(tab));
        int stroke = 0;
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x) {
                const auto px = image.at(x, y);
                stroke += px[0] == 200 && px[1] == 200 && px[2] == 200;
            }
        EXPECT_GT(stroke, 200) << "page " << tab;
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::brush_editor
