#pragma once
// What runs a finished reply's tool calls and action script on the working
// copy of its document: the assistant's own run, unless a test puts in one
// that fails, to see the chat end its wait all the same.

#include <mesk/assistant/chat_session.hpp>

#include <string_view>

namespace mesk::ordra_gui::panels::ai_assistant {

using ReplyRunner = assistant::ai_chat::ReplyRun (*)(std::string_view reply, engine_api::Engine& engine,
                                                     const assistant::ai_chat::ReplyLimits& limits);

// The runner the next reply's work takes (set on the window's thread);
// nullptr puts the assistant's own back.
void use_reply_runner(ReplyRunner runner);

}  // namespace mesk::ordra_gui::panels::ai_assistant
