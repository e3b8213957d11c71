#include <fcntl.h>
#include <unistd.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "mesk/support/parallel.hpp"
#include "mesk/support/pixel_bytes.hpp"
#include "mesk/support/writable_pages.hpp"

namespace mesk::pixel_pages {

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHuge = std::size_t{2} << 20;
// Work items of the parallel passes, and the size from which they run in parallel.
constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::size_t kParallelBytes = std::size_t{8} << 20;

// /proc/self/pagemap: one 64-bit entry a page; bit 63 present, bit 62 swapped.
// A page neither present nor swapped was never written (or was given back)
// and reads as zeros. Opened once; -1 where the system has none.
int pagemap() {
    static const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    return fd;
}

// Sets one bit per page in `bits` for the `count` pages from `first_page`
// that hold data; false when the system could not tell.
bool written_pages(std::uintptr_t first_page, std::size_t count, std::uint64_t* bits) {
    const int fd = pagemap();
    if (fd < 0) return false;
    constexpr std::size_t kBatch = 512;
    std::uint64_t entries[kBatch];
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kBatch, count - done);
        const auto offset = static_cast<off_t>((first_page / kPage + done) * sizeof(std::uint64_t));
        if (::pread(fd, entries, n * sizeof(std::uint64_t), offset) != static_cast<ssize_t>(n * sizeof(std::uint64_t)))
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (entries[i] & (3ULL << 62)) bits[(done + i) / 64] |= 1ULL << ((done + i) % 64);
        done += n;
    }
    return true;
}

// Calls body(offset, length) for the pieces of [0, n) that end on the page
// boundaries of `base`, spread over the pool when the range is large.
template <typename Body>
void for_each_page(const std::uint8_t* base, std::size_t n, Body body) {
    if (n == 0) return;
    const auto addr = reinterpret_cast<std::uintptr_t>(base);
    const std::size_t head = std::min(n, (kPage - addr % kPage) % kPage);
    const auto run = [&](std::size_t from, std::size_t to) {
        // Pieces: the head up to the first boundary, then whole pages.
        std::size_t at = from;
        while (at < to) {
            const std::size_t end = at < head ? head : std::min(to, at + kPage - (at - head) % kPage);
            body(at, std::min(end, to) - at);
            at = std::min(end, to);
        }
    };
    if (n < kParallelBytes) {
        run(0, n);
        return;
    }
    run(0, head);
    // Blocks are whole pages past the head, so no page is split between threads.
    const std::size_t rest = n - head;
    const std::size_t blocks = (rest + kBlock - 1) / kBlock;
    parallel::parallel_for(0, blocks, [&](std::size_t b, std::size_t e) {
        run(head + b * kBlock, head + std::min(rest, e * kBlock));
    });
}

// Calls run(begin, end) for the stretches of whole pages under `band`, in
// address order, clipped to [lo, hi): the pages of rows that share or touch
// a page are joined into one stretch. Stops early when run returns false.
template <typename Run>
void for_each_band_stretch(const Band& band, std::uintptr_t lo, std::uintptr_t hi, Run run) {
    if (band.data == nullptr || band.rows == 0 || band.row_bytes == 0) return;
    std::uintptr_t from = 0, to = 0;
    for (std::size_t r = 0; r < band.rows; ++r) {
        const auto row = reinterpret_cast<std::uintptr_t>(band.data) + r * band.stride;
        const std::uintptr_t b = std::max(row & ~(kPage - 1), lo);
        const std::uintptr_t e = std::min((row + band.row_bytes + kPage - 1) & ~(kPage - 1), hi);
        if (b >= e) continue;
        if (to != 0 && b <= to) {
            to = std::max(to, e);
            continue;
        }
        if (to != 0 && !run(from, to)) return;
        from = b;
        to = e;
    }
    if (to != 0) run(from, to);
}

}  // namespace

WrittenPages::WrittenPages(const std::uint8_t* data, std::size_t n) {
    if (n == 0) return;
    base_ = reinterpret_cast<std::uintptr_t>(data);
    first_page_ = base_ & ~(kPage - 1);
    const std::size_t pages = (base_ + n - first_page_ + kPage - 1) / kPage;
    bits_.assign((pages + 63) / 64, 0);
    all_ = !written_pages(first_page_, pages, bits_.data());
    if (all_) bits_.clear();
}

bool WrittenPages::maybe_set(std::size_t at, std::size_t len) const {
    if (all_) return true;
    if (len == 0) return false;
    const std::size_t first = (base_ + at - first_page_) / kPage;
    const std::size_t last = (base_ + at + len - 1 - first_page_) / kPage;
    for (std::size_t p = first; p <= last; ++p) {
        if (p / 64 >= bits_.size()) return true;  // beyond what was asked about
        if (bits_[p / 64] & (1ULL << (p % 64))) return true;
    }
    return false;
}

bool any_set(const std::uint8_t* data, std::size_t n) {
    if (n < kPage) return bytes_set(data, n);
    const WrittenPages written(data, n);
    std::atomic<bool> found{false};
    for_each_page(data, n, [&](std::size_t at, std::size_t len) {
        if (!found.load(std::memory_order_relaxed) && written.maybe_set(at, len) && bytes_set(data + at, len))
            found.store(true, std::memory_order_relaxed);
    });
    return found.load();
}

void ready_for_writing(std::uint8_t* data, std::size_t n) noexcept {
    if (n == 0) return;
    // A locked add of zero is a write to the processor, so a missing page is
    // made as a private one at once; its bytes stay as they are. Written as
    // the instruction itself where we can: compilers turn an atomic add of
    // zero into a plain load, which maps the shared zero page instead.
    const auto touch = [](std::uint8_t* p) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        asm volatile("lock addb $0, %0" : "+m"(*p) : : "memory");
#else
        std::atomic_ref<std::uint8_t>(*p).fetch_add(0, std::memory_order_relaxed);
#endif
    };
    touch(data);
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    for (std::uintptr_t page = (begin + kPage) & ~(kPage - 1); page < begin + n; page += kPage)
        touch(data + (page - begin));
}

void discard(std::uint8_t* data, std::size_t n) noexcept {
    if (n == 0) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (begin + n) & ~(kPage - 1);
    if (last <= first) {
        std::memset(data, 0, n);
        return;
    }
    // Private anonymous pages (the heap's) read as zeros after this; where the
    // system refuses, they are zeroed by hand.
    if (::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
        std::memset(data, 0, n);
        return;
    }
    std::memset(data, 0, first - begin);
    std::memset(reinterpret_cast<std::uint8_t*>(last), 0, begin + n - last);
}

void fresh_zeros(std::uint8_t* data, std::size_t n) noexcept {
    discard(data, n);
#ifdef MADV_NOHUGEPAGE
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t last = (begin + n) & ~(kPage - 1);
    // Zeros are asked for where most of a buffer may stay empty: a write
    // must make one small page, never a 2 MiB one (nor may the system merge
    // a few written pages into one later). Only a hint.
    if (n >= kPagedBytes && last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_NOHUGEPAGE);
#endif
}

void clear(std::uint8_t* data, std::size_t n) {
    const WrittenPages written(data, n);
    for_each_page(data, n, [&](std::size_t at, std::size_t len) {
        if (written.maybe_set(at, len) && bytes_set(data + at, len)) std::memset(data + at, 0, len);
    });
}

void copy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    const WrittenPages from(src, n), to(dst, n);
    for_each_page(dst, n, [&](std::size_t at, std::size_t len) {
        if (from.maybe_set(at, len) && bytes_set(src + at, len)) std::memcpy(dst + at, src + at, len);
        else if (to.maybe_set(at, len) && bytes_set(dst + at, len)) std::memset(dst + at, 0, len);
    });
}

void copy_into_zeroed(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    const WrittenPages from(src, n);
    const auto copy_pages = [&](std::size_t from_at, std::size_t to_at) {
        if (to_at > from_at)
            for_each_page(dst + from_at, to_at - from_at, [&](std::size_t at, std::size_t len) {
                at += from_at;
                if (from.maybe_set(at, len) && bytes_set(src + at, len)) std::memcpy(dst + at, src + at, len);
            });
    };
    // Stretches of 2 MiB whose every page has data are written as one huge
    // page each, as a buffer written whole would be: a drawn layer faults in
    // a few hundred times, not tens of thousands, while the pages of the
    // empty parts stay unmade.
    const auto addr = reinterpret_cast<std::uintptr_t>(dst);
    const std::size_t head = std::min(n, (kHuge - addr % kHuge) % kHuge);
    const std::size_t chunks = (n - head) / kHuge;
    if (chunks == 0) {
        copy_pages(0, n);
        return;
    }
    copy_pages(0, head);
    parallel::parallel_for(0, chunks, [&](std::size_t b, std::size_t e) {
        for (std::size_t c = b; c < e; ++c) {
            const std::size_t at = head + c * kHuge;
            bool full = true;
            for (std::size_t p = at; full && p < at + kHuge; p += kPage)
                full = from.maybe_set(p, kPage) && bytes_set(src + p, kPage);
            if (!full) {
                copy_pages(at, at + kHuge);
                continue;
            }
#ifdef MADV_HUGEPAGE
            ::madvise(dst + at, kHuge, MADV_HUGEPAGE);  // only a hint
#endif
            std::memcpy(dst + at, src + at, kHuge);
        }
    });
    copy_pages(head + chunks * kHuge, n);
}

std::size_t used_bytes(const std::uint8_t* data, std::size_t n) {
    const WrittenPages written(data, n);
    std::atomic<std::size_t> used{0};
    for_each_page(data, n, [&](std::size_t at, std::size_t len) {
        if (written.maybe_set(at, len) && bytes_set(data + at, len)) used.fetch_add(len, std::memory_order_relaxed);
    });
    return used.load();
}

namespace {

// The one range whose pages are being made ahead, and its worker. Made once
// and never freed: the worker may still run while the process ends.
struct Ahead {
    std::mutex mutex;
    std::condition_variable asked_cv, done_cv;
    Band band;
    std::atomic<std::uint64_t> asked{0};
    std::uint64_t done = 0;
    bool started = false;
    bool unsupported = false;
};

Ahead& ahead() {
    static auto* a = new Ahead;
    return *a;
}

// Makes the pages of one band a stretch at a time, giving up as soon as a
// newer band is asked for; false when the system cannot make pages ahead.
bool make_pages(const Ahead& a, std::uint64_t ticket, const Band& band) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kStretch = std::size_t{1} << 20;
    bool supported = true;
    for_each_band_stretch(band, 0, ~std::uintptr_t{0}, [&](std::uintptr_t from, std::uintptr_t to) {
        for (std::uintptr_t at = from; at < to; at += kStretch) {
            if (a.asked.load(std::memory_order_relaxed) != ticket) return false;
            // Writable pages, made as a write would make them, their bytes
            // kept. A stretch freed meanwhile fails (ENOMEM, EFAULT) and is
            // passed over.
            if (::madvise(reinterpret_cast<void*>(at), std::min<std::uintptr_t>(kStretch, to - at),
                          MADV_POPULATE_WRITE) != 0 &&
                errno == EINVAL) {
                supported = false;
                return false;
            }
        }
        return true;
    });
    return supported;
#else
    (void)a, (void)ticket, (void)band;
    return false;
#endif
}

void run_ahead(Ahead& a) {
    // Work ahead gives way to the window's thread where they share a core.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
    std::unique_lock lock(a.mutex);
    for (;;) {
        a.asked_cv.wait(lock, [&] { return a.done != a.asked.load(std::memory_order_relaxed); });
        const std::uint64_t ticket = a.asked.load(std::memory_order_relaxed);
        const Band band = a.band;
        lock.unlock();
        const bool made = make_pages(a, ticket, band);
        lock.lock();
        if (!made) a.unsupported = true;
        if (a.asked.load(std::memory_order_relaxed) == ticket || a.unsupported) {
            a.done = a.asked.load(std::memory_order_relaxed);
            a.done_cv.notify_all();
        }
    }
}

}  // namespace

void ready_in_background(const Band& band) noexcept {
    if (band.data == nullptr || band.rows == 0 || band.row_bytes == 0) return;
    Ahead& a = ahead();
    const std::lock_guard lock(a.mutex);
    if (a.unsupported) return;
    if (!a.started) {
        try {
            std::thread(run_ahead, std::ref(a)).detach();
        } catch (...) {
            a.unsupported = true;  // no thread to spare: the pages come on their first write
            return;
        }
        a.started = true;
    }
    a.band = band;
    a.asked.fetch_add(1, std::memory_order_relaxed);
    a.asked_cv.notify_one();
}

void wait_ready_in_background() noexcept {
    Ahead& a = ahead();
    std::unique_lock lock(a.mutex);
    a.done_cv.wait(lock, [&] { return a.done == a.asked.load(std::memory_order_relaxed); });
}

void give_back_zero_pages(std::uint8_t* buffer, std::size_t size, const Band& band) noexcept {
    if (buffer == nullptr || size == 0 || band.data == nullptr || band.rows == 0) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer);
    // Only pages wholly inside the buffer: the ends of others belong to
    // whatever lies beside it.
    const std::uintptr_t lo = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t hi = (begin + size) & ~(kPage - 1);
    if (lo >= hi) return;
    // Which pages are made, asked of the band's own stretch of the buffer.
    const auto first = std::max(reinterpret_cast<std::uintptr_t>(band.data) & ~(kPage - 1), lo);
    const std::uintptr_t end =
        reinterpret_cast<std::uintptr_t>(band.data) + (band.rows - 1) * band.stride + band.row_bytes;
    const auto last = std::min((end + kPage - 1) & ~(kPage - 1), hi);
    if (first >= last) return;
    const WrittenPages written(reinterpret_cast<const std::uint8_t*>(first), last - first);
    for_each_band_stretch(band, lo, hi, [&](std::uintptr_t from, std::uintptr_t to) {
        std::uintptr_t run = 0;  // the start of the run of zero pages being gathered
        const auto flush = [&](std::uintptr_t stop) {
            if (run != 0) ::madvise(reinterpret_cast<void*>(run), stop - run, MADV_DONTNEED);
            run = 0;
        };
        for (std::uintptr_t p = from; p < to; p += kPage) {
            // A page never made is not read: reading one may make it.
            if (written.maybe_set(p - first, kPage) && !bytes_set(reinterpret_cast<const std::uint8_t*>(p), kPage)) {
                if (run == 0) run = p;
            } else {
                flush(p);
            }
        }
        flush(to);
        return true;
    });
}

bool bytes_set(const std::uint8_t* p, std::size_t n) noexcept {
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        std::uint64_t w[8];
        std::memcpy(w, p + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) != 0) return true;
    }
    for (; i < n; ++i)
        if (p[i] != 0) return true;
    return false;
}

}  // namespace mesk::pixel_pages
