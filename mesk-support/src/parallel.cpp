/*
 * Runs index ranges and tasks on TBB's pool, or in place on the calling thread when that thread
 * has been set serial. The flag is per thread, so work handed to a pool worker follows the
 * worker's own flag.
 */
#include "mesk/support/parallel.hpp"

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

namespace mesk::parallel {

namespace {
thread_local bool t_serial = false;
}

void parallel_for(std::size_t begin, std::size_t end, const RangeBody& body, std::size_t grain) {
    if (begin >= end) return;
    if (t_serial || end - begin <= 1) {
        body(begin, end);
        return;
    }
    // A blocked_range needs a grain of at least one.
    tbb::parallel_for(tbb::blocked_range<std::size_t>(begin, end, grain == 0 ? 1 : grain),
                      [&](const tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); });
}

void parallel_for_each(std::size_t begin, std::size_t end, const std::function<void(std::size_t)>& body) {
    parallel_for(begin, end, [&](std::size_t b, std::size_t e) {
        for (std::size_t i = b; i < e; ++i) body(i);
    });
}

struct TaskGroup::Impl {
    tbb::task_group group;
};

TaskGroup::TaskGroup() : impl_(std::make_unique<Impl>()) {}

TaskGroup::~TaskGroup() {
    // A task_group must be waited for before it is destroyed; wait rethrows a task's exception,
    // which must not leave a destructor.
    try {
        impl_->group.wait();
    } catch (...) {  // its owner is going away: nobody is left to tell
    }
}

void TaskGroup::run(std::function<void()> task) {
    // Serial loops run their tasks in place, in the order they are handed over.
    if (t_serial) {
        task();
        return;
    }
    impl_->group.run(std::move(task));
}

void TaskGroup::wait() { impl_->group.wait(); }

std::size_t thread_count() { return static_cast<std::size_t>(tbb::info::default_concurrency()); }

// Returns the earlier setting so that a caller can put it back.
bool set_serial(bool serial) {
    bool old = t_serial;
    t_serial = serial;
    return old;
}

}  // namespace mesk::parallel
