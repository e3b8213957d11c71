#include "mesk/selection/selection_mask.hpp"

#include <algorithm>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "mesk/selection/mask_pool.hpp"
#include "mesk/support/best_fit.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/support/numeric.hpp"

namespace mesk::selection {

namespace {

// Masks smaller than this are quick to make fresh and are not kept.
constexpr std::size_t kPooledMinimum = std::size_t{1} << 20;
// Two masks of one canvas (one being worked on, one spare) and no more
// than this in all: a 4096 x 4096 canvas's pair fits, a huge canvas's
// masks are not held.
constexpr std::size_t kPooledBuffers = 2;
constexpr std::size_t kPooledTotal = std::size_t{64} << 20;

struct Pool {
    std::mutex mutex;
    std::vector<SelectionMask> kept;
    std::size_t bytes = 0;
    std::size_t preparing = 0;  // the size a background thread is making, or 0
};

Pool& pool() {
    static Pool* p = new Pool;  // never destroyed: a preparing thread may still run at exit
    return *p;
}

// A kept buffer for n bytes that wastes no more than half of itself.
bool take_kept(std::size_t n, SelectionMask& out) {
    if (n < kPooledMinimum) return false;
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    return take_best_fit(p.kept, p.bytes, n, out);
}

// Fresh zeroed storage: huge pages, where the system gives them, fault it
// in a few steps instead of one per 4 KiB.
SelectionMask fresh_mask(std::size_t n) {
    SelectionMask mask;
    mask.reserve(n);
    large_buffer::advise(mask.data(), n);
    mask.resize(n);
    return mask;
}

}  // namespace

std::expected<SelectionMask, std::string> new_mask(std::uint32_t width, std::uint32_t height) {
    const auto bytes = checked_buffer_size(width, height, 1);
    if (!bytes) return std::unexpected(fmt::format("A {}x{} selection is too large", width, height));
    try {
        const auto n = static_cast<std::size_t>(*bytes);
        SelectionMask mask;
        if (take_kept(n, mask)) {
            mask.clear();
            mask.resize(n);  // zeros written over pages already in memory
            return mask;
        }
        return fresh_mask(n);
    } catch (const std::bad_alloc&) {
        return std::unexpected(fmt::format("Not enough memory for a {}x{} selection", width, height));
    }
}

void recycle_mask(SelectionMask&& mask) noexcept {
    SelectionMask taken = std::move(mask);
    mask = SelectionMask{};
    const std::size_t c = taken.capacity();
    if (c < kPooledMinimum || c > kPooledTotal) return;
    std::vector<SelectionMask> evicted;  // freed outside the lock
    try {
        evicted.reserve(kPooledBuffers + 1);
    } catch (...) {
        return;
    }
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    try {
        p.kept.push_back(std::move(taken));
        // The oldest buffers go first.
        while (p.bytes + c > kPooledTotal || p.kept.size() > kPooledBuffers) {
            p.bytes -= p.kept.front().capacity();
            evicted.push_back(std::move(p.kept.front()));
            p.kept.erase(p.kept.begin());
        }
    } catch (...) {
        return;
    }
    p.bytes += c;
}

void prepare_mask(std::uint32_t width, std::uint32_t height) {
    const auto bytes = checked_buffer_size(width, height, 1);
    if (!bytes || *bytes < kPooledMinimum || *bytes > kPooledTotal) return;
    const auto n = static_cast<std::size_t>(*bytes);
    {
        Pool& p = pool();
        const std::lock_guard lock(p.mutex);
        if (p.preparing == n) return;
        if (std::ranges::any_of(p.kept,
                                [&](const SelectionMask& m) { return m.capacity() >= n && m.capacity() / 2 <= n; }))
            return;
        p.preparing = n;
    }
    const auto made = [n] {
        try {
            recycle_mask(fresh_mask(n));
        } catch (const std::bad_alloc&) {
            // Nothing kept: the next mask is made fresh, as without the pool.
        }
        Pool& p = pool();
        const std::lock_guard lock(p.mutex);
        if (p.preparing == n) p.preparing = 0;
    };
    try {
        std::thread(made).detach();
    } catch (const std::system_error&) {
        const std::lock_guard lock(pool().mutex);
        pool().preparing = 0;
    }
}

std::size_t pooled_mask_bytes() noexcept {
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    return p.bytes;
}

void release_pooled_masks() noexcept {
    std::vector<SelectionMask> all;
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    all.swap(p.kept);
    p.bytes = 0;
}

bool fits(const SelectionMask& mask, std::uint32_t width, std::uint32_t height) {
    return static_cast<std::uint64_t>(mask.size()) == static_cast<std::uint64_t>(width) * height;
}

}  // namespace mesk::selection
