#pragma once
// The filters' loop on the global pool, with Cancel looked at between bands:
// when the work that runs the filter is watched (mesk/support/progress.hpp)
// each chunk runs in bands, and once a stop is asked for the bands not yet
// begun are skipped. The filter then ends promptly with its output
// unfinished, and apply_filter puts the pixels back.

#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"

#include <algorithm>
#include <cstddef>

namespace mesk::filter::detail {

// Bands per chunk of the pool.
inline constexpr std::size_t kBandsPerChunk = 8;

template <typename Body>
void watched_for(std::size_t begin, std::size_t end, const Body& body, std::size_t grain = 1) {
    const mesk::progress::Handle watch = mesk::progress::here();
    if (!watch.control) {
        mesk::parallel::parallel_for(begin, end, body, grain);
        return;
    }
    mesk::parallel::parallel_for(
        begin, end,
        [&](std::size_t b, std::size_t e) {
            const std::size_t band = std::max<std::size_t>({grain, (e - b + kBandsPerChunk - 1) / kBandsPerChunk, 1});
            for (std::size_t from = b; from < e; from += band) {
                if (watch.stop_requested()) return;
                body(from, std::min(e, from + band));
            }
        },
        grain);
}

}  // namespace mesk::filter::detail
