#pragma once
// The AI Assistant panel: the chat with its running request, the selected
// tab and the image-generation server tab. Nothing of it is saved, and
// nothing connects at start.

#include <mesk/assistant/conversation.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace mesk::ordra_gui {

enum class AiAssistantTab : std::uint64_t { ComfyUi = 0, Chat = 1 };
enum class ComfyUiStatus : std::uint8_t { Unknown = 0, Running = 1, Error = 2 };

inline constexpr const char* kComfyUiDefaultUrl = "http://127.0.0.1:8188";

namespace state {

struct Assistant {
    assistant::AiChatState ai_chat = assistant::ai_assistant_defaults();
    // Stops the running chat request when set; none while nothing runs.
    std::shared_ptr<std::atomic<bool>> ai_chat_abort;
    // The document (DocumentTab::serial) the running request was sent
    // for: its reply runs there, wherever the user went meanwhile.
    std::optional<std::uint64_t> ai_chat_document;
    // An AiAssistantTab; any value but 0 shows the chat.
    std::uint64_t ai_assistant_tab = static_cast<std::uint64_t>(AiAssistantTab::Chat);
    std::string comfyui_url{kComfyUiDefaultUrl};
    ComfyUiStatus comfyui_status = ComfyUiStatus::Unknown;
};

}  // namespace state
}  // namespace mesk::ordra_gui
