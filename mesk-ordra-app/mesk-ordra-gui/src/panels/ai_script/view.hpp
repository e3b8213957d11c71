#pragma once
// The AI Script Generator panel: provider, address and model, the
// description with Generate and Clear, the generated script, one message
// line, and Run Script, To Editor and Copy Output.
//
// The view is a pure function of the panel's State and a narrow Input that
// panel_input builds from App; tests call it with a small Input.

#include "panels/ai_script/state.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/font.hpp>
#include <mesk/ui/fwd.hpp>

#include <optional>
#include <string>

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::panels::ai_script {

struct Input {
    const std::string& prompt;
    const std::string& output;
    const std::string& base_url;
    const std::string& model;
    bool generating = false;
    const std::optional<std::string>& error;
    const std::optional<std::string>& status;
    const ThemePalette& palette;
    ui::Font font;
    float label_size = 13;  // labels, buttons and the message line
};

ui::Element view(const State& state, const Input& input);

// The input as App holds it; `palette` must outlive the input.
Input panel_input(const App& app, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels::ai_script
