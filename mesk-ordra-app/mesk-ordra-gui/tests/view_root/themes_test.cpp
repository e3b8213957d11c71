// The whole window in every theme: each text it draws reads on the surface
// under it, so no surface is left in the toolkit's own fixed colours (a
// search field or a button drawn the same in every theme failed here).
#include "../theme/drawn_texts.hpp"
#include "test_support.hpp"

#include "app/app.hpp"
#include "document/document_tab.hpp"
#include "messages/all.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>
#include <cctype>

using namespace mesk::ordra_gui;
namespace ui = mesk::ui;

namespace {

// A run with no letter or digit is a symbol (an arrow, a marker): a graphic,
// which needs 3:1 where words need 4.5:1.
bool is_symbol(const std::string& text) {
    return std::ranges::none_of(text, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

TEST(WindowThemes, EveryTextReadsOnItsSurfaceInEveryTheme) {
    for (std::uint8_t preset = 0; preset < kThemePresetCount; ++preset) {
        App app = test::boot();
        set_theme(app.theme, static_cast<ThemePreset>(preset));
        app.update(msg::WindowResized{1280, 800});
        app.active_tab().engine.add_layer("Layer 2");
        app.invalidate_panels();
        app.refresh_marked();
        const ThemePalette p = current_theme_palette(app.theme);
        test::TextRecorder recorder(p.window_bg);
        ui::UserInterface ui({1280, 800});
        ui.rebuild(app.view(), recorder);
        ui.draw(recorder, ui::DrawStyle{p.text}, ui::Cursor::unavailable());
        ASSERT_GT(recorder.texts.size(), 20u) << int(preset);
        std::string low;
        for (const auto& t : recorder.texts) {
            const float ratio = contrast_ratio(t.color, t.under);
            if (ratio < (is_symbol(t.content) ? 3.0f : kReadableContrast))
                low += fmt::format("  '{}' {:.2f}:1 at ({}, {})\n", t.content, ratio, t.bounds.x, t.bounds.y);
        }
        EXPECT_TRUE(low.empty()) << "theme " << int(preset) << ":\n" << low;
    }
}

// The image viewer (its folder tree with the current folder marked in the
// accent) and the welcome screen, in every theme.
TEST(WindowThemes, TheViewerAndTheWelcomeScreenReadInEveryTheme) {
    for (const bool viewer : {true, false}) {
        for (std::uint8_t preset = 0; preset < kThemePresetCount; ++preset) {
            App app = test::boot();
            set_theme(app.theme, static_cast<ThemePreset>(preset));
            app.update(msg::WindowResized{1280, 800});
            if (viewer) app.update(msg::OpenViewer{});
            else app.show_welcome = true;
            app.invalidate_panels();
            app.refresh_marked();
            const ThemePalette p = current_theme_palette(app.theme);
            test::TextRecorder recorder(p.window_bg);
            ui::UserInterface ui({1280, 800});
            ui.rebuild(app.view(), recorder);
            ui.draw(recorder, ui::DrawStyle{p.text}, ui::Cursor::unavailable());
            ASSERT_FALSE(recorder.texts.empty()) << int(preset);
            std::string low;
            for (const auto& t : recorder.texts) {
                const float ratio = contrast_ratio(t.color, t.under);
                if (ratio < (is_symbol(t.content) ? 3.0f : kReadableContrast))
                    low += fmt::format("  '{}' {:.2f}:1 at ({}, {})\n", t.content, ratio, t.bounds.x, t.bounds.y);
            }
            EXPECT_TRUE(low.empty()) << (viewer ? "viewer" : "welcome") << ", theme " << int(preset) << ":\n" << low;
        }
    }
}
