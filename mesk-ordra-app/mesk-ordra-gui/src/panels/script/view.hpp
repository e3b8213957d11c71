#pragma once
// The Script panel: the editor with its line-number gutter, Run Script and
// Clear, the first error with its line and hint, and the command reference.
//
// The view is a pure function of the panel's State and a narrow Input that
// panel_input builds from App; tests call it with a small Input.

#include "panels/script/state.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/font.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace mesk::ui {
class Element;
class TextEditorContent;
}  // namespace mesk::ui

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::panels::script {

struct Input {
    const ui::TextEditorContent& editor;
    const std::optional<std::string>& error;  // as the parser wrote it
    std::optional<std::uint64_t> error_line;
    bool running = false;
    const ThemePalette& palette;
    ui::Font font;  // the interface font
};

// The reference under the editor: (section header, entry) rows; the header
// is empty except in the first row of a section.
extern const std::array<std::pair<std::string_view, std::string_view>, 22> COMMAND_REFERENCE;

ui::Element view(const State& state, const Input& input);

// The input as App holds it; `palette` must outlive the input.
Input panel_input(const App& app, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels::script
