#pragma once
// Progress and stopping of long work (an open, a save, a script, a filter)
// that runs off the window's thread. The thread that starts the work keeps a
// Control; the work installs it for its thread with a Scope, and the readers,
// writers and filters it calls report how far they are and ask whether to
// stop through the free functions below, which cost one thread-local load
// when no work is being watched. Work that fans out to other threads takes
// its Handle along (progress::here()) and uses it there.

#include <atomic>
#include <cstdint>
#include <string_view>

namespace mesk::progress {

// The text a reader, writer or filter answers with when it stopped because
// it was asked to; callers tell a stop by Control::stop_requested, never by
// this text.
inline constexpr std::string_view kStoppedText = "stopped on request";

// What the waiting thread and the working thread share.
class Control {
public:
    void request_stop() noexcept { stop_.store(true, std::memory_order_relaxed); }
    bool stop_requested() const noexcept { return stop_.load(std::memory_order_relaxed); }
    // How far the work is, 0 to 1; it only ever grows.
    double fraction() const noexcept { return double(permyriad_.load(std::memory_order_relaxed)) / 10000.0; }
    void advance_to(double fraction) noexcept;

private:
    std::atomic<bool> stop_{false};
    std::atomic<std::uint32_t> permyriad_{0};
};

// A part of one Control's range: reports of 0..1 land in [begin, end).
struct Handle {
    Control* control = nullptr;
    double begin = 0.0;
    double end = 1.0;

    bool stop_requested() const noexcept { return control && control->stop_requested(); }
    // `done` of `total` units of this part.
    void report(std::uint64_t done, std::uint64_t total) const noexcept;
    void report_fraction(double fraction) const noexcept;
    // The part [from, to) of this part.
    Handle part(double from, double to) const noexcept;
};

// The watched work of the calling thread; an empty handle when none.
Handle here() noexcept;

// Installs a handle for the calling thread for the scope's life, and puts
// back the one before when it ends.
class Scope {
public:
    explicit Scope(Handle handle) noexcept;
    explicit Scope(Control& control) noexcept : Scope(Handle{&control, 0.0, 1.0}) {}
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Handle before_;
};

// The next reports of this thread fill [from, to) of its current part, for
// the scope's life: a caller splits its work into stages that the callee
// reports as 0..1 each.
class Stage {
public:
    Stage(double from, double to) noexcept : scope_(here().part(from, to)) {}

private:
    Scope scope_;
};

inline bool stop_requested() noexcept { return here().stop_requested(); }
inline void report(std::uint64_t done, std::uint64_t total) noexcept { here().report(done, total); }

}  // namespace mesk::progress
