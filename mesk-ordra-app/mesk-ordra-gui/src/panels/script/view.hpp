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
    // The panel text size over its default (13): the texts, the code and
    // the gutter are made for the default text and grow with it.
    float scale = 1.0f;
};

// The reference under the editor: (section header, entry) rows; the header
// is empty except in the first row of a section.
extern const std::array<std::pair<std::string_view, std::string_view>, 22> COMMAND_REFERENCE;

// The editor's height: 280 px where the pane has room, else what leaves the
// run row (at the text scale) in view, down to kMinEditorHeight less what
// the larger texts around it take.
inline constexpr float kEditorHeight = 280.0f;
inline constexpr float kMinEditorHeight = 104.0f;
float editor_height(float pane_height, float scale = 1.0f);

// The panel for the pane's size.
ui::Element view(const State& state, const Input& input);
// Its content for a pane `pane_height` tall.
ui::Element body(const Input& input, float pane_height);

// The input as App holds it; `palette` must outlive the input.
Input panel_input(const App& app, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels::script
