#pragma once
// Messages of one handler group: long work off the window's thread, its
// progress, Cancel and its result (handled in tasks/update.cpp).

#include "messages/common.hpp"

#include <memory>

namespace mesk::ordra_gui {

class TaskDone;

namespace msg {

// Repaints the progress of the running tasks.
struct TaskTick { MESK_MESSAGE(490, TaskTick); };
// Cancels a running task; id 0 is the one the status bar shows.
struct CancelTask {
    MESK_MESSAGE(491, CancelTask);
    std::uint64_t id = 0;
};
// A task's work has ended: its result, applied unless it was cancelled.
struct TaskFinished {
    MESK_MESSAGE(492, TaskFinished);
    std::uint64_t id = 0;
    std::shared_ptr<TaskDone> done;
};

}  // namespace msg

namespace group {
using Tasks = std::variant<msg::TaskTick, msg::CancelTask, msg::TaskFinished>;
}  // namespace group

namespace handlers {
ui::Task handle(App& app, group::Tasks& m);
}  // namespace handlers

}  // namespace mesk::ordra_gui
