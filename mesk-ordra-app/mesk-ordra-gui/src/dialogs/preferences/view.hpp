#pragma once
// The Preferences dialog: a row of six page tabs over the page of the chosen
// tab, and Reset Defaults and Close below. Every control shows the stored
// setting and sends the message that changes and saves it; there is no OK
// or Cancel.

#include "theme/theme_palette.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstddef>
#include <string>

namespace mesk::ordra_gui {
struct AppSettings;
}

namespace mesk::ordra_gui::dialogs::preferences {

// The page numbers of the tabs, in tab order.
enum Page : std::size_t { General = 0, Typography, Canvas, AiVision, Shortcuts, Performance, kPageCount };

struct Input {
    const AppSettings& settings;
    ThemePalette palette;
    // The page shown; a number past the last page shows General with no tab
    // selected.
    std::size_t page = 0;
    float dx = 0;
    float dy = 0;
    // The system interface family start-up registered, if any: the preview
    // names it for "System Default".
    const std::string* system_family = nullptr;
    // Whether the window draws through OpenGL (else in software).
    bool opengl = false;
};

ui::Element view(const Input& input);

// The dialog's text sizes, from the two font-size settings: S is the title
// size raised to 14, P the panel size raised to 13 (14 and 13 when not
// finite), H the larger of them plus 1.
struct TextSizes {
    float s = 14.0f;
    float p = 13.0f;
    float h = 15.0f;
};
TextSizes text_sizes(float ui_font_size, float panel_font_size);

}  // namespace mesk::ordra_gui::dialogs::preferences
