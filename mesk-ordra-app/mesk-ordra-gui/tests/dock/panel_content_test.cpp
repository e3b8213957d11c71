#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "dock/panel_content.hpp"
#include "messages/layers.hpp"
#include "panels/layers/input.hpp"
#include "panels/layers/view.hpp"
#include "settings/ui_metrics.hpp"

#include <mesk/ui/inspect.hpp>
#include <mesk/ui/task.hpp>
#include <mesk/ui/touch_guard.hpp>

#include <gtest/gtest.h>

namespace mesk::ordra_gui::dock {
namespace {

TEST(PanelContent, EveryPanelButTheCanvasIsTouchGuarded) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    const ThemePalette palette = ThemePalette::for_preset(ThemePreset{0});
    const UiMetrics metrics = default_ui_metrics();
    for (std::uint8_t i = 0; i < kPanelCount; ++i) {
        const auto panel = static_cast<PanelId>(i);
        ui::Element body = panel_content(panel, app, palette, metrics);
        EXPECT_EQ(body.as<ui::TouchGuard>() != nullptr, panel != PanelId::Canvas) << title(panel);
        // The Brushes panel opens on its category header.
        if (panel == PanelId::Brushes) {
            EXPECT_EQ(ui::text_content(body).rfind("All brushes", 0), 0u) << ui::text_content(body);
        }
        if (panel == PanelId::Properties) {
            EXPECT_EQ(ui::text_content(body).rfind("\u25A0 Layer Info Name Background", 0), 0u) << ui::text_content(body);
        }
    }
    // The Canvas: the tab strip with the document and "+", or the welcome card.
    ui::Element canvas = panel_content(PanelId::Canvas, app, palette, metrics);
    EXPECT_EQ(ui::text_content(canvas).rfind("Untitled +", 0), 0u);
    app.show_welcome = true;
    ui::Element welcome = panel_content(PanelId::Canvas, app, palette, metrics);
    EXPECT_NE(ui::find_button(welcome, "Open Image"), nullptr);
    EXPECT_EQ(ui::text_content(welcome).find("Untitled"), std::string::npos);
}

// The Layers panel in the dock keeps its memo of built rows in the App
// across frames; edits between frames must still show.
TEST(PanelContent, LayersPanelMemoFollowsEdits) {
    App app = std::move(App::create(std::nullopt, std::nullopt).first);
    ASSERT_NE(app.layers_panel.lines, nullptr);
    const ThemePalette palette = ThemePalette::for_preset(ThemePreset{0});
    const UiMetrics metrics = default_ui_metrics();
    auto shown = [&] { return ui::text_content(panel_content(PanelId::Layers, app, palette, metrics)); };
    auto fresh = [&] { return ui::text_content(panels::layers::view({}, panels::layers::input(app))); };
    const std::string first = shown();
    EXPECT_EQ(first, fresh());
    app.update(msg::AddLayer{});
    const std::string added = shown();
    EXPECT_NE(added, first);
    EXPECT_EQ(added, fresh());
    // The new layer is active and on top: moving it down reorders the rows.
    app.update(msg::MoveLayerDown{panels::layers::input(app).active_layer_id});
    EXPECT_EQ(shown(), fresh());
    EXPECT_NE(shown(), added);
}

}  // namespace
}  // namespace mesk::ordra_gui::dock
