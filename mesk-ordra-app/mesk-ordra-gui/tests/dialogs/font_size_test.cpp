// Dialog texts follow the interface text size set in Preferences: the kit's
// titles and buttons, New Image, Image Size, Canvas Size, Curves and the
// Image-menu dialogs stayed at the sizes made for the default text.
#include "../theme/drawn_texts.hpp"
#include "test_support.hpp"

#include "app/app.hpp"
#include "dialogs/hosting.hpp"
#include "messages/all.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace mesk::ordra_gui::dialogs {
namespace {

std::vector<test::DrawnText> drawn(const App& app, const ui::Element& layer) {
    const ThemePalette p = current_theme_palette(app.theme);
    test::TextRecorder recorder(p.window_bg);
    ui::UserInterface ui({1920, 1400});
    ui.rebuild(layer, recorder);
    ui.draw(recorder, ui::DrawStyle{p.text}, ui::Cursor::unavailable());
    return recorder.texts;
}

TEST(DialogFontSize, TitlesButtonsAndTheTextsOfTheSizeAndImageDialogsFollowIt) {
    struct Dialog {
        DialogKind kind;
        const char* title;
        const char* button;
    };
    for (const float font : {14.0f, 18.0f}) {
        App app = test::boot();
        app.settings.ui_font_size = font;
        const float scale = font / 14.0f;
        for (const Dialog& d :
             {Dialog{DialogKind::NewImage, "New Image", "Cancel"},
              Dialog{DialogKind::ImageResize, "Image Size", "Apply"},
              Dialog{DialogKind::CanvasSize, "Canvas Size", "Apply"}, Dialog{DialogKind::Curves, "Curves", "Reset"},
              Dialog{DialogKind::Trim, "Trim", "Apply"}, Dialog{DialogKind::Wavelet, "Wavelet", "Apply"}}) {
            SCOPED_TRACE(std::string(d.title) + ", font " + std::to_string(int(font)));
            app.update(msg::OpenDialog{d.kind});
            app.open_dialog = d.kind;
            const auto layer = dialog_layer(app);
            ASSERT_TRUE(layer);
            const auto texts = drawn(app, *layer);
            const auto size_of = [&](std::string_view content) {
                const auto it = std::ranges::find(texts, content, &test::DrawnText::content);
                return it == texts.end() ? 0.0f : it->size;
            };
            EXPECT_FLOAT_EQ(size_of(d.title), 15.0f * scale);
            EXPECT_FLOAT_EQ(size_of(d.button), 12.0f * scale);
            // No text stays under the smallest default size scaled.
            for (const test::DrawnText& t : texts) EXPECT_GE(t.size, 12.0f * scale - 0.01f) << t.content;
            app.update(msg::CloseDialog{});
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::dialogs
