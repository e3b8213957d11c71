#pragma once
// Long work running off the window's thread: opens, saves, exports,
// imports, scripts and filters on large layers. Each is shown in the status
// bar (once it passes half a second) with its progress and a Cancel.

#include "messages/types.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mesk::progress {
class Control;
}

namespace mesk::ordra_gui {

enum class TaskKind : std::uint8_t { Open, Save, Export, Import, Script, Filter };

struct RunningTask {
    std::uint64_t id = 0;
    TaskKind kind = TaskKind::Open;
    // What the status bar says: "Opening photo.webp", "Running the script".
    std::string label;
    // The document it works on (its DocumentTab::serial); none for an open.
    std::optional<std::uint64_t> document_serial;
    // The document takes no edits until the task has ended: its result
    // replaces what the document held, or the work reads the document itself.
    bool holds_document = false;
    std::shared_ptr<progress::Control> control;
    Instant started;
    // Cancel was pressed; the task ends when its work has stopped.
    bool cancelled = false;
};

namespace state {

struct Tasks {
    std::vector<RunningTask> running_tasks;
    std::uint64_t last_task_id = 0;
    // Documents (by serial) whose close waits for their task to stop.
    std::vector<std::uint64_t> close_after_task;
    // The window closes once every task has ended.
    bool close_window_after_tasks = false;
};

}  // namespace state
}  // namespace mesk::ordra_gui
