#pragma once
// The allocator of tiled layers' map nodes. A node holds a whole tile
// (256 KiB); a fresh one costs 64 page faults on its first write, so freed
// nodes are kept (within a bounded total) for the next tiling to take, already
// faulted in. Everything else the map allocates goes to the ordinary heap.

#include <cstddef>
#include <memory>

namespace mesk::tile {

namespace detail {
// Storage for one node of `bytes` bytes: a kept block of that size, else new.
void* take_block(std::size_t bytes);
// Keeps the block for a later take_block, or frees it when enough are kept.
void keep_block(void* block, std::size_t bytes) noexcept;
}  // namespace detail

// Frees every kept node.
void trim_tile_pool() noexcept;

inline constexpr std::size_t kPooledNodeBytes = std::size_t{128} << 10;

template <typename T>
struct TileAllocator {
    using value_type = T;

    TileAllocator() = default;
    template <typename U>
    TileAllocator(const TileAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 1 && sizeof(T) >= kPooledNodeBytes) return static_cast<T*>(detail::take_block(sizeof(T)));
        return std::allocator<T>{}.allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1 && sizeof(T) >= kPooledNodeBytes) detail::keep_block(p, sizeof(T));
        else std::allocator<T>{}.deallocate(p, n);
    }

    template <typename U>
    bool operator==(const TileAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace mesk::tile
