/*
 * Moves a chat through its turns by changing one shared state: sending takes the typed input,
 * pieces of the answer gather in the streaming buffers, and finishing or cancelling closes the
 * turn. `is_streaming` marks an open turn and blocks a second send until it is reset. If a
 * finished answer holds tool calls or a drawing script, these run against the engine before the
 * answer is stored, and their results are listed ahead of it.
 */
#include "mesk/assistant/chat_session.hpp"

#include "mesk/assistant/actions.hpp"
#include "mesk/engine_api/batch.hpp"
#include "mesk/engine_api/engine.hpp"
#include "mesk/support/progress.hpp"
#include "mesk/support/text.hpp"

#include <new>
#include <stdexcept>

namespace mesk::assistant::ai_chat {

std::optional<ChatRequest> on_send(AiChatState& state, std::string_view context) {
    const std::string text(mesk::text::trim(state.input));
    if (text.empty() || state.is_streaming) return std::nullopt;
    // The stored message keeps just the typed text; the canvas context is added only to the copy
    // meant for the request.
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

bool reply_has_work(std::string_view reply) {
    return reply.find("```json") != std::string_view::npos || extract_dsl_block(reply).has_value();
}

// Tool calls run before the drawing script and share one guard with it, so a stop during the calls
// also keeps the script from starting. A stopped run reports neither lines nor work, whatever had
// been gathered until then.
ReplyRun run_reply(std::string_view reply, engine_api::Engine& engine, const ReplyLimits& limits) {
    ReplyRun run;
    try {
        ReplyGuard guard(limits);
        run.lines = run_tool_calls(reply, engine, &guard);
        // Every line but the refusal of an oversized reply stands for a call that ran.
        run.work.tool_calls = !run.lines.empty() && run.lines.front() != kToolPayloadRejected;
        if (auto script = extract_dsl_block(reply); script && !guard.stopped()) {
            run_action_script(engine, *script, &guard);
            run.work.action_script = true;
        }
        run.stopped = guard.stopped();
    } catch (const std::bad_alloc&) {
        run.stopped = "there was not enough memory for its next step";
    } catch (const std::length_error&) {
        run.stopped = "there was not enough memory for its next step";
    }
    if (run.stopped) {
        run.lines.clear();
        run.work = {};
    }
    return run;
}

std::string stopped_line(std::string_view why) {
    const std::string reason = why == progress::kStoppedText ? std::string("they were stopped") : std::string(why);
    return "\xE2\x9D\x8C The reply's tool calls and drawing script were not applied (" + reason +
           "); the document is as it was.";
}

// Adds the tool results first, then the answer, then its reasoning as a separate message with the
// flag set. The streamed content is discarded because the complete reply takes its place.
void store_reply(AiChatState& state, std::string reply, const ReplyRun& run) {
    state.is_streaming = false;
    if (run.stopped) {
        state.messages.push_back({"tool", stopped_line(*run.stopped), false});
    } else {
        for (const auto& line : run.lines) state.messages.push_back({"tool", line, false});
        if (run.work.action_script) state.messages.push_back({"tool", std::string(kActionScriptNotice), false});
    }
    state.messages.push_back({"assistant", std::move(reply), false});
    if (!state.streaming_reasoning.empty()) {
        state.messages.push_back({"assistant", std::move(state.streaming_reasoning), true});
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        state.streaming_reasoning.clear();
    }
    state.streaming_content.clear();
}

FinishedWork on_finished(AiChatState& state, const ChatDone& result, engine_api::Engine* engine,
                         const ReplyLimits& limits) {
    state.is_streaming = false;
    if (!result.ok) {
        state.messages.push_back({"assistant", "\xE2\x9D\x8C Connection Error: " + result.text, false});
        return {};
    }
    ReplyRun run;
    // Without an engine nothing is run, and the notice is added only when the reply had something
    // to run.
    if (engine) run = run_reply(result.text, *engine, limits);
    else if (reply_has_work(result.text)) run.lines.emplace_back(kDocumentClosedNotice);
    store_reply(state, result.text, run);
    return run.work;
}

// Keeps the partial answer as a message, but runs no tool calls or script found in it.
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

// An unknown label changes nothing. A known one also resets the server address to that provider's
// default, even if the provider was already selected; the model stays as it was.
void on_set_provider(AiChatState& state, std::string_view label) {
    if (auto p = provider_from_label(label)) {
        state.provider = *p;
        state.server_url = std::string(provider_default_base(*p));
    }
}

}  // namespace mesk::assistant::ai_chat
