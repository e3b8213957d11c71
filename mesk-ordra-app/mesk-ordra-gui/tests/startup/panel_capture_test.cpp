/*
 * Cuts a docked panel out of a picture of the whole window and checks which pixels were taken,
 * then checks how a screenshot request arranges the panels at start-up. The source picture stores
 * each pixel's own coordinates, so the first pixel of a cut tells where it began. Expected edges
 * are worked out from the dock's logical layout and the picture's scale, then rounded outwards.
 */
#include "app/app.hpp"
#include "document/document_tab.hpp"
#include <mesk/ui/task.hpp>
#include "dock/dock_state.hpp"
#include "startup/startup_options.hpp"
#include "startup/screenshot.hpp"

#include <gtest/gtest.h>

namespace mesk::ordra_gui {
namespace {

// A physical image whose pixel (x, y) holds x and y in its four bytes.
ui::WindowScreenshot coded_image(std::uint32_t w, std::uint32_t h, float scale) {
    ui::WindowScreenshot s;
    s.width = w;
    s.height = h;
    s.scale = scale;
    s.rgba.resize(std::size_t(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            auto* p = &s.rgba[(std::size_t(y) * w + x) * 4];
            // High byte first: x = 300 is stored as 1 and 44. A single byte would repeat after 256
            // pixels and make the origin ambiguous.
            p[0] = std::uint8_t(x >> 8), p[1] = std::uint8_t(x), p[2] = std::uint8_t(y >> 8), p[3] = std::uint8_t(y);
        }
    return s;
}

std::pair<std::uint32_t, std::uint32_t> origin_of(const ui::WindowScreenshot& s) {
    // Reverses the coding of coded_image: 1 and 44 give 1 * 256 + 44 = 300. The picture must hold
    // at least one pixel.
    return {(std::uint32_t(s.rgba[0]) << 8) | s.rgba[1], (std::uint32_t(s.rgba[2]) << 8) | s.rgba[3]};
}

TEST(PanelScreenshot, CutsThePaneRoundingOutwards) {
    DockState dock;
    dock.grid.split(*dock.pane_of(PanelId::Canvas), ui::SplitAxis::Vertical, PanelId::Layers);
    const dock::Chrome chrome;  // sidebar 72 + 2, title bar 30 + toolbar 28
    // 1280 x 800 logical at scale 1.5.
    auto shot = capture_panel_screenshot(coded_image(1920, 1200, 1.5f), dock, "Layers", chrome);
    ASSERT_TRUE(shot) << shot.error();
    // The layout works in logical units, so the physical 1920 x 1200 is divided by 1.5 first.
    const ui::Rect area = dock::dock_area_rect({1280, 800}, chrome);
    EXPECT_EQ(area.x, 74);
    EXPECT_EQ(area.y, 58);
    const ui::Rect r = dock.pane_rects(area.size()).at(*dock.pane_of(PanelId::Layers));
    // Pane rectangles are relative to the dock area, hence the added 74 and 58. Left and top round
    // down: a logical 100.5 is 150.75 physical and starts at 150.
    const auto x0 = std::uint32_t(std::floor((74 + r.x) * 1.5)), y0 = std::uint32_t(std::floor((58 + r.y) * 1.5));
    EXPECT_EQ(origin_of(*shot), std::pair(x0, y0));
    // The right edge is clamped to the image.
    EXPECT_EQ(shot->width, 1920 - x0);
    // The bottom edge rounds up before the top is taken off, so a partly covered pixel row is
    // kept.
    EXPECT_EQ(shot->height, std::uint32_t(std::ceil((58 + r.y + r.height) * 1.5)) - y0);
}

TEST(PanelScreenshot, Errors) {
    DockState dock = DockState::default_layout();
    const dock::Chrome chrome;
    const auto image = coded_image(1280, 800, 1);
    // Panel names are matched with their case, so a lower-case name is unknown rather than closed.
    EXPECT_EQ(capture_panel_screenshot(image, dock, "layers", chrome).error(), "unknown screenshot panel: layers");
    // A floating panel has no place in the dock grid and is reported like a closed one.
    dock.float_pane(*dock.pane_of(PanelId::Filters), {1280, 800});
    EXPECT_EQ(capture_panel_screenshot(image, dock, "Filters", chrome).error(), "screenshot panel is not open: Filters");
    EXPECT_EQ(capture_panel_screenshot(image, dock, "History", chrome).error(), "screenshot panel is not open: History");
    // A window so small that the pane lies beyond it.
    EXPECT_EQ(capture_panel_screenshot(coded_image(40, 30, 1), dock, "Layers", chrome).error(),
              "screenshot panel has an empty visible region");
}

TEST(PanelScreenshot, StartUpShowsFloatsOrMinimisesTheNamedPanel) {
    auto boot = [](auto set) {
        ScreenshotRequest request;
        request.output = "out.png";
        set(request);
        return std::move(App::create(std::nullopt, request).first);
    };
    const DockState plain = App::create(std::nullopt, std::nullopt).first.dock;
    // The History check below proves something just because the panel is not docked by default.
    ASSERT_FALSE(plain.is_docked(PanelId::History));

    App panel = boot([](ScreenshotRequest& r) { r.panel = "History"; });
    EXPECT_TRUE(panel.dock.is_docked(PanelId::History));
    App floating = boot([](ScreenshotRequest& r) { r.floating_panel = "Filters"; });
    EXPECT_TRUE(floating.dock.is_floating(PanelId::Filters));
    App hidden = boot([](ScreenshotRequest& r) { r.auto_hide_panel = "Color Palette"; });
    EXPECT_TRUE(hidden.dock.is_on_rail(PanelId::ColorPicker));
    App unknown = boot([](ScreenshotRequest& r) { r.panel = "Colors"; });
    // An unknown name leaves the layout as it is at a plain start, and start-up still succeeds.
    EXPECT_TRUE(unknown.dock.to_persisted() == plain.to_persisted());
    App welcome = boot([](ScreenshotRequest& r) { r.welcome = true; });
    EXPECT_TRUE(welcome.show_welcome);
    EXPECT_FALSE(panel.show_welcome);
}

}  // namespace
}  // namespace mesk::ordra_gui
