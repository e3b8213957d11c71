#pragma once
// The History panel: the active document's undo steps, oldest at the top;
// the current step highlighted, the redoable ones dimmed. Pressing a step
// moves the document to the state after it.

#include "panels/history/state.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/font.hpp>
#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace mesk::ordra_gui::panels::history {

struct Input {
    // (index in the history, name), oldest first, and the index of the last
    // applied step (-1 when none is).
    std::span<const std::pair<std::size_t, std::string>> entries;
    std::int32_t cursor = -1;
    ThemePalette palette;
    // max(ui_font_size, 14), 14 when not finite.
    float text_size = 14;
    ui::Font font;
};

ui::Element view(const State& state, const Input& input);

// The rows' text size for a font-size setting.
float text_size_for(float ui_font_size);

}  // namespace mesk::ordra_gui::panels::history
