#pragma once
// The one global data-parallel pool. Loops block the caller until every chunk
// has run; each chunk receives a half-open index range.

#include <cstddef>
#include <functional>
#include <memory>

namespace mesk::parallel {

using RangeBody = std::function<void(std::size_t begin, std::size_t end)>;

// Runs body over [begin, end) split into chunks of at least `grain` indices.
void parallel_for(std::size_t begin, std::size_t end, const RangeBody& body, std::size_t grain = 1);

// Runs body(i) for every i in [begin, end), one index per work item.
void parallel_for_each(std::size_t begin, std::size_t end, const std::function<void(std::size_t)>& body);

// Work handed to the pool to run while the caller goes on, for pipelines
// whose steps overlap. Tasks may add more tasks to their own group. wait()
// runs pool work until every task of the group has finished; the group
// waits for its tasks when destroyed. A task's exception reaches wait().
class TaskGroup {
public:
    TaskGroup();
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;
    void run(std::function<void()> task);
    void wait();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Number of worker threads of the pool.
std::size_t thread_count();

// Forces every later loop on this thread to run serially (for tests that
// compare parallel and single-threaded results). Returns the previous value.
bool set_serial(bool serial);

}  // namespace mesk::parallel
