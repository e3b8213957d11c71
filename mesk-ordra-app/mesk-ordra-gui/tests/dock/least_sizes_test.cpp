// The panels' least sizes grow with the interface text: at a large font
// the docked panels kept the sizes made for the default text, so the Color
// Palette cut its recent colours at the pane's bottom and rows, buttons and
// labels fell out of view.
#include "laid_out_texts.hpp"
#include "test_support.hpp"

#include "app/app.hpp"
#include "dock/dock_state.hpp"
#include "dock/geometry.hpp"
#include "messages/all.hpp"

#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace mesk::ordra_gui {
namespace {

std::optional<ui::Rect> pane_rect(const App& app, PanelId panel) {
    const auto pane = app.dock.pane_of(panel);
    if (!pane) return std::nullopt;
    const ui::Rect area = app.dock_area();
    const ui::Rect r = app.dock.pane_rects(area.size()).at(*pane);
    return ui::Rect{area.x + r.x, area.y + r.y, r.width, r.height};
}

bool inside(const ui::Rect& inner, const ui::Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.right() <= outer.right() + 0.5f &&
           inner.bottom() <= outer.bottom() + 0.5f;
}

// The default layout at a window size and text sizes, set as the settings
// file gives them at start or through the Preferences dialog.
App fitted(ui::Size window, float ui_text, float panel_text, bool through_preferences) {
    App app = test::boot();
    app.dock = DockState::default_layout();
    // As at a first start (another test may have stored colours): black, no
    // recent colours, and the sliders shown.
    app.recent_colors.clear();
    app.color_palette_mode = 1;
    app.primary_color = pack_rgba(0, 0, 0, 255);
    if (!through_preferences) {
        app.settings.ui_font_size = ui_text;
        app.settings.panel_font_size = panel_text;
    }
    app.update(msg::WindowResized{window.width, window.height});
    if (through_preferences) {
        app.update(msg::SetUiFontSize{ui_text});
        app.update(msg::SetPanelFontSize{panel_text});
    }
    return app;
}

TEST(PanelLeastSizes, TheColorPaletteAndLayersKeepTheirContentInViewAtTheLargestText) {
    struct Case {
        ui::Size window;
        float ui_text;
        float panel_text;
        bool through_preferences;
    };
    for (const Case c : {Case{{1280, 800}, 14, 12, false}, Case{{1024, 640}, 14, 12, false},
                         Case{{1280, 800}, 18, 16, false}, Case{{1280, 800}, 18, 18, false},
                         Case{{1280, 800}, 18, 16, true}}) {
        const std::string name = std::to_string(int(c.window.width)) + "x" + std::to_string(int(c.window.height)) +
                                 ", text " + std::to_string(int(c.ui_text)) + "/" + std::to_string(int(c.panel_text)) +
                                 (c.through_preferences ? " set in Preferences" : "");
        App app = fitted(c.window, c.ui_text, c.panel_text, c.through_preferences);
        const auto renderer = ui::make_measuring_renderer();
        ui::UserInterface ui(c.window);
        ui.rebuild(app.view(), *renderer);
        const auto runs = test::laid_out_texts(ui.layout());
        const auto palette = pane_rect(app, PanelId::ColorPicker);
        const auto layers = pane_rect(app, PanelId::Layers);
        ASSERT_TRUE(palette && layers) << name;
        const auto shown_in = [&](std::string_view text, const ui::Rect& pane) {
            return std::ranges::any_of(runs, [&](const auto& run) { return run.first == text && inside(run.second, pane); });
        };
        for (const char* text : {"Recent", "No recent colors", "Lightness: 0%"})
            EXPECT_TRUE(shown_in(text, *palette)) << name << ": " << text << " is out of the Color Palette's view";
        EXPECT_TRUE(shown_in("Background", *layers)) << name << ": the layer row is out of the Layers panel's view";
    }
}

// Larger text grows every panel's least size, never the Canvas's; the dock
// gives each pane its grown size where the window has the room, and takes
// the new sizes as soon as the text changes.
TEST(PanelLeastSizes, GrowWithTheTextAndTheDockFollows) {
    EXPECT_EQ(dock::text_scale(14, 13), 1.0f);
    EXPECT_EQ(dock::text_scale(11, 12), 1.0f) << "smaller text keeps the sizes";
    const float large = dock::text_scale(18, 16);
    EXPECT_GT(large, 1.1f);
    for (const PanelId panel : {PanelId::Layers, PanelId::ColorPicker, PanelId::ToolSettings, PanelId::Filters}) {
        const auto base = dock::panel_size_limits(panel);
        const auto grown = dock::panel_size_limits(panel, large);
        EXPECT_GT(grown.width.min, base.width.min) << title(panel);
        EXPECT_GT(grown.height.min, base.height.min) << title(panel);
        EXPECT_GE(grown.height.max, grown.height.min) << title(panel);
    }
    EXPECT_EQ(dock::panel_size_limits(PanelId::Canvas, large).width, dock::panel_size_limits(PanelId::Canvas).width);
    EXPECT_EQ(dock::panel_size_limits(PanelId::Canvas, large).height, dock::panel_size_limits(PanelId::Canvas).height);

    App app = fitted({1920, 1080}, 14, 12, false);
    app.update(msg::SetUiFontSize{18});
    app.update(msg::SetPanelFontSize{16});
    EXPECT_EQ(app.dock.text_scale, large);
    for (const PanelId panel : {PanelId::Layers, PanelId::ColorPicker, PanelId::ToolSettings, PanelId::Filters}) {
        const auto rect = pane_rect(app, panel);
        ASSERT_TRUE(rect) << title(panel);
        const auto grown = dock::panel_size_limits(panel, large);
        EXPECT_GE(rect->width + 0.5f, grown.width.min) << title(panel);
        EXPECT_GE(rect->height + 0.5f, grown.height.min) << title(panel);
    }
}

}  // namespace
}  // namespace mesk::ordra_gui
