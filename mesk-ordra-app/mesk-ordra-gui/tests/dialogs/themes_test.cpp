// Every dialog in every theme: each text it draws reads on the surface under
// it (4.5:1 for words, 3:1 for symbols). Buttons left in the toolkit's own
// blue with white labels, white labels on a light accent, the Layer Style
// effects named in their fixed colours, the Brush Editor's values in a fixed
// grey and the toolkit's hint text failed here.
#include "../theme/drawn_texts.hpp"
#include "test_support.hpp"

#include "app/app.hpp"
#include "dialogs/hosting.hpp"
#include "document/document_tab.hpp"
#include "messages/all.hpp"
#include "theme/shared_theme.hpp"

#include <mesk/ui/user_interface.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <algorithm>
#include <cctype>

namespace mesk::ordra_gui::dialogs {
namespace {

// A run with no letter or digit is a symbol (an arrow, a marker).
bool is_symbol(const std::string& text) {
    return std::ranges::none_of(text, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Every dialog kind, with what the ones that show a question or a failure
// need to show it; Preferences once per page.
std::vector<std::pair<DialogKind, std::size_t>> every_dialog() {
    std::vector<std::pair<DialogKind, std::size_t>> out;
    for (auto k = static_cast<std::uint32_t>(DialogKind::NewImage);
         k <= static_cast<std::uint32_t>(DialogKind::SaveCheck); ++k) {
        DialogKind kind;
        kind.kind = static_cast<DialogKind::Kind>(k);
        if (kind == DialogKind::SelectionModify) kind = DialogKind::selection_modify("Feather");
        if (kind == DialogKind::ExpandCanvas) kind = DialogKind::expand_canvas({1600, 1200, 800, 600});
        const std::size_t pages = kind == DialogKind::Preferences ? 6 : 1;
        for (std::size_t page = 0; page < pages; ++page) out.emplace_back(kind, page);
    }
    return out;
}

TEST(DialogThemes, EveryTextReadsOnItsSurfaceInEveryTheme) {
    for (std::uint8_t preset = 0; preset < kThemePresetCount; ++preset) {
        for (const auto& [kind, page] : every_dialog()) {
            App app = test::boot();
            set_theme(app.theme, static_cast<ThemePreset>(preset));
            app.update(msg::WindowResized{1280, 800});
            app.save_failure = SaveFailure{"Save", "/a/folder/picture.png", "disk full", "/home/user/picture_copy.png"};
            app.active_tab().open_losses = {"layer 'A' opened empty"};
            app.save_check = PendingSaveCheck{SaveQuestion::OpenedIncompletely, app.active_tab().serial};
            app.update(msg::OpenDialog{kind});
            app.open_dialog = kind;
            app.image_menu_dialogs.error = "The operation failed";
            if (kind == DialogKind::Preferences) app.update(msg::SelectPreferencesTab{page});
            const auto layer = dialog_layer(app);
            if (!layer) continue;  // drawn elsewhere (the SVG editor's window)
            const ThemePalette p = current_theme_palette(app.theme);
            test::TextRecorder recorder(p.window_bg);
            ui::UserInterface ui({1280, 800});
            ui.rebuild(*layer, recorder);
            ui.draw(recorder, ui::DrawStyle{p.text}, ui::Cursor::unavailable());
            const std::string where = fmt::format("theme {}, dialog {}, page {}", int(preset), kind.tag(), page);
            EXPECT_FALSE(recorder.texts.empty()) << where;
            std::string low;
            for (const auto& t : recorder.texts) {
                const float ratio = contrast_ratio(t.color, t.under);
                if (ratio < (is_symbol(t.content) ? 3.0f : kReadableContrast))
                    low += fmt::format("  '{}' {:.2f}:1 at ({}, {})\n", t.content, ratio, t.bounds.x, t.bounds.y);
            }
            EXPECT_TRUE(low.empty()) << where << ":\n" << low;
        }
    }
}

}  // namespace
}  // namespace mesk::ordra_gui::dialogs
