#include "mesk/protocol/layer_id.hpp"

#include <algorithm>
#include <atomic>

#include "mesk/protocol/layer.hpp"

namespace mesk::protocol {

namespace {
std::atomic<std::uint64_t> g_next_id{1};
}

std::optional<std::uint64_t> allocate_layer_id_above(std::optional<std::uint64_t> largest_id) {
    if (largest_id) {
        // A document already holding an id at the top of the range leaves no fresh
        // id for itself; refuse it without using up the counter for every other
        // open document.
        if (*largest_id >= kLayerIdExhausted - 1) return std::nullopt;
        const std::uint64_t floor = *largest_id + 1;
        std::uint64_t cur = g_next_id.load();
        while (cur < floor && !g_next_id.compare_exchange_weak(cur, floor)) {
        }
    }
    // A compare-and-swap increment rather than fetch_add, so the counter stops at
    // the top of the range instead of wrapping back to ids already in use.
    std::uint64_t cur = g_next_id.load();
    while (cur != kLayerIdExhausted) {
        if (g_next_id.compare_exchange_weak(cur, cur + 1)) return cur;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> allocate_layer_id(std::span<const Layer> layers) {
    std::optional<std::uint64_t> largest;
    for (const Layer& l : layers) largest = largest ? std::max(*largest, l.id) : l.id;
    return allocate_layer_id_above(largest);
}

std::uint64_t peek_layer_id_counter() { return g_next_id.load(); }

void reset_layer_id_counter_for_tests(std::uint64_t value) { g_next_id.store(value); }

}  // namespace mesk::protocol
