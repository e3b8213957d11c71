// A panel opened from the Window menu into the window as it is: the Script
// panel squeezed the Layers panel to 120 px, where it showed no rows, and
// its own Run button needed scrolling. Laid out whole, at the default
// window, a small one and a large interface font, both stay usable.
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
#include <functional>
#include <optional>
#include <string>

namespace mesk::ordra_gui {
namespace {

// The panel's rectangle in the window: its pane, or its floating window.
std::optional<ui::Rect> panel_rect(const App& app, PanelId panel) {
    for (const auto& entry : app.dock.floating)
        if (entry.panel == panel) return ui::Rect{entry.rect.x, entry.rect.y, entry.rect.width, entry.rect.height};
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

TEST(OpeningPanels, TheScriptPanelLeavesLayersRowsAndItsRunButtonInView) {
    struct Case {
        ui::Size window;
        float font;
    };
    for (const Case c : {Case{{1280, 800}, 14}, Case{{1024, 640}, 14}, Case{{1280, 800}, 18}, Case{{1920, 1080}, 14}}) {
        const std::string name = std::to_string(int(c.window.width)) + "x" + std::to_string(int(c.window.height)) +
                                 ", font " + std::to_string(int(c.font));
        App app = test::boot();
        app.settings.ui_font_size = c.font;
        app.settings.panel_font_size = c.font;
        // The default layout: an earlier case saved its own in the settings.
        app.dock = DockState::default_layout();
        app.update(msg::WindowResized{c.window.width, c.window.height});
        ASSERT_FALSE(app.dock.is_docked(PanelId::Script) || app.dock.is_floating(PanelId::Script)) << name;
        const auto canvas_before = panel_rect(app, PanelId::Canvas);
        ASSERT_TRUE(canvas_before);
        app.update(msg::MenuCommand{MenuAction::toggle_panel(PanelId::Script)});
        ASSERT_TRUE(app.dock.is_docked(PanelId::Script) || app.dock.is_floating(PanelId::Script)) << name;

        const auto renderer = ui::make_measuring_renderer();
        ui::UserInterface ui(c.window);
        ui.rebuild(app.view(), *renderer);
        const auto runs = test::laid_out_texts(ui.layout());
        const auto layers = panel_rect(app, PanelId::Layers);
        const auto script = panel_rect(app, PanelId::Script);
        ASSERT_TRUE(layers && script) << name;
        const auto shown_in = [&](std::string_view text, const ui::Rect& panel) {
            return std::ranges::any_of(runs,
                                       [&](const auto& run) { return run.first == text && inside(run.second, panel); });
        };
        EXPECT_TRUE(shown_in("Background", *layers)) << name << ": the layer row is out of the Layers panel's view";
        EXPECT_TRUE(shown_in("\u25B6 Run Script", *script)) << name << ": Run is out of the Script panel's view";
        // A floating Script panel does not cover the Layers panel.
        if (app.dock.is_floating(PanelId::Script)) EXPECT_FALSE(script->intersection(*layers)) << name;
        // The canvas keeps its room: half the dock's width and two thirds of
        // its height, or all it had when it had less.
        const auto canvas = panel_rect(app, PanelId::Canvas);
        ASSERT_TRUE(canvas);
        EXPECT_GE(canvas->width, std::min(canvas_before->width, app.dock_area().width / 2)) << name;
        EXPECT_GE(canvas->height, std::min(canvas_before->height, app.dock_area().height * 2 / 3)) << name;
    }
}

// Panels that open floating over the canvas (Properties, Layer Styles) sit
// below the document tabs: they covered the tab strip.
TEST(OpeningPanels, AFloatingPanelLeavesTheDocumentTabsInView) {
    struct Case {
        ui::Size window;
        float font;
    };
    for (const Case c : {Case{{1280, 800}, 14}, Case{{1024, 640}, 14}, Case{{1024, 640}, 18}, Case{{1280, 800}, 18},
                         Case{{1920, 1080}, 18}}) {
        for (const PanelId panel : {PanelId::Properties, PanelId::LayerStyles}) {
            const std::string name = std::to_string(int(c.window.width)) + "x" + std::to_string(int(c.window.height)) +
                                     ", font " + std::to_string(int(c.font)) + ", panel " + std::to_string(int(panel));
            App app = test::boot();
            app.settings.ui_font_size = c.font;
            app.settings.panel_font_size = c.font;
            app.dock = DockState::default_layout();
            app.update(msg::WindowResized{c.window.width, c.window.height});
            app.update(msg::MenuCommand{MenuAction::toggle_panel(panel)});
            const auto shown = panel_rect(app, panel);
            ASSERT_TRUE(shown) << name;
            const auto canvas = panel_rect(app, PanelId::Canvas);
            ASSERT_TRUE(canvas) << name;

            const auto renderer = ui::make_measuring_renderer();
            ui::UserInterface ui(c.window);
            ui.rebuild(app.view(), *renderer);
            const auto runs = test::laid_out_texts(ui.layout());
            const auto tab = std::ranges::find_if(runs, [&](const auto& run) {
                return run.first.starts_with("Untitled") && inside(run.second, *canvas);
            });
            ASSERT_NE(tab, runs.end()) << name;
            // The strip: the canvas pane's width, down to the tab's bottom
            // padding and border.
            const ui::Rect strip{canvas->x, canvas->y, canvas->width, tab->second.bottom() + 5.0f - canvas->y};
            EXPECT_FALSE(shown->intersection(strip))
                << name << ": the panel at " << shown->y << " covers the document tabs down to " << strip.bottom()
                << " (canvas at " << canvas->y << ", tab " << tab->second.y << "+" << tab->second.height << ")";
        }
    }
}

// The default layout at the default window showed one slider of the brush in
// Tool Settings: Size, Opacity and Flow needed scrolling. Laid out whole,
// they show at once, the other panels of the column keep their least
// heights and the canvas keeps its room.
TEST(DefaultLayout, ToolSettingsShowsTheBrushsMainSlidersAtOnce) {
    for (const ui::Size window : {ui::Size{1280, 800}, ui::Size{1920, 1080}}) {
        const std::string name = std::to_string(int(window.width)) + "x" + std::to_string(int(window.height));
        App app = test::boot();
        app.dock = DockState::default_layout();
        app.tool_state.tool = protocol::Tool{protocol::ToolKind::Brush};
        app.update(msg::WindowResized{window.width, window.height});
        const auto settings = panel_rect(app, PanelId::ToolSettings);
        ASSERT_TRUE(settings) << name;

        const auto renderer = ui::make_measuring_renderer();
        ui::UserInterface ui(window);
        ui.rebuild(app.view(), *renderer);
        const auto runs = test::laid_out_texts(ui.layout());
        for (const std::string slider : {"Size: ", "Opacity: ", "Flow: "})
            EXPECT_TRUE(std::ranges::any_of(
                runs, [&](const auto& run) { return run.first.starts_with(slider) && inside(run.second, *settings); }))
                << name << ": " << slider << "is out of Tool Settings' view (" << settings->height << " px high)";
        for (const PanelId panel : {PanelId::Brushes, PanelId::Filters}) {
            const auto r = panel_rect(app, panel);
            ASSERT_TRUE(r) << name;
            EXPECT_GE(r->height + 0.5f, dock::panel_size_limits(panel).height.min) << name << " " << title(panel);
        }
        const auto canvas = panel_rect(app, PanelId::Canvas);
        ASSERT_TRUE(canvas);
        EXPECT_GE(canvas->width, app.dock_area().width / 2) << name;
        EXPECT_FLOAT_EQ(canvas->height, app.dock_area().height) << name;
    }
}

}  // namespace
}  // namespace mesk::ordra_gui
