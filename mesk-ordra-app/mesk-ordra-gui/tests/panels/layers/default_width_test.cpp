// The Layers panel at its width in the default window shows ordinary layer
// names whole: they were cut to "Laye…".
#include "../../theme/drawn_texts.hpp"
#include "test_support.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/all.hpp"
#include "panels/layers/toolbar.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

TEST(LayersPanelWidth, TheDefaultWindowShowsLayerNamesWhole) {
    for (const ui::Size window : {ui::Size{1280, 800}, ui::Size{1024, 700}}) {
        App app = test::boot();
        app.update(msg::WindowResized{window.width, window.height});
        app.active_tab().engine.add_layer("Layer 12");
        app.invalidate_panels();
        app.refresh_marked();
        const ThemePalette p = current_theme_palette(app.theme);
        test::TextRecorder recorder(p.window_bg);
        ui::UserInterface ui(window);
        ui.rebuild(app.view(), recorder);
        ui.draw(recorder, ui::DrawStyle{p.text}, ui::Cursor::unavailable());
        const auto drawn = [&](std::string_view name) {
            return std::ranges::any_of(recorder.texts, [&](const test::DrawnText& t) { return t.content == name; });
        };
        for (const char* name : {"Background", "Layer 12"})
            EXPECT_TRUE(drawn(name)) << name << " at " << window.width << " x " << window.height;
    }
}

// The nine buttons of a layer among siblings (New, Group, Adjustment, Move Up,
// Move Down, Flatten, Layer Style, Add Mask, Delete) fit in one row at the
// Layers panel's width in the default and a small window: they took two.
TEST(LayersPanelWidth, TheToolbarKeepsItsButtonsInOneRow) {
    for (const ui::Size window : {ui::Size{1280, 800}, ui::Size{1024, 640}}) {
        App app = test::boot();
        app.dock = DockState::default_layout();
        app.update(msg::WindowResized{window.width, window.height});
        const auto pane = app.dock.pane_of(PanelId::Layers);
        ASSERT_TRUE(pane);
        const float width = app.dock.pane_rects(app.dock_area().size()).at(*pane).width;
        // The panel's padding of 4 on each side.
        EXPECT_GE(panels::layers::toolbar_columns(width - 8.0f), 9u) << window.width << " x " << window.height;
    }
}
