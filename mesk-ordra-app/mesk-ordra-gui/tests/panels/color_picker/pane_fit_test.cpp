// The Color Palette shows its recent colours in the pane the default layout
// gives it: in a small window its content ran past the pane's bottom and
// "No recent colors" was cut, even at the default text. Its least height
// stays as it is, so the Script panel still opens under Layers.
#include "laid_out_texts.hpp"
#include "test_support.hpp"

#include "app/app.hpp"
#include "dock/dock_state.hpp"
#include "messages/all.hpp"

#include <mesk/ui/offscreen.hpp>
#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace mesk::ordra_gui {
namespace {

TEST(ColorPalettePane, TheRecentColoursStayInViewAtTheDefaultLayout) {
    struct Case {
        ui::Size window;
        float ui_text;
        float panel_text;
        std::size_t recent;
    };
    for (const Case c : {Case{{1024, 640}, 14, 12, 0}, Case{{1024, 640}, 14, 12, 8}, Case{{1280, 800}, 14, 12, 0},
                         Case{{1280, 800}, 18, 18, 0}, Case{{1920, 1080}, 18, 18, 8}}) {
        const std::string name = std::to_string(int(c.window.width)) + "x" + std::to_string(int(c.window.height)) +
                                 ", text " + std::to_string(int(c.ui_text)) + ", " + std::to_string(c.recent) +
                                 " recent colours";
        App app = test::boot();
        app.dock = DockState::default_layout();
        app.recent_colors.clear();
        for (std::size_t i = 0; i < c.recent; ++i)
            app.recent_colors.push_back(pack_rgba(static_cast<std::uint8_t>(30 * i), 80, 200, 255));
        app.color_palette_mode = 1;
        app.settings.ui_font_size = c.ui_text;
        app.settings.panel_font_size = c.panel_text;
        app.update(msg::WindowResized{c.window.width, c.window.height});
        app.invalidate_panels();

        const auto pane = app.dock.pane_of(PanelId::ColorPicker);
        ASSERT_TRUE(pane) << name;
        const ui::Rect area = app.dock_area();
        const ui::Rect r = app.dock.pane_rects(area.size()).at(*pane);
        const ui::Rect panel{area.x + r.x, area.y + r.y, r.width, r.height};

        const auto renderer = ui::make_measuring_renderer();
        ui::UserInterface ui(c.window);
        ui.rebuild(app.view(), *renderer);
        const auto runs = test::laid_out_texts(ui.layout());
        const auto shown = [&](std::string_view text) {
            return std::ranges::any_of(runs, [&](const auto& run) {
                return run.first == text && run.second.x >= panel.x - 0.5f &&
                       run.second.right() <= panel.right() + 0.5f && run.second.y >= panel.y - 0.5f &&
                       run.second.bottom() <= panel.bottom() + 0.5f;
            });
        };
        EXPECT_TRUE(shown("Recent")) << name;
        if (c.recent == 0) EXPECT_TRUE(shown("No recent colors")) << name;
        EXPECT_TRUE(shown("Hex:")) << name;
        // The Script panel still opens under Layers, not in the left column.
        if (c.window.width == 1280 && c.ui_text == 14) {
            app.update(msg::MenuCommand{MenuAction::toggle_panel(PanelId::Script)});
            const auto script = app.dock.pane_of(PanelId::Script);
            const auto layers = app.dock.pane_of(PanelId::Layers);
            ASSERT_TRUE(script && layers) << name;
            const auto rects = app.dock.pane_rects(area.size());
            EXPECT_NEAR(rects.at(*script).x, rects.at(*layers).x, 0.5f) << name;
            EXPECT_GT(rects.at(*script).y, rects.at(*layers).y) << name;
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui
