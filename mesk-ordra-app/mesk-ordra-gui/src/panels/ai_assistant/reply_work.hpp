#pragma once
// The long work that runs a finished reply's tool calls and action script,
// for the task road: a Cancel of that work (Escape, the status bar, the
// close of its document or of the window) ends the chat's wait for it, even
// when the work has not begun and so never hands its result back.

#include <cstdint>

namespace mesk::ordra_gui {
class App;
}

namespace mesk::ordra_gui::panels::ai_assistant {

// When task `id` is the work the chat waits for, stops it and stores the
// reply as not applied; else does nothing.
void reply_work_cancelling(App& app, std::uint64_t id);

}  // namespace mesk::ordra_gui::panels::ai_assistant
