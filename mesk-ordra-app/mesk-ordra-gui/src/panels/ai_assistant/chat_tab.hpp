#pragma once
// The chat tab of the AI Assistant panel: provider, address and model, the
// two switches, the conversation with the live reply, and the input row.
// Pure functions of the chat state, the palette and the interface metrics
// (font; label, body, small and heading sizes from the font settings).

#include "settings/ui_metrics.hpp"
#include "theme/theme_palette.hpp"

#include <mesk/assistant/conversation.hpp>
#include <mesk/ui/fwd.hpp>
#include <mesk/ui/message.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::panels::ai_chat_panel {

// The chat tab's rows, top to bottom. The panel stacks them in its own
// column: nested in a column of their own, the message list's least height
// would not reach the pane's scrolling and the rows below would cover it.
std::vector<ui::Element> chat_rows(const assistant::AiChatState& chat, const ThemePalette& palette,
                                   const UiMetrics& metrics);

// One of "Ollama", "Claude" and "OpenAI"; any other label is a programming
// error.
ui::Element provider_button(std::string_view label, bool selected, const ThemePalette& palette,
                            const UiMetrics& metrics);

// A button of the input row; disabled without a message.
ui::Element action_button(std::string_view label, std::optional<ui::Msg> message, const ThemePalette& palette,
                          const UiMetrics& metrics);

}  // namespace mesk::ordra_gui::panels::ai_chat_panel
