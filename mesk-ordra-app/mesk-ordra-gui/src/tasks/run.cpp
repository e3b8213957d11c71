/*
 * Long work is registered in the app's list of running tasks and wrapped into a runtime task; the
 * remaining functions query that list or cancel an entry. The list entry and the wrapped work
 * share one progress control: the queries read its fraction, and a cancel sets the stop request
 * that the worker side checks. Entries are only added here. They leave the list when TaskFinished
 * is handled, so a document stays held until that message arrives, even after a cancel.
 */
#include "tasks/run.hpp"

#include "app/app.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/tasks.hpp"

#include <mesk/support/log.hpp>
#include <mesk/support/progress.hpp>
#include <mesk/ui/task.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <new>
#include <thread>

namespace mesk::ordra_gui::tasks {

namespace {

// For the end-to-end tests, which need work that lasts until they have seen
// it run: while the file MESK_TASK_HOLD names exists, work waits before it
// begins (or until it is cancelled).
void hold_for_tests(const progress::Control& control) {
    const char* hold = std::getenv("MESK_TASK_HOLD");
    if (!hold || !*hold) return;
    // With the error code a failed lookup does not throw but counts as a missing file, which ends
    // the wait. This matters because the call sits outside the try block in start.
    std::error_code ec;
    while (!control.stop_requested() && std::filesystem::exists(hold, ec))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

// The list is changed here without a lock; only the returned lambda runs on the worker, and it
// captures the id, the control and the work, not the App.
ui::Task start(App& app, TaskSpec spec, Work work) {
    RunningTask task;
    task.id = ++app.last_task_id;
    task.kind = spec.kind;
    task.label = std::move(spec.label);
    task.document_serial = spec.document_serial;
    // A hold is matched by document serial, so without a serial there is nothing to hold and the
    // flag is dropped.
    task.holds_document = spec.holds_document && spec.document_serial.has_value();
    task.control = std::make_shared<progress::Control>();
    task.started = std::chrono::steady_clock::now();
    // The id and the control are copied out because the task is moved into the list before the
    // lambda is built.
    const std::uint64_t id = task.id;
    std::shared_ptr<progress::Control> control = task.control;
    log::info(kAppLogTarget, "task {} started: {}", id, task.label);
    app.running_tasks.push_back(std::move(task));
    return ui::Task::perform([id, control, work = std::move(work)]() -> msg::TaskFinished {
        msg::TaskFinished finished{id, nullptr};
        progress::Scope scope(*control);
        hold_for_tests(*control);
        // Cancelled before the work began: the message still goes back, with no result, so that
        // the entry is removed from the list.
        if (control->stop_requested()) return finished;
        try {
            finished.done = work();
        } catch (const std::bad_alloc&) {
            // The failure becomes a result of its own, because showing it needs the App and so has
            // to wait for the window's thread.
            finished.done = done([](App& a) {
                show_failure(a, "Not enough memory to finish the work; nothing was changed");
                return ui::Task::none();
            });
        } catch (const std::exception& e) {
            log::error(kAppLogTarget, "task {} failed: {}", id, e.what());
            // The text is copied, since the exception is gone by the time this runs.
            finished.done = done([text = std::string(e.what())](App& a) {
                show_failure(a, fmt::format("The work failed: {}", text));
                return ui::Task::none();
            });
        }
        control->advance_to(1.0);
        return finished;
    });
}

const RunningTask* task_of_document(const App& app, std::uint64_t serial) {
    for (const RunningTask& t : app.running_tasks)
        if (t.document_serial == serial) return &t;
    return nullptr;
}

bool document_held(const App& app, std::uint64_t serial) {
    // Looks past the document's first task, so an earlier one that holds nothing does not hide a
    // later one that does.
    return std::ranges::any_of(app.running_tasks,
                               [&](const RunningTask& t) { return t.holds_document && t.document_serial == serial; });
}

bool active_document_held(const App& app) {
    return app.active_document < app.documents.size() && document_held(app, app.active_tab().serial);
}

const RunningTask* shown_task(const App& app, std::chrono::steady_clock::time_point now) {
    const RunningTask* shown = nullptr;
    if (app.active_document < app.documents.size()) shown = task_of_document(app, app.active_tab().serial);
    // The loop keeps overwriting its find, so the last match, the newest task, wins. An import
    // counts here even when it carries a document serial.
    if (!shown)
        for (const RunningTask& t : app.running_tasks)
            if (!t.document_serial || t.kind == TaskKind::Import) shown = &t;
    // A task started 300 ms ago stays hidden. CancelTask passes a time 500 ms ahead, so even a
    // task started just now gets through.
    if (shown && now - shown->started < kShowAfter) return nullptr;
    return shown;
}

namespace {
TaskProgress progress_of(const RunningTask& task) {
    return TaskProgress{task.label, static_cast<float>(task.control->fraction()), task.cancelled};
}
}  // namespace

std::optional<TaskProgress> shown_progress(const App& app) {
    const RunningTask* task = shown_task(app, std::chrono::steady_clock::now());
    return task ? std::optional(progress_of(*task)) : std::nullopt;
}

std::optional<TaskProgress> document_progress(const App& app, std::uint64_t serial) {
    const RunningTask* task = task_of_document(app, serial);
    if (!task || !task->holds_document) return std::nullopt;
    return progress_of(*task);
}

// Takes a snapshot now and compares against it later. The shared controls stay alive in the
// returned function even after their tasks have left the list.
std::function<bool()> moved_on(const App& app) {
    struct Shown {
        std::shared_ptr<const progress::Control> control;
        Instant started;
        bool past_delay = false;
        std::uint32_t step = 0;
    };
    const Instant now = std::chrono::steady_clock::now();
    std::vector<Shown> shown;
    for (const RunningTask& task : app.running_tasks)
        shown.push_back(Shown{task.control, task.started, now - task.started >= kShowAfter,
                              progress_step(static_cast<float>(task.control->fraction()))});
    // A status text that runs out goes with the next update.
    std::optional<Instant> expiry;
    if (app.status_message) expiry = app.status_message->expiry;
    return [shown = std::move(shown), expiry] {
        const Instant at = std::chrono::steady_clock::now();
        if (expiry && at >= *expiry) return true;
        return std::ranges::any_of(shown, [&](const Shown& s) {
            // A task 400 ms old at the snapshot reports a move 100 ms later; one already past the
            // delay counts only through its progress step.
            return (!s.past_delay && at - s.started >= kShowAfter) ||
                   progress_step(static_cast<float>(s.control->fraction())) != s.step;
        });
    };
}

bool cancel(App& app, std::uint64_t id) {
    for (RunningTask& t : app.running_tasks) {
        if (t.id != id) continue;
        if (!t.cancelled) log::info(kAppLogTarget, "task {} cancelled: {}", id, t.label);
        // The flag marks the entry for the window's side, while the stop request is what the work
        // sees. The entry itself stays in the list.
        t.cancelled = true;
        t.control->request_stop();
        return true;
    }
    return false;
}

void show_busy(App& app, const RunningTask& task) {
    show_status(app, fmt::format("{}…: the document takes no changes until it ends (Escape cancels it)", task.label),
                std::chrono::seconds(4), true);
}

}  // namespace mesk::ordra_gui::tasks
