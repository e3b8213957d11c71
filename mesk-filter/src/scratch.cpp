/*
 * Provides raw scratch memory, aligning requests of 4 MiB or more to 2 MiB so the kernel can use
 * huge pages; both kinds are released with free.
 */
#include "scratch.hpp"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace mesk::filter::detail {

namespace {
constexpr std::size_t kHugePage = 2u << 20;
}

void* allocate_scratch(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    void* p = nullptr;
    if (bytes >= 2 * kHugePage) {
        // Rounds up to a multiple of the alignment, so 5 MiB becomes 6 MiB.
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        p = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
        if (p) madvise(p, rounded, MADV_HUGEPAGE);
#endif
    } else {
        p = std::malloc(bytes);
    }
    if (!p) throw std::bad_alloc();
    return p;
}

void free_scratch(void* p) { std::free(p); }

}  // namespace mesk::filter::detail
