#include "selection/reused_buffers.hpp"

#include <mesk/support/large_buffer.hpp>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace mesk::ordra_gui::selection {

namespace {

// The mask and overlay of the selection before and of the one before that:
// the canvas still holds the last shown pair until its next frame.
constexpr std::size_t kKept = 4;

struct Retired {
    std::mutex mutex;
    std::deque<std::shared_ptr<const std::vector<std::uint8_t>>> buffers;  // newest first
};

Retired& retired() {
    static Retired r;
    return r;
}

}  // namespace

std::vector<std::uint8_t> reused_bytes(std::size_t n) {
    std::shared_ptr<const std::vector<std::uint8_t>> taken;
    {
        Retired& r = retired();
        const std::lock_guard lock(r.mutex);
        // A buffer with one owner left (this list) has no reader that could
        // see it change.
        const auto it = std::find_if(r.buffers.begin(), r.buffers.end(),
                                     [n](const auto& b) { return b.use_count() == 1 && b->size() == n; });
        if (it != r.buffers.end()) {
            taken = std::move(*it);
            r.buffers.erase(it);
        }
    }
    if (!taken) {
        // Fresh memory: huge pages, where the system gives them, fault it in
        // a few steps instead of one per 4 KiB.
        std::vector<std::uint8_t> fresh;
        fresh.reserve(n);
        large_buffer::advise(fresh.data(), n);
        fresh.resize(n);
        return fresh;
    }
    // Every list entry was a writable vector handed out by value; this one
    // has no other owner, so it may be written again.
    return std::move(*std::const_pointer_cast<std::vector<std::uint8_t>>(taken));
}

void retire(std::shared_ptr<const std::vector<std::uint8_t>> buffer) {
    if (!buffer || buffer->empty()) return;
    std::shared_ptr<const std::vector<std::uint8_t>> dropped;  // freed outside the lock
    Retired& r = retired();
    const std::lock_guard lock(r.mutex);
    r.buffers.push_front(std::move(buffer));
    if (r.buffers.size() > kKept) {
        dropped = std::move(r.buffers.back());
        r.buffers.pop_back();
    }
}

}  // namespace mesk::ordra_gui::selection
