// The History panel's input as the dock gathers it from the application.
#include "panels/history/input.hpp"
#include "dispatch_fixture.hpp"
#include "panels/history/view.hpp"
#include "settings/ui_metrics.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;
namespace history = mesk::ordra_gui::panels::history;

// The steps are written at the interface text size set in Preferences, in
// the interface font: they stayed at 14 whatever the setting.
TEST(HistoryInput, StepsFollowTheInterfaceTextSizeAndFont) {
    App app = test::app_with_canvas(64, 32);
    for (const float font : {14.0f, 24.0f}) {
        app.settings.ui_font_size = font;
        const history::Input in = history::input(app);
        EXPECT_EQ(in.text_size, font);
        EXPECT_EQ(in.font, app.settings.ui_metrics().font);
    }
}
