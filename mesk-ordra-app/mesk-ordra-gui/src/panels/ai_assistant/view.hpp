#pragma once
// The AI Assistant panel: a card with the tab bar ("ComfyUI", "AI Chat"), a
// rule, and the selected tab: the chat or the image-generation server tab.
//
// The view is a pure function of the panel's State and a narrow Input that
// panel_input builds from App; tests call it with a small Input.

#include "panels/ai_assistant/state.hpp"
#include "settings/ui_metrics.hpp"
#include "state/assistant.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/ui/fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::panels::ai_assistant {

struct Input {
    const assistant::AiChatState& chat;
    std::uint64_t tab = 1;  // an AiAssistantTab; anything but 0 is the chat
    std::string_view comfyui_url;
    ComfyUiStatus comfyui_status = ComfyUiStatus::Unknown;
    const ThemePalette& palette;
    UiMetrics metrics;  // the interface font and text sizes
};

ui::Element view(const State& state, const Input& input);

// One tab of the tab bar, selecting tab `index`.
ui::Element tab_button(std::string_view label, bool selected, std::uint64_t index, const ThemePalette& palette,
                       const UiMetrics& metrics);

// The image-generation server tab.
ui::Element comfyui_view(const Input& input);

// The input as App holds it; `palette` must outlive the input.
Input panel_input(const App& app, const ThemePalette& palette);

}  // namespace mesk::ordra_gui::panels::ai_assistant
