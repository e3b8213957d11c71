// The window's view drawn offscreen in a light and a dark theme and with the
// brush context menu open; each picture is written as a PNG beside the test
// run so it can be looked at.
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "startup/screenshot.hpp"

#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/style.hpp>
#include <mesk/ui/task.hpp>
#include <mesk/ui/widget.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

std::array<int, 3> rgb8(ui::Color c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

bool near(const std::array<std::uint8_t, 4>& px, ui::Color c) {
    const auto want = rgb8(c);
    for (int i = 0; i < 3; ++i)
        if (std::abs(px[i] - want[i]) > 1) return false;
    return true;
}

ui::RgbaImage draw(const App& app, const std::string& name) {
    const ThemePalette palette = current_theme_palette(app.theme);
    ui::RgbaImage image = ui::render_element(app.view(), {1280, 800}, 1, palette.window_bg);
    const auto dir = std::filesystem::path(::testing::TempDir()) / "mesk-view-root-pictures";
    std::filesystem::create_directories(dir);
    const auto path = dir / (name + ".png");
    EXPECT_TRUE(save_screenshot_image(image.pixels, image.width, image.height, path));
    return image;
}

}  // namespace

TEST(ViewPictures, TheFrameFollowsLightAndDarkThemes) {
    for (ThemePreset preset : {ThemePreset::BreezeLight, ThemePreset::KritaDarker}) {
        App app = std::move(App::create(std::nullopt, std::nullopt).first);
        set_theme(app.theme, preset);
        const ThemePalette p = ThemePalette::for_preset(preset);
        const ui::RgbaImage image = draw(app, "frame-" + std::to_string(static_cast<int>(preset)));
        EXPECT_TRUE(near(image.at(640, 15), p.panel_bg)) << "title bar, preset " << int(preset);
        EXPECT_TRUE(near(image.at(640, 785), p.panel_bg)) << "status bar";
        EXPECT_TRUE(near(image.at(36, 400), p.panel_bg)) << "sidebar";
        // The sidebar and the dock's panels stand apart: a line between them
        // that is not the panel colour (the gap, edged by the cards' shadow).
        bool gap = false;
        for (std::uint32_t x = 70; x < 80; ++x) gap = gap || !near(image.at(x, 400), p.panel_bg);
        EXPECT_TRUE(gap) << "gap beside the sidebar";
        EXPECT_TRUE(near(image.at(0, 15), p.divider)) << "bar outline";
    }
}

TEST(ViewPictures, TheBrushContextMenuIsARaisedBoxAtItsPosition) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    app.brush_context_menu = BrushContextMenu{"preset-1", "Custom", 300, 200};
    const ThemePalette p = current_theme_palette(app.theme);
    const ui::RgbaImage image = draw(app, "brush-context-menu");
    EXPECT_TRUE(near(image.at(300, 240), p.border)) << "left edge";
    EXPECT_TRUE(near(image.at(305, 205), p.panel_bg)) << "inside the box";
    EXPECT_TRUE(near(image.at(459, 240), p.border)) << "right edge, 160 wide";
    int text_pixels = 0;  // "Edit Brush..." in the text colour
    for (std::uint32_t y = 204; y < 226; ++y)
        for (std::uint32_t x = 305; x < 455; ++x) text_pixels += image.at(x, y)[0] > 150;
    EXPECT_GT(text_pixels, 20);
}
