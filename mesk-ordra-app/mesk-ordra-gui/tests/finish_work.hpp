#pragma once
// Runs the work a task hands to the worker pool here, on the test's thread,
// and gives its message to App::update, over and over until no work is left:
// the road of an open, a save or a script as the window runs it, in order.

#include "app/app.hpp"

#include <mesk/ui/task.hpp>

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

namespace mesk::ordra_gui::test {

// Whether the task hands work to the worker pool.
inline bool holds_work(const ui::Task& task) {
    return std::ranges::any_of(task.entries(),
                               [](const auto& e) { return std::holds_alternative<ui::Task::Work>(e.action); });
}

// The task the last update returned that held no work.
inline ui::Task finish_work(App& app, ui::Task task) {
    for (;;) {
        std::vector<ui::Msg> results;
        ui::Task rest;
        for (auto& entry : task.entries()) {
            if (auto* work = std::get_if<ui::Task::Work>(&entry.action); work && !entry.is_aborted())
                results.push_back(work->run());
            else
                rest.entries().push_back(std::move(entry));
        }
        if (results.empty()) return task;
        std::vector<ui::Task> next;
        for (auto& m : results) next.push_back(app.update(std::move(m)));
        next.push_back(std::move(rest));
        task = ui::Task::batch(std::move(next));
    }
}

}  // namespace mesk::ordra_gui::test
