#pragma once
// Full-size working buffers. Every effect pass writes whole layer-sized
// planes; faulting a fresh plane in 4 KiB pages can cost more than the pass
// itself, so large buffers ask for huge pages before they are first touched.

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace mesk::fx::detail {

inline void advise_huge_pages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (bytes < 2 * kHuge) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHuge - 1);
    // Only a hint: refused or unsupported, the buffer works the same.
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// n values of `fill`.
template <class T>
std::vector<T> plane_of(std::size_t n, T fill = T{}) {
    std::vector<T> v;
    v.reserve(n);
    advise_huge_pages(v.data(), n * sizeof(T));
    v.assign(n, fill);
    return v;
}

}  // namespace mesk::fx::detail
