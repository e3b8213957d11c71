/*
 * Defines the messages of the assistant panel: the user's input and settings, the pieces of a
 * streamed reply, and the outcome of a request. Some come from widgets and others report on work
 * in progress, but all reach the same handle() through the Chat variant. Replies arrive as text
 * and thinking pieces in separate types, and the end of a request has a message of its own.
 */
#pragma once
// Messages of one handler group: assistant chat (handled in panels/ai_assistant/update.cpp).

#include "messages/common.hpp"
#include <expected>

namespace mesk::ordra_gui {

namespace msg {

struct ChatInputChanged {
    MESK_MESSAGE(336, ChatInputChanged);
    std::string text;
};
struct SendChat { MESK_MESSAGE(337, SendChat); };
struct NewChat { MESK_MESSAGE(338, NewChat); };
struct SelectChatProvider {
    MESK_MESSAGE(339, SelectChatProvider);
    std::string text;
};
struct ChatUrlChanged {
    MESK_MESSAGE(340, ChatUrlChanged);
    std::string text;
};
struct ChatModelChanged {
    MESK_MESSAGE(341, ChatModelChanged);
    std::string text;
};
// Carries a value, unlike a plain flip such as ToggleColorHistory, which has no field.
struct ToggleChatReasoning {
    MESK_MESSAGE(342, ToggleChatReasoning);
    bool value = false;
};
struct ToggleChatCanvasContext {
    MESK_MESSAGE(343, ToggleChatCanvasContext);
    bool value = false;
};
struct SelectAiTab {
    MESK_MESSAGE(344, SelectAiTab);
    std::size_t tab = 0;
};
struct CheckImageServerStatus { MESK_MESSAGE(345, CheckImageServerStatus); };
struct ImageServerUrlChanged {
    MESK_MESSAGE(346, ImageServerUrlChanged);
    std::string text;
};
struct ChatStreamText {
    MESK_MESSAGE(347, ChatStreamText);
    std::string text;
};
struct ChatStreamThinking {
    MESK_MESSAGE(348, ChatStreamThinking);
    std::string text;
};
struct ChatFinished {
    MESK_MESSAGE(349, ChatFinished);
    // Both sides are strings, so an error has to be wrapped in std::unexpected; a plain string
    // becomes a success.
    std::expected<std::string, std::string> result;
};
struct StopChat { MESK_MESSAGE(350, StopChat); };
struct CopyChatTranscript { MESK_MESSAGE(351, CopyChatTranscript); };
// The answer of the image-generation server at `url` to Check Status.
struct ImageServerStatusChecked {
    // The number lies outside the run 336 to 351 of the rest of the group: numbers need not follow
    // the order in the variant.
    MESK_MESSAGE(489, ImageServerStatusChecked);
    // Comes back with the answer, so the handler can tell which address was checked even if the
    // setting has changed since.
    std::string url;
    // Success has no value. A default-constructed result counts as success, so a failure must be
    // set explicitly.
    std::expected<void, std::string> result;
};

}  // namespace msg

namespace group {
using Chat = std::variant<msg::ChatInputChanged, msg::SendChat, msg::NewChat, msg::SelectChatProvider, msg::ChatUrlChanged, msg::ChatModelChanged, msg::ToggleChatReasoning, msg::ToggleChatCanvasContext, msg::SelectAiTab, msg::CheckImageServerStatus, msg::ImageServerUrlChanged, msg::ChatStreamText, msg::ChatStreamThinking, msg::ChatFinished, msg::StopChat, msg::CopyChatTranscript, msg::ImageServerStatusChecked>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Chat& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
