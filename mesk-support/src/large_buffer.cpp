#include "mesk/support/large_buffer.hpp"

#include <unistd.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <unordered_map>

#include "mesk/support/best_fit.hpp"
#include "mesk/support/parallel.hpp"

namespace mesk::large_buffer {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMaxKept = 16;
// Work items of the parallel fill and copy.
constexpr std::size_t kBlock = std::size_t{1} << 20;
// The smallest page: one write to each faults a fresh buffer in.
constexpr std::size_t kPage = 4096;

// At most 1 GiB, and no more than a sixteenth of the machine's memory.
std::size_t pool_budget() {
    static const std::size_t budget = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long page = ::sysconf(_SC_PAGE_SIZE);
        const std::size_t gib = std::size_t{1} << 30;
        if (pages <= 0 || page <= 0) return gib / 4;
        return std::min(gib, static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) / 16);
    }();
    return budget;
}

struct Pool {
    std::mutex mutex;
    std::list<Bytes> kept;  // most recently given back first
    std::size_t bytes = 0;
    // Raw blocks handed out by allocate(), by address.
    std::unordered_map<const void*, Bytes> raw;
};

Pool& pool() {
    static Pool* p = new Pool;  // never destroyed: buffers may be given back during exit
    return *p;
}

// A kept buffer that holds n bytes without wasting more than half of it.
bool take_kept(std::size_t n, Bytes& out) {
    if (n < kLargeBytes) return false;
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    return take_best_fit(p.kept, p.bytes, n, out);
}

// Fresh storage for n bytes, advised before anything touches it and then
// faulted in page by page on the pool's threads: one thread faulting a fresh
// 64 MiB buffer takes longer than compositing it. The storage is the
// allocator's array of bytes, left unset by the caller's resize.
Bytes fresh(std::size_t n) {
    Bytes v;
    v.reserve(n);
    advise(v.data(), n);
    if (n >= kLargeBytes) {
        std::uint8_t* data = v.data();
        const std::size_t blocks = (n + kBlock - 1) / kBlock;
        parallel::parallel_for(0, blocks, [&](std::size_t b, std::size_t e) {
            const std::size_t to = std::min(n, e * kBlock);
            for (std::size_t at = b * kBlock; at < to; at += kPage) data[at] = 0;
        });
    }
    return v;
}

}  // namespace

void advise(void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    if (!data || bytes < kLargeBytes) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last <= first) return;
    // Only a hint: where the system has no huge pages the call fails and the
    // buffer works as before.
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

Bytes make(std::size_t n, std::uint8_t fill_value) {
    if (fill_value != 0 || n < kLargeBytes) {
        Bytes v = make_for_overwrite(n);
        fill(v, fill_value);
        return v;
    }
    // Zeros cost nothing until they are drawn on: a kept buffer gives its
    // pages back, fresh storage is left untouched (the system hands its pages
    // out zeroed on their first write).
    Bytes v;
    if (take_kept(n, v)) {
        v.resize(n);
        pixel_pages::fresh_zeros(v.data(), n);
        return v;
    }
    v.reserve(n);
    v.resize(n);
    pixel_pages::fresh_zeros(v.data(), n);
    return v;
}

Bytes make_for_overwrite(std::size_t n) {
    Bytes v;
    if (take_kept(n, v)) advise(v.data(), n);  // it may have held zeros, kept to small pages
    else v = fresh(n);
    v.resize(n);
    return v;
}

Bytes copy_of(std::span<const std::uint8_t> src) {
    if (src.size() < kLargeBytes) return pixel_bytes_of(src);
    // A kept buffer is already faulted in: written over where either holds
    // something. Fresh storage gets only the pages the source fills.
    Bytes v;
    if (take_kept(src.size(), v)) {
        v.resize(src.size());
        pixel_pages::copy(v.data(), src.data(), src.size());
        return v;
    }
    v = make(src.size(), 0);
    pixel_pages::copy_into_zeroed(v.data(), src.data(), src.size());
    return v;
}

void resize(Bytes& v, std::size_t n, std::uint8_t fill_value) {
    if (n <= v.capacity() || n < kLargeBytes) {
        v.resize(n, fill_value);
        return;
    }
    const std::size_t keep = v.size();
    Bytes grown = fill_value == 0 ? make(n, 0) : make_for_overwrite(n);
    if (fill_value == 0) {
        pixel_pages::copy_into_zeroed(grown.data(), v.data(), keep);
    } else {
        copy(grown.data(), v.data(), keep);
        fill(std::span(grown).subspan(keep), fill_value);
    }
    give_back(std::move(v));
    v = std::move(grown);
}

void assign(Bytes& v, std::span<const std::uint8_t> src) {
    if (src.size() > v.capacity() && src.size() >= kLargeBytes) {
        give_back(std::move(v));
        v = make_for_overwrite(src.size());
    } else {
        v.resize(src.size());
    }
    copy(v.data(), src.data(), src.size());
}

void give_back(Bytes&& v) noexcept {
    Bytes taken = std::move(v);
    v = Bytes{};
    const std::size_t c = taken.capacity();
    if (c < kLargeBytes || c > pool_budget()) return;
    std::list<Bytes> evicted;  // freed outside the lock
    {
        Pool& p = pool();
        const std::lock_guard lock(p.mutex);
        try {
            p.kept.push_front(std::move(taken));
        } catch (...) {
            return;
        }
        p.bytes += c;
        while (p.bytes > pool_budget() || p.kept.size() > kMaxKept) {
            p.bytes -= p.kept.back().capacity();
            evicted.splice(evicted.end(), p.kept, std::prev(p.kept.end()));
        }
    }
}

void trim() noexcept {
    std::list<Bytes> all;
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    all.swap(p.kept);
    p.bytes = 0;
}

std::size_t pooled_bytes() noexcept {
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    return p.bytes;
}

void fill(std::span<std::uint8_t> dst, std::uint8_t value) {
    if (dst.empty()) return;  // an empty span may hold no pointer, which memset must not get
    if (dst.size() < kLargeBytes) {
        std::memset(dst.data(), value, dst.size());
        return;
    }
    const std::size_t blocks = (dst.size() + kBlock - 1) / kBlock;
    parallel::parallel_for(0, blocks, [&](std::size_t b, std::size_t e) {
        const std::size_t from = b * kBlock, to = std::min(dst.size(), e * kBlock);
        std::memset(dst.data() + from, value, to - from);
    });
}

void copy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    if (n == 0) return;
    if (n < kLargeBytes) {
        std::memcpy(dst, src, n);
        return;
    }
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    parallel::parallel_for(0, blocks, [&](std::size_t b, std::size_t e) {
        const std::size_t from = b * kBlock, to = std::min(n, e * kBlock);
        std::memcpy(dst + from, src + from, to - from);
    });
}

void* allocate(std::size_t bytes) {
    if (bytes < kLargeBytes) {
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    Bytes v = make_for_overwrite(bytes);
    void* data = v.data();
    Pool& p = pool();
    const std::lock_guard lock(p.mutex);
    p.raw.emplace(data, std::move(v));
    return data;
}

void release(void* data) noexcept {
    if (!data) return;
    Bytes v;
    {
        Pool& p = pool();
        const std::lock_guard lock(p.mutex);
        const auto it = p.raw.find(data);
        if (it != p.raw.end()) {
            v = std::move(it->second);
            p.raw.erase(it);
        }
    }
    if (v.capacity() == 0) {
        std::free(data);
        return;
    }
    give_back(std::move(v));
}

}  // namespace mesk::large_buffer
