#pragma once
// The filters' loop on the global pool, with Cancel looked at between bands:
// when the work that runs the filter is watched (mesk/support/progress.hpp)
// each chunk runs in bands, every band done is reported (the items done of
// the loop's total, within the caller's stage), and once a stop is asked for
// the bands not yet begun are skipped. The filter then ends promptly with its
// output unfinished, and apply_filter puts the pixels back. A filter of
// several passes gives each its own progress::Stage.

#include "mesk/support/parallel.hpp"
#include "mesk/support/progress.hpp"

#include <algorithm>
#include <atomic>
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
    std::atomic<std::size_t> done{0};
    const std::size_t total = end > begin ? end - begin : 0;
    mesk::parallel::parallel_for(
        begin, end,
        [&](std::size_t b, std::size_t e) {
            const std::size_t band = std::max<std::size_t>({grain, (e - b + kBandsPerChunk - 1) / kBandsPerChunk, 1});
            for (std::size_t from = b; from < e; from += band) {
                if (watch.stop_requested()) return;
                const std::size_t to = std::min(e, from + band);
                body(from, to);
                watch.report(done.fetch_add(to - from, std::memory_order_relaxed) + (to - from), total);
            }
        },
        grain);
}

}  // namespace mesk::filter::detail
