// Tracing a selection mask into the closed point path the Stroke command follows.
#include "selection/outline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

using mesk::ordra_gui::selection::mask_outline_paths;

namespace {

using Path = std::vector<std::pair<float, float>>;

// The walk read literally: neighbours, then rings of growing radius scanned
// row by row, then the whole mask, rescanned at every step.
Path reference_walk(const std::vector<std::uint8_t>& mask, std::int64_t w, std::int64_t h) {
    auto set = [&](std::int64_t x, std::int64_t y) { return x >= 0 && y >= 0 && x < w && y < h && mask[y * w + x]; };
    std::size_t n = 0;
    std::optional<std::pair<std::int64_t, std::int64_t>> first;
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x)
            if (set(x, y) && (x == 0 || y == 0 || x == w - 1 || y == h - 1 || !set(x - 1, y) || !set(x + 1, y) ||
                              !set(x, y - 1) || !set(x, y + 1))) {
                ++n;
                if (!first) first = std::pair{x, y};
            }
    Path path;
    if (n == 0) return path;
    std::vector<bool> visited(mask.size());
    auto [x, y] = *first;
    visited[y * w + x] = true;
    path.emplace_back(float(x), float(y));
    auto free = [&](std::int64_t px, std::int64_t py) { return set(px, py) && !visited[py * w + px]; };
    while (path.size() < n) {
        std::optional<std::pair<std::int64_t, std::int64_t>> next;
        const std::int64_t nb[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        for (auto& d : nb)
            if (!next && free(x + d[0], y + d[1])) next = std::pair{x + d[0], y + d[1]};
        for (std::int64_t r = 1; !next && r <= std::max(w, h); ++r)
            for (std::int64_t py = y - r; !next && py <= y + r; ++py)
                for (std::int64_t px = x - r; !next && px <= x + r; ++px)
                    if (std::max(std::abs(px - x), std::abs(py - y)) == r && free(px, py)) next = std::pair{px, py};
        for (std::int64_t i = 0; !next && i < w * h; ++i)
            if (free(i % w, i / w)) next = std::pair{i % w, i / w};
        if (!next) break;
        std::tie(x, y) = *next;
        visited[y * w + x] = true;
        path.emplace_back(float(x), float(y));
    }
    path.push_back(path.front());
    return path;
}

}  // namespace

TEST(MaskOutline, FullThreeByThreeWalksItsEightBoundaryPixels) {
    const Path path = mask_outline_paths(std::vector<std::uint8_t>(9, 255), 3, 3);
    // Eight points (the walk passes the centre once), closed by the first.
    EXPECT_EQ(path, (Path{{0, 0}, {1, 0}, {2, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 1}, {0, 0}}));
}

TEST(MaskOutline, EmptyAndMismatchedMasksGiveNoPath) {
    EXPECT_TRUE(mask_outline_paths(std::vector<std::uint8_t>(9, 0), 3, 3).empty());
    EXPECT_TRUE(mask_outline_paths({}, 3, 3).empty());
    EXPECT_TRUE(mask_outline_paths(std::vector<std::uint8_t>(9, 1), 0, 3).empty());
    EXPECT_TRUE(mask_outline_paths(std::vector<std::uint8_t>(8, 1), 3, 3).empty());
    EXPECT_EQ(mask_outline_paths(std::vector<std::uint8_t>{0, 0, 7, 0}, 2, 2), (Path{{0, 1}, {0, 1}}));
}

TEST(MaskOutline, KeepsTheVisitingOrderOfTheRingSearch) {
    // Fragmented masks whose walks jump between pieces, at distances where
    // ties between rows and columns decide the order.
    std::mt19937 rng(7);
    for (int round = 0; round < 80; ++round) {
        // Small masks, then rows wider than a few 64-pixel words with sparse pieces.
        const bool wide = round >= 60;
        const std::int64_t w = wide ? 100 + rng() % 160 : 1 + rng() % 23, h = 1 + rng() % 19;
        const unsigned per_mille = wide ? 2 + rng() % 20 : 100 * (1 + rng() % 6);
        std::vector<std::uint8_t> mask(std::size_t(w * h));
        for (auto& m : mask) m = (rng() % 1000 < per_mille) ? std::uint8_t(1 + rng() % 255) : 0;
        if (round % 3 == 0)  // a solid block with a few holes
            for (std::int64_t y = h / 4; y < h * 3 / 4; ++y)
                for (std::int64_t x = w / 4; x < w * 3 / 4; ++x) mask[std::size_t(y * w + x)] = rng() % 9 ? 255 : 0;
        EXPECT_EQ(mask_outline_paths(mask, std::uint32_t(w), std::uint32_t(h)), reference_walk(mask, w, h))
            << "round " << round << " (" << w << " x " << h << ")";
    }
}

TEST(MaskOutline, FarPiecesAreReachedAcrossWideRows) {
    // Pieces more than 64 columns apart, on rows that are otherwise empty.
    const std::int64_t w = 300, h = 40;
    std::vector<std::uint8_t> mask(std::size_t(w * h));
    for (auto [x, y] : {std::pair{2, 3}, {290, 3}, {150, 39}, {0, 20}, {299, 0}, {140, 38}, {141, 38}})
        mask[std::size_t(y * w + x)] = 1;
    const Path path = mask_outline_paths(mask, std::uint32_t(w), std::uint32_t(h));
    EXPECT_EQ(path, reference_walk(mask, w, h));
    EXPECT_EQ(path.size(), 8u);
}
