#include "mesk/selection/magic_wand.hpp"

#include "mesk/support/parallel.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>

namespace mesk::selection {

std::expected<SelectionMask, std::string> magic_wand_mask(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                          std::uint32_t height, std::uint32_t seed_x,
                                                          std::uint32_t seed_y, std::uint8_t tolerance,
                                                          bool contiguous) {
    auto mask = new_mask(width, height);
    if (!mask) return mask;
    const auto pixel_at = [&](std::uint32_t x, std::uint32_t y) -> const std::uint8_t* {
        const std::uint64_t off = (static_cast<std::uint64_t>(y) * width + x) * 4;
        return off + 4 <= rgba.size() ? rgba.data() + off : nullptr;
    };
    if (seed_x >= width || seed_y >= height) return mask;
    const std::uint8_t* seed = pixel_at(seed_x, seed_y);
    if (!seed) return mask;
    // A fully transparent pixel shows no colour: the bytes under alpha 0 (left
    // by an eraser or a paste) do not split a transparent area.
    const auto channel = [](const std::uint8_t* p, int c) { return p[3] == 0 ? 0 : int(p[c]); };
    const int ref[4] = {channel(seed, 0), channel(seed, 1), channel(seed, 2), channel(seed, 3)};
    const auto matches = [&](const std::uint8_t* p) {
        for (int c = 0; c < 4; ++c)
            if (std::abs(channel(p, c) - ref[c]) > tolerance) return false;
        return true;
    };

    std::uint8_t* m = mask->data();
    if (!contiguous) {
        // Rows side by side: each writes only its own mask row.
        const std::uint64_t whole = rgba.size() / 4;
        parallel::parallel_for(0, height, [&](std::size_t y0, std::size_t y1) {
            for (std::size_t y = y0; y < y1; ++y) {
                const std::uint64_t start = static_cast<std::uint64_t>(y) * width;
                if (start >= whole) break;
                const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(width, whole - start));
                const std::uint8_t* p = rgba.data() + start * 4;
                std::uint8_t* row = m + start;
                for (std::uint32_t x = 0; x < n; ++x, p += 4) {
                    // Within tolerance on every channel, without branches; the
                    // colour under alpha 0 counts as nothing, as above.
                    const int shown = -int(p[3] != 0);
                    const int d0 = std::abs((int(p[0]) & shown) - ref[0]), d1 = std::abs((int(p[1]) & shown) - ref[1]);
                    const int d2 = std::abs((int(p[2]) & shown) - ref[2]), d3 = std::abs(int(p[3]) - ref[3]);
                    row[x] = std::max(std::max(d0, d1), std::max(d2, d3)) <= tolerance ? 255 : 0;
                }
            }
        }, 16);
        return mask;
    }
    // Every pixel is compared with the seed's colour, so visiting order does not
    // change the region; a pixel is marked when queued and so queued once. The
    // queue only ever holds the current front, so it stays small.
    std::deque<std::pair<std::uint32_t, std::uint32_t>> queue;
    m[static_cast<std::uint64_t>(seed_y) * width + seed_x] = 255;
    queue.emplace_back(seed_x, seed_y);
    const auto visit = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint64_t i = static_cast<std::uint64_t>(y) * width + x;
        if (m[i] != 0) return;
        const std::uint8_t* p = pixel_at(x, y);
        if (!p || !matches(p)) return;
        m[i] = 255;
        queue.emplace_back(x, y);
    };
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        if (x > 0) visit(x - 1, y);
        if (x + 1 < width) visit(x + 1, y);
        if (y > 0) visit(x, y - 1);
        if (y + 1 < height) visit(x, y + 1);
    }
    return mask;
}

}  // namespace mesk::selection
