#pragma once
// The one global data-parallel pool. Loops block the caller until every chunk
// has run; each chunk receives a half-open index range.

#include <cstddef>
#include <functional>

namespace mesk::parallel {

using RangeBody = std::function<void(std::size_t begin, std::size_t end)>;

// Runs body over [begin, end) split into chunks of at least `grain` indices.
void parallel_for(std::size_t begin, std::size_t end, const RangeBody& body, std::size_t grain = 1);

// Runs body(i) for every i in [begin, end), one index per work item.
void parallel_for_each(std::size_t begin, std::size_t end, const std::function<void(std::size_t)>& body);

// Number of worker threads of the pool.
std::size_t thread_count();

// Forces every later loop on this thread to run serially (for tests that
// compare parallel and single-threaded results). Returns the previous value.
bool set_serial(bool serial);

}  // namespace mesk::parallel
