#pragma once
// The search shared by the pools that keep buffers for reuse.

#include <cstddef>
#include <utility>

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

// Moves the best-fitting kept buffer for n bytes into `out`, taking its
// capacity off `kept_bytes`; false when none fits.
template <class Kept>
bool take_best_fit(Kept& kept, std::size_t& kept_bytes, std::size_t n, typename Kept::value_type& out) {
    const auto best = best_fit(kept, n);
    if (best == kept.end()) return false;
    kept_bytes -= best->capacity();
    out = std::move(*best);
    kept.erase(best);
    return true;
}

}  // namespace mesk
