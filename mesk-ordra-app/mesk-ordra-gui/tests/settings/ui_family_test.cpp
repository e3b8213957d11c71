// The registered interface family: set once, then every family name other
// than the three generic ones gives it. Registration lasts for the process,
// so this test sits alone in its file (CTest runs each test in its own
// process).
#include "settings/app_settings.hpp"
#include "settings/ui_metrics.hpp"

#include <gtest/gtest.h>

using namespace mesk;
using namespace mesk::ordra_gui;

TEST(UiFamily, RegisteredOnceAndUsedForEveryNonGenericName) {
    register_ui_family("Segoe UI");
    register_ui_family("Other");
    ASSERT_NE(registered_ui_family(), nullptr);
    EXPECT_EQ(*registered_ui_family(), "Segoe UI");
    for (const char* family : {"System Default", "serif", "Arial"}) {
        AppSettings s;
        s.ui_font_family = family;
        EXPECT_EQ(s.ui_font().family, ui::Font::Family::Name) << family;
        EXPECT_EQ(s.ui_font().name, "Segoe UI") << family;
    }
    AppSettings mono;
    mono.ui_font_family = "Monospace";
    EXPECT_EQ(mono.ui_font().family, ui::Font::Family::Monospace);
}
