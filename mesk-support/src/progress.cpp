/*
 * Folds the progress of nested work into one shared figure that can only rise. A Handle maps its
 * own 0 to 1 onto a stretch of a Control's range, part() narrows that stretch for a subtask, and a
 * Scope makes a handle its thread's current one until it ends.
 */
#include "mesk/support/progress.hpp"

#include <algorithm>
#include <cmath>

namespace mesk::progress {

namespace {
thread_local Handle current;
}  // namespace

void Control::advance_to(double fraction) noexcept {
    if (!(fraction >= 0.0)) return;  // NaN and negatives say nothing
    const auto next = static_cast<std::uint32_t>(std::lround(std::min(fraction, 1.0) * 10000.0));
    std::uint32_t seen = permyriad_.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop also ends once another thread has stored an
    // equal or larger value.
    while (next > seen && !permyriad_.compare_exchange_weak(seen, next, std::memory_order_relaxed)) {
    }
}

void Handle::report_fraction(double fraction) const noexcept {
    if (!control) return;
    const double f = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
    control->advance_to(begin + (end - begin) * f);
}

void Handle::report(std::uint64_t done, std::uint64_t total) const noexcept {
    if (!control || total == 0) return;
    report_fraction(double(std::min(done, total)) / double(total));
}

Handle Handle::part(double from, double to) const noexcept {
    const double span = end - begin;
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, from, 1.0);
    // A handle over 0.5 to 1.0 asked for part(0.5, 1.0) yields 0.75 to 1.0.
    return Handle{control, begin + span * from, begin + span * to};
}

Handle here() noexcept { return current; }

Scope::Scope(Handle handle) noexcept : before_(current) { current = handle; }

Scope::~Scope() { current = before_; }

}  // namespace mesk::progress
