// Messages of the long work running off the window's thread: the progress
// tick, Cancel, and the end of a task, whose result the road that started
// it applies here. A document or window close that waited for a task goes
// on once the task has ended.
#include "app/handlers.hpp"
#include "app/status.hpp"
#include "document/document_tab.hpp"
#include "messages/files.hpp"
#include "messages/tasks.hpp"
#include "messages/window.hpp"
#include "panels/ai_assistant/reply_work.hpp"
#include "tasks/run.hpp"

#include <mesk/support/progress.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace mesk::ordra_gui::handlers {

namespace {

using namespace std::chrono_literals;

ui::Task tasks_message(App& app, msg::TaskTick&) { return app.finish_update(); }

ui::Task tasks_message(App& app, msg::CancelTask& m) {
    std::uint64_t id = m.id;
    if (id == 0) {
        // The task shown, however young: Escape may come before the bar.
        const RunningTask* shown = tasks::shown_task(app, std::chrono::steady_clock::now() + tasks::kShowAfter);
        if (!shown) return app.finish_update();
        id = shown->id;
    }
    panels::ai_assistant::reply_work_cancelling(app, id);
    if (tasks::cancel(app, id)) show_status(app, "Cancelling…", 5s, false);
    return app.finish_update();
}

// Goes on with the closes that waited for tasks: a document's close once
// its own task has ended, the window's once every task has.
ui::Task closes_after(App& app) {
    std::vector<ui::Task> next;
    for (auto it = app.close_after_task.begin(); it != app.close_after_task.end();) {
        const std::uint64_t serial = *it;
        if (tasks::task_of_document(app, serial)) {
            ++it;
            continue;
        }
        it = app.close_after_task.erase(it);
        const auto& docs = app.documents;
        const auto found = std::ranges::find_if(docs, [&](const DocumentTab& t) { return t.serial == serial; });
        if (found == docs.end()) continue;
        group::Files close = msg::CloseDocument{static_cast<std::size_t>(found - docs.begin())};
        next.push_back(handle(app, close));
    }
    if (app.close_window_after_tasks && app.running_tasks.empty()) {
        app.close_window_after_tasks = false;
        group::Window close = msg::CloseWindow{};
        next.push_back(handle(app, close));
    }
    return ui::Task::batch(std::move(next));
}

ui::Task tasks_message(App& app, msg::TaskFinished& m) {
    const auto it = std::ranges::find_if(app.running_tasks, [&](const RunningTask& t) { return t.id == m.id; });
    if (it == app.running_tasks.end()) return app.finish_update();
    const RunningTask task = std::move(*it);
    app.running_tasks.erase(it);
    // The Script panel says "Executing..." while a run is under way.
    app.script_running = std::ranges::any_of(app.running_tasks, [](const RunningTask& t) { return t.kind == TaskKind::Script; });
    const bool stopped = (task.cancelled || task.control->stop_requested()) && !(m.done && m.done->applies_after_stop);
    log::info(kAppLogTarget, "task {} {}: {}", task.id, stopped ? "stopped" : "finished", task.label);
    ui::Task result = ui::Task::none();
    if (stopped) {
        // Nothing of its result is applied: the documents are as they were.
        show_status(app, fmt::format("{}: cancelled", task.label), 5s, false);
        app.invalidate_panels();
    } else if (m.done) {
        result = m.done->apply(app);
    }
    ui::Task after = closes_after(app);
    if (after.is_none() && result.is_none()) return app.finish_update();
    std::vector<ui::Task> both;
    both.push_back(std::move(result));
    both.push_back(std::move(after));
    return ui::Task::batch(std::move(both));
}

}  // namespace

ui::Task handle(App& app, group::Tasks& m) {
    return std::visit([&](auto& message) { return tasks_message(app, message); }, m);
}

}  // namespace mesk::ordra_gui::handlers
