#include "selection/reused_buffers.hpp"

#include <mesk/support/large_buffer.hpp>
#include <mesk/support/parallel.hpp>
#include <mesk/support/writable_pages.hpp>

#include <algorithm>
#include <cstring>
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

namespace {

// The first and one past the last column of a row that are not zero; {0, 0}
// when none is.
std::pair<std::uint32_t, std::uint32_t> row_span(const std::uint8_t* row, std::uint32_t width) {
    if (!pixel_pages::bytes_set(row, width)) return {0, 0};
    constexpr std::uint32_t kStep = 64;
    std::uint32_t first = 0;
    while (first + kStep <= width && !pixel_pages::bytes_set(row + first, kStep)) first += kStep;
    while (row[first] == 0) ++first;
    std::uint32_t last = width;
    while (last >= first + kStep && !pixel_pages::bytes_set(row + last - kStep, kStep)) last -= kStep;
    while (row[last - 1] == 0) --last;
    return {first, last};
}

}  // namespace

std::optional<ordra_canvas_core::DirtyRect> nonzero_box(std::span<const std::uint8_t> mask, std::uint32_t width,
                                                        std::uint32_t height) {
    if (width == 0 || height == 0 || mask.size() != std::size_t{width} * height) return std::nullopt;
    constexpr std::uint32_t kBand = 64;
    const std::uint32_t bands = (height + kBand - 1) / kBand;
    // Per band of rows, its box; x0 == x1: nothing set there.
    std::vector<ordra_canvas_core::DirtyRect> boxes(bands, ordra_canvas_core::DirtyRect{0, 0, 0, 0});
    parallel::parallel_for_each(0, bands, [&](std::size_t b) {
        auto& box = boxes[b];
        const auto y0 = static_cast<std::uint32_t>(b * kBand), y1 = std::min(height, y0 + kBand);
        for (std::uint32_t y = y0; y < y1; ++y) {
            const auto [first, last] = row_span(mask.data() + std::size_t{y} * width, width);
            if (first == last) continue;
            if (box.x0 == box.x1) box = {first, y, last, y + 1};
            else box = {std::min(box.x0, first), box.y0, std::max(box.x1, last), y + 1};
        }
    });
    std::optional<ordra_canvas_core::DirtyRect> all;
    for (const auto& box : boxes)
        if (box.x0 != box.x1) all = all ? ordra_canvas_core::unite(*all, box) : box;
    return all;
}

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

std::vector<std::uint8_t> reused_zeroed_outside(std::uint32_t width, std::uint32_t height,
                                                std::optional<ordra_canvas_core::DirtyRect> keep) {
    const std::size_t n = std::size_t{width} * height;
    std::vector<std::uint8_t> bytes = reused_bytes(n);
    // What it still holds of an earlier selection lies within its own box:
    // only there is it cleared, around what the caller writes.
    const auto held = nonzero_box(bytes, width, height);
    if (!held) return bytes;
    const auto clear = [&](std::uint32_t y, std::uint32_t x0, std::uint32_t x1) {
        if (x0 < x1) std::memset(bytes.data() + std::size_t{y} * width + x0, 0, x1 - x0);
    };
    parallel::parallel_for(held->y0, held->y1, [&](std::size_t from, std::size_t to) {
        for (auto y = static_cast<std::uint32_t>(from); y < to; ++y) {
            if (!keep || y < keep->y0 || y >= keep->y1) {
                clear(y, held->x0, held->x1);
                continue;
            }
            clear(y, held->x0, std::min(held->x1, keep->x0));
            clear(y, std::max(held->x0, keep->x1), held->x1);
        }
    });
    return bytes;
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
