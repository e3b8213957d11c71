#pragma once
// The channel through which a pen driver hands its samples to the
// application: the driver sends from its own thread, the 8 ms poll drains.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace mesk::ordra_gui {

// What a pen event reports: a position (x, y in window coordinates), a
// pressure (x), contact with the tablet, or the pen lifted. Four bytes as
// the pen driver sends it.
enum class PenEventKind : std::uint32_t { Position = 0, Pressure = 1, Contact = 2, Lift = 3 };

// One pen sample, as in the pen event message.
struct PenSample {
    PenEventKind kind = PenEventKind::Position;
    float x = 0;
    float y = 0;
};

class PenSampleChannel {
public:
    void send(PenSample sample) {
        std::lock_guard lock(mutex_);
        if (!closed_) queue_.push_back(sample);
    }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    // Everything waiting, without blocking.
    std::vector<PenSample> drain() {
        std::lock_guard lock(mutex_);
        std::vector<PenSample> out(queue_.begin(), queue_.end());
        queue_.clear();
        return out;
    }

private:
    std::mutex mutex_;
    std::deque<PenSample> queue_;
    bool closed_ = false;
};

}  // namespace mesk::ordra_gui
