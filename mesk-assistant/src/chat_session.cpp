#include "mesk/assistant/chat_session.hpp"

#include "mesk/assistant/actions.hpp"
#include "mesk/engine_api/batch.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/support/text.hpp"

namespace mesk::assistant::ai_chat {

std::optional<ChatRequest> on_send(AiChatState& state, std::string_view context) {
    const std::string text(mesk::text::trim(state.input));
    if (text.empty() || state.is_streaming) return std::nullopt;
    state.messages.push_back({"user", text, false});
    state.input.clear();
    state.is_streaming = true;
    state.streaming_content.clear();
    state.streaming_reasoning.clear();
    std::string to_send = text;
    if (state.canvas_context) to_send += context;
    return ChatRequest{state.provider, state.server_url, state.model,
                       build_request_messages(state.messages, to_send, SYSTEM_PROMPT)};
}

void on_content_piece(AiChatState& state, std::string_view text) { state.streaming_content += text; }
void on_reasoning_piece(AiChatState& state, std::string_view text) { state.streaming_reasoning += text; }

FinishedWork on_finished(AiChatState& state, const ChatDone& result, engine_api::Engine* engine) {
    state.is_streaming = false;
    if (!result.ok) {
        state.messages.push_back({"assistant", "\xE2\x9D\x8C Connection Error: " + result.text, false});
        return {};
    }
    FinishedWork work;
    if (engine) {
        auto lines = run_tool_calls(result.text, *engine);
        // Every line but the refusal of an oversized reply stands for a call that ran.
        work.tool_calls = !lines.empty() && lines.front() != kToolPayloadRejected;
        for (auto& line : lines) state.messages.push_back({"tool", std::move(line), false});
        if (auto script = extract_dsl_block(result.text)) {
            for (const auto& command : parse_action_script(*script, *engine)) execute_action(*engine, command);
            state.messages.push_back({"tool", std::string(kActionScriptNotice), false});
            work.action_script = true;
        }
    } else if (result.text.find("```json") != std::string::npos || extract_dsl_block(result.text)) {
        state.messages.push_back({"tool", std::string(kDocumentClosedNotice), false});
    }
    state.messages.push_back({"assistant", result.text, false});
    if (!state.streaming_reasoning.empty()) {
        state.messages.push_back({"assistant", std::move(state.streaming_reasoning), true});
        state.streaming_reasoning.clear();
    }
    state.streaming_content.clear();
    return work;
}

void on_cancel(AiChatState& state) {
    if (!state.streaming_content.empty()) {
        state.messages.push_back({"assistant", std::move(state.streaming_content), false});
        state.streaming_content.clear();
    }
    state.is_streaming = false;
}

void on_clear(AiChatState& state) {
    state.messages.clear();
    state.streaming_content.clear();
    state.streaming_reasoning.clear();
    state.is_streaming = false;
}

void on_set_provider(AiChatState& state, std::string_view label) {
    if (auto p = provider_from_label(label)) {
        state.provider = *p;
        state.server_url = std::string(provider_default_base(*p));
    }
}

}  // namespace mesk::assistant::ai_chat
