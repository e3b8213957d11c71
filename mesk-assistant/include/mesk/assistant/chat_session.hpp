#pragma once
// The chat's state changes, one function per message of the chat tab; the
// window's update function calls them and owns the stream handle.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/assistant/actions.hpp"
#include "mesk/assistant/chat_protocol.hpp"
#include "mesk/assistant/conversation.hpp"

namespace mesk::engine_api {
class Engine;
}

namespace mesk::assistant::ai_chat {

// What a send starts: one chat request.
struct ChatRequest {
    AiProvider provider = AiProvider::Ollama;
    std::string base;
    std::string model;
    std::vector<RequestMessage> messages;
};

// Nothing when the trimmed input is empty or a reply is streaming (the input
// then stays). `context` is the canvas context text, used when the switch is on.
std::optional<ChatRequest> on_send(AiChatState& state, std::string_view context);
void on_content_piece(AiChatState& state, std::string_view text);
void on_reasoning_piece(AiChatState& state, std::string_view text);
// What a finished reply did to the document.
struct FinishedWork {
    bool tool_calls = false;     // at least one tool call ran
    bool action_script = false;  // an action script ran
    // The document changed: it needs recompositing, fresh panels and a save.
    bool changed_document() const { return tool_calls || action_script; }
};

// Whether the reply holds tool calls or an action script to run.
bool reply_has_work(std::string_view reply);

// What running a reply's tool calls and action script did: the lines for the
// conversation, or why the work stopped before its end. A stopped run's
// changes are not to be kept: the caller runs it on a copy of the document
// and drops the copy.
struct ReplyRun {
    std::vector<std::string> lines;
    FinishedWork work;
    std::optional<std::string> stopped;
};
// Runs on any thread, on an engine it alone uses; running out of memory
// stops it as a limit does.
ReplyRun run_reply(std::string_view reply, engine_api::Engine& engine, const ReplyLimits& limits = {});

// Stores a finished reply after the lines of what running it did: the tool
// lines and the script's notice, or the one line saying why nothing of it
// was kept. Then the reasoning received with it.
void store_reply(AiChatState& state, std::string reply, const ReplyRun& run);
// The one line of a run that stopped.
std::string stopped_line(std::string_view why);

// Runs the reply's tool calls and action script on `engine` and stores the
// reply; says which of the two ran. Without an engine (the document the
// request was sent for is gone) nothing runs, and a reply that holds tool
// calls or an action script gets a tool line saying so.
FinishedWork on_finished(AiChatState& state, const ChatDone& result, engine_api::Engine* engine,
                         const ReplyLimits& limits = {});
// Keeps the partial reply; the caller stops its stream.
void on_cancel(AiChatState& state);
// Empties the conversation; the caller stops its stream, so no reply of the
// cleared conversation arrives later.
void on_clear(AiChatState& state);
void on_set_provider(AiChatState& state, std::string_view label);

}  // namespace mesk::assistant::ai_chat
