#pragma once
// What finished work hands back to the window's thread: its result, applied
// there by the road that started it, or dropped unread when the task was
// cancelled. Made on the worker, so it owns everything it carries.

#include <mesk/ui/task.hpp>

#include <memory>
#include <utility>

namespace mesk::ordra_gui {

class App;

class TaskDone {
public:
    virtual ~TaskDone() = default;
    virtual ui::Task apply(App& app) = 0;
    // Work that passed its point of no return (a file renamed into place)
    // is applied even when Cancel came too late to stop it: the window
    // then says what really happened.
    bool applies_after_stop = false;
};

namespace tasks {

// A TaskDone that runs `apply(App&) -> ui::Task` (a lambda owning the result).
template <class F>
std::shared_ptr<TaskDone> done(F apply) {
    struct Done final : TaskDone {
        explicit Done(F f) : f_(std::move(f)) {}
        ui::Task apply(App& app) override { return f_(app); }
        F f_;
    };
    return std::make_shared<Done>(std::move(apply));
}

}  // namespace tasks
}  // namespace mesk::ordra_gui
