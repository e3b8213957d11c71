// The Tool Settings panel and the tool sidebar drawn offscreen. With
// MESK_PANEL_PICTURES set to a folder the pictures are written there too.
#include "panels/tool_settings/view.hpp"
#include "settings/ui_metrics.hpp"
#include "sidebar/view.hpp"
#include "tools/tool_settings.hpp"
#include "tools/tool_state.hpp"
#include "ui_driver.hpp"

#include <mesk/io/codec.hpp>
#include <mesk/ui/offscreen.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace mesk::ordra_gui {
namespace {

const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

ui::RgbaImage draw(const ui::Element& e, float w, float h, const std::string& name) {
    ui::ensure_gui_application();
    ui::RgbaImage image = ui::render_element(e, {w, h}, 1.0f, kPalette.window_bg);
    if (const char* dir = std::getenv("MESK_PANEL_PICTURES")) {
        auto png = io::encode_picture(image.pixels.data(), image.width, image.height, io::ImageFormat::Png);
        if (png) std::ofstream(std::filesystem::path(dir) / (name + ".png"), std::ios::binary)
                     .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    }
    return image;
}

int count(const ui::RgbaImage& img, ui::Color c, std::uint32_t x0, std::uint32_t x1, std::uint32_t y0,
          std::uint32_t y1) {
    auto ch = [](float v) { return int(std::lround(v * 255.0f)); };
    int n = 0;
    for (std::uint32_t y = y0; y < std::min(y1, img.height); ++y)
        for (std::uint32_t x = x0; x < std::min(x1, img.width); ++x) {
            const auto px = img.at(x, y);
            n += std::abs(px[0] - ch(c.r)) <= 2 && std::abs(px[1] - ch(c.g)) <= 2 && std::abs(px[2] - ch(c.b)) <= 2;
        }
    return n;
}

TEST(ToolPictures, BrushPanelShowsItsSlidersAndTheFooter) {
    ToolState state = ToolState::create();
    const ToolSettings settings;
    const panels::tool_settings::ToolSettingsPanelInput input{.tool_state = state,
                                                              .settings = settings,
                                                              .ui_font = {},
                                                              .palette = kPalette};
    const ui::RgbaImage img = draw(panels::tool_settings::view(input), 280, 760, "tool-settings-brush");
    // The header's marker is in the accent; the footer button, in the
    // theme's button colour, sits at the bottom under the scroll area, not
    // after the last slider.
    EXPECT_GT(count(img, kPalette.accent, 0, img.width, 0, 40), 4);
    EXPECT_GT(count(img, kPalette.pressed_bg, 0, img.width, 720, 760), 500);
    test::UiDriver d({280, 760}, panels::tool_settings::view(input));
    std::optional<float> footer;
    const auto look = [&](const auto& self, const ui::Node& n, float y) -> void {
        if ((n.flags & ui::TextRun) && n.label && *n.label == "Reset to Defaults") footer = y + n.position.y;
        for (const auto& c : n.children) self(self, c, y + n.position.y);
    };
    look(look, d.ui.layout(), 0);
    ASSERT_TRUE(footer);
    EXPECT_GT(*footer, 720.0f);
}

TEST(ToolPictures, SidebarMarksTheCurrentGroup) {
    const std::vector<std::size_t> memory(21, 0);
    sidebar::Input in;
    in.current_tool = protocol::Tool{protocol::ToolKind::Move};
    in.primary_color = 0xFF0000FFu;  // opaque red
    in.secondary_color = 0xFFFFFFFFu;
    in.tool_group_memory = memory;
    in.tool_flyout = 19;
    const ui::RgbaImage img = draw(sidebar::view(in, kPalette, UiMetrics{}), 72, 760, "sidebar");
    // Move is the first group: its 22 x 22 button at the top-left is accent.
    EXPECT_GT(count(img, kPalette.accent, 0, 24, 0, 26), 200);
    EXPECT_GT(count(img, ui::Color::rgb(1, 0, 0), 0, 72, 600, 760), 200);
}

}  // namespace
}  // namespace mesk::ordra_gui
