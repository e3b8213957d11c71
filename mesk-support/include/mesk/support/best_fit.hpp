#pragma once
// The search shared by the pools that keep buffers for reuse.

#include <cstddef>

namespace mesk {

// The kept buffer that best holds n bytes: the smallest whose capacity is at
// least n without wasting more than half of itself, or kept.end().
template <class Kept>
typename Kept::iterator best_fit(Kept& kept, std::size_t n) {
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        const std::size_t c = it->capacity();
        if (c < n || c / 2 > n) continue;
        if (best == kept.end() || c < best->capacity()) best = it;
    }
    return best;
}

}  // namespace mesk
