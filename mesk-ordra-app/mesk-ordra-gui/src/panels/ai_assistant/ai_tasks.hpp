#pragma once
// The assistant's requests as window tasks: the chat streams its reply as
// messages and can be stopped; the script request yields one message. And
// the clipboard write of "Copy all" and "Copy Output".

#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mesk/assistant/chat_stream.hpp"
#include "mesk/assistant/script_generator.hpp"
#include "mesk/ui/task.hpp"

namespace mesk::ordra_gui {

// How the chat's events become the application's messages.
struct ChatMessageMap {
    std::function<ui::Msg(std::string)> reply_piece;
    std::function<ui::Msg(std::string)> reasoning_piece;
    std::function<ui::Msg(assistant::ChatDone)> finished;
};

// The chat request as a stoppable stream of messages: pieces in arrival
// order, then exactly one finished message. Stopping the handle ends the
// request at once and sends nothing more; dropping the handle stops nothing.
std::pair<ui::Task, ui::AbortHandle> ai_chat_stream_task(assistant::AiProvider provider, std::string base,
                                                         std::string model,
                                                         std::vector<assistant::RequestMessage> messages,
                                                         ChatMessageMap map, assistant::ChatLimits limits = {});

// Asks the image-generation server at `base` for its system statistics: one
// message with nothing when it answered 200, else why it could not be reached.
ui::Task image_server_status_task(std::string base,
                                  std::function<ui::Msg(std::expected<void, std::string>)> to_message);

// The script request: one message with the validated script or the error text.
ui::Task ai_script_request_task(std::string provider, assistant::ai_script::ScriptGenTarget target,
                                std::string description,
                                std::function<ui::Msg(assistant::ai_script::ScriptResult)> to_message);

// Puts the text on the clipboard: the system one in a window, the runtime's
// memory clipboard when headless.
ui::Task clipboard_write_task(std::string text);

}  // namespace mesk::ordra_gui
