#include "mesk/tile/tile_allocator.hpp"

#include <mutex>
#include <new>
#include <vector>

namespace mesk::tile {

namespace {

// At most this many bytes of nodes are kept (1024 tiles: four opaque layers
// of 4096 x 4096).
constexpr std::size_t kKeptBytes = std::size_t{256} << 20;

struct Pool {
    std::mutex mutex;
    std::vector<void*> kept;
    std::size_t block_bytes = 0;  // every kept block has this size
};

Pool& pool() {
    static Pool* p = new Pool;  // never destroyed: tiles may be freed during exit
    return *p;
}

}  // namespace

namespace detail {

void* take_block(std::size_t bytes) {
    Pool& p = pool();
    {
        const std::lock_guard lock(p.mutex);
        if (p.block_bytes == bytes && !p.kept.empty()) {
            void* block = p.kept.back();
            p.kept.pop_back();
            return block;
        }
    }
    return ::operator new(bytes);
}

void keep_block(void* block, std::size_t bytes) noexcept {
    Pool& p = pool();
    {
        const std::lock_guard lock(p.mutex);
        if (p.kept.empty()) p.block_bytes = bytes;
        if (p.block_bytes == bytes && (p.kept.size() + 1) * bytes <= kKeptBytes) {
            try {
                p.kept.push_back(block);
                return;
            } catch (...) {
            }
        }
    }
    ::operator delete(block);
}

}  // namespace detail

void trim_tile_pool() noexcept {
    std::vector<void*> all;
    {
        Pool& p = pool();
        const std::lock_guard lock(p.mutex);
        all.swap(p.kept);
    }
    for (void* block : all) ::operator delete(block);
}

}  // namespace mesk::tile
