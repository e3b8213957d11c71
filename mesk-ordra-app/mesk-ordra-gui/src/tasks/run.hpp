#pragma once
// Starting long work as a task: it runs on the worker pool with its progress
// watched (mesk/support/progress.hpp), the status bar shows it once it passes
// half a second, Cancel stops it, and its result comes back through
// msg::TaskFinished to be applied on the window's thread. The roads (open,
// save, export, import, scripts, filters) call this; they own what their
// work reads (copies, or a document that takes no edits meanwhile).

#include "state/tasks.hpp"
#include "tasks/task_done.hpp"
#include "widgets/task_progress.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mesk::ordra_gui {

class App;

namespace tasks {

// The status bar shows a task once it has run this long.
inline constexpr std::chrono::milliseconds kShowAfter{500};

struct TaskSpec {
    TaskKind kind = TaskKind::Open;
    std::string label;
    std::optional<std::uint64_t> document_serial;
    bool holds_document = false;
};

// The work: runs off the window's thread and returns what to apply on it
// (none when there is nothing to apply). It reports progress and checks for
// a stop through mesk::progress, whose handle is installed for it.
using Work = std::function<std::shared_ptr<TaskDone>()>;

// Registers the task and returns the runtime task that runs `work`.
ui::Task start(App& app, TaskSpec spec, Work work);

// The running task of a document, if any.
const RunningTask* task_of_document(const App& app, std::uint64_t serial);
// Whether the document takes no edits now (a task holds it).
bool document_held(const App& app, std::uint64_t serial);
// Whether the active document is held.
bool active_document_held(const App& app);
// The task the status bar shows: the active document's, else the newest
// that works on no document of its own; none while it is younger than
// kShowAfter.
const RunningTask* shown_task(const App& app, std::chrono::steady_clock::time_point now);
// What the status bar shows of the shown task now (its label points into App).
std::optional<TaskProgress> shown_progress(const App& app);
// The same for the held document's canvas, shown from the start.
std::optional<TaskProgress> document_progress(const App& app, std::uint64_t serial);
// Whether what the window shows of the running work (a task coming into
// view, its percentage, its bars, a status text running out) has moved on
// since `app` was as it is now; reads the work's progress, not `app`.
std::function<bool()> moved_on(const App& app);
// Cancels a task (it ends once its work has stopped); false when no task
// of that id runs.
bool cancel(App& app, std::uint64_t id);
// The word for a refused step while the document is held.
void show_busy(App& app, const RunningTask& task);

}  // namespace tasks
}  // namespace mesk::ordra_gui
