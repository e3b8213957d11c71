#include "selection/outline.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <optional>
#include <tuple>

namespace mesk::ordra_gui::selection {

namespace {

// The set pixels not visited yet, one bit each, with a count per row so that
// empty rows cost nothing. Finding the next pixel of the walk is a nearest
// search over these bits (a few words per row), not a rescan of rings and of
// the whole mask at every step.
class Remaining {
public:
    Remaining(std::span<const std::uint8_t> mask, std::uint32_t w, std::uint32_t h)
        : w_(w), h_(h), words_((std::size_t(w) + 63) / 64), bits_(words_ * h, 0), counts_(h, 0) {
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::uint8_t* row = mask.data() + std::size_t(y) * w;
            std::uint64_t* out = bits_.data() + std::size_t(y) * words_;
            std::uint32_t n = 0;
            for (std::uint32_t x = 0; x < w; ++x)
                if (row[x] != 0) {
                    out[x >> 6] |= std::uint64_t(1) << (x & 63);
                    ++n;
                }
            counts_[y] = n;
        }
    }

    bool has(std::int64_t x, std::int64_t y) const {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return false;
        return (bits_[std::size_t(y) * words_ + std::size_t(x >> 6)] >> (x & 63)) & 1;
    }

    void take(std::int64_t x, std::int64_t y) {
        bits_[std::size_t(y) * words_ + std::size_t(x >> 6)] &= ~(std::uint64_t(1) << (x & 63));
        --counts_[std::size_t(y)];
    }

    // The nearest remaining pixel to (x, y), ties broken by row, then column.
    std::optional<std::pair<std::int64_t, std::int64_t>> nearest(std::int64_t x, std::int64_t y) const {
        // The eight neighbours (the first ring) in walking order: the usual step.
        static constexpr int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                  {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
        for (const auto& d : kNeighbours)
            if (has(x + d[0], y + d[1])) return std::pair{x + d[0], y + d[1]};

        // The smallest Chebyshev distance of any remaining pixel: rows by
        // growing distance, each asked for its nearest column within the best
        // distance found so far.
        constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();
        std::int64_t best = kNone;
        for (std::int64_t dy = 0; dy <= best && (y - dy >= 0 || y + dy < h_); ++dy) {
            const std::int64_t rows[2] = {y - dy, y + dy};
            for (int i = 0; i < (dy == 0 ? 1 : 2); ++i) {
                const std::int64_t row = rows[i];
                if (row < 0 || row >= h_ || counts_[std::size_t(row)] == 0) continue;
                const std::int64_t limit = best == kNone ? std::max<std::int64_t>(w_, h_) : best;
                if (auto dx = nearest_in_row(row, x, limit)) best = std::min(best, std::max(dy, *dx));
            }
        }
        if (best == kNone) return std::nullopt;

        // Among the pixels at that distance: the top row of the ring, then
        // its left and right columns row by row, then the bottom row.
        const std::int64_t d = best;
        const std::int64_t lo = std::max<std::int64_t>(x - d, 0), hi = std::min<std::int64_t>(x + d, w_ - 1);
        if (y - d >= 0)
            if (auto fx = first_in(y - d, lo, hi)) return std::pair{*fx, y - d};
        for (std::int64_t row = std::max<std::int64_t>(y - d + 1, 0); row <= std::min<std::int64_t>(y + d - 1, h_ - 1);
             ++row) {
            if (counts_[std::size_t(row)] == 0) continue;
            if (has(x - d, row)) return std::pair{x - d, row};
            if (has(x + d, row)) return std::pair{x + d, row};
        }
        if (y + d < h_)
            if (auto fx = first_in(y + d, lo, hi)) return std::pair{*fx, y + d};
        return std::nullopt;  // not reached: the distance came from one of these
    }

private:
    const std::uint64_t* row_bits(std::int64_t y) const { return bits_.data() + std::size_t(y) * words_; }

    // The first remaining column of the row in [lo, hi].
    std::optional<std::int64_t> first_in(std::int64_t y, std::int64_t lo, std::int64_t hi) const {
        if (lo > hi) return std::nullopt;
        const std::uint64_t* r = row_bits(y);
        std::int64_t word = lo >> 6;
        std::uint64_t bits = r[word] & (~std::uint64_t(0) << (lo & 63));
        const std::int64_t last_word = hi >> 6;
        for (;;) {
            if (bits) {
                const std::int64_t col = (word << 6) + std::countr_zero(bits);
                return col <= hi ? std::optional(col) : std::nullopt;
            }
            if (++word > last_word) return std::nullopt;
            bits = r[word];
        }
    }

    // The last remaining column of the row in [lo, hi].
    std::optional<std::int64_t> last_in(std::int64_t y, std::int64_t lo, std::int64_t hi) const {
        if (lo > hi) return std::nullopt;
        const std::uint64_t* r = row_bits(y);
        std::int64_t word = hi >> 6;
        const int top = int(hi & 63);
        std::uint64_t bits = r[word] & (top == 63 ? ~std::uint64_t(0) : ((std::uint64_t(1) << (top + 1)) - 1));
        const std::int64_t first_word = lo >> 6;
        for (;;) {
            if (bits) {
                const std::int64_t col = (word << 6) + 63 - std::countl_zero(bits);
                return col >= lo ? std::optional(col) : std::nullopt;
            }
            if (--word < first_word) return std::nullopt;
            bits = r[word];
        }
    }

    // |column - x| of the row's remaining pixel nearest to x, looking no
    // further than `limit`.
    std::optional<std::int64_t> nearest_in_row(std::int64_t y, std::int64_t x, std::int64_t limit) const {
        std::optional<std::int64_t> best;
        const std::int64_t cx = std::clamp<std::int64_t>(x, 0, w_ - 1);
        if (auto r = first_in(y, cx, std::min<std::int64_t>(x + limit, w_ - 1))) best = *r - x;
        const std::int64_t reach = best ? std::min(limit, *best) : limit;
        if (auto l = last_in(y, std::max<std::int64_t>(x - reach, 0), cx)) {
            const std::int64_t d = x - *l;
            if (!best || d < *best) best = d;
        }
        return best;
    }

    std::int64_t w_, h_;
    std::size_t words_;
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> counts_;
};

}  // namespace

std::vector<std::pair<float, float>> mask_outline_paths(std::span<const std::uint8_t> mask, std::uint32_t width,
                                                        std::uint32_t height) {
    std::vector<std::pair<float, float>> path;
    const std::uint64_t size = std::uint64_t(width) * height;
    if (width == 0 || height == 0 || mask.empty() || mask.size() != size) return path;

    auto set = [&](std::int64_t x, std::int64_t y) {
        return x >= 0 && y >= 0 && x < width && y < height && mask[std::size_t(y) * width + std::size_t(x)] != 0;
    };
    // Boundary pixels: set, on the image edge or beside an unset pixel.
    std::uint64_t boundary = 0;
    std::optional<std::pair<std::int64_t, std::int64_t>> first;
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            if (!set(x, y)) continue;
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1 || !set(x - 1, y) ||
                              !set(x + 1, y) || !set(x, y - 1) || !set(x, y + 1);
            if (!edge) continue;
            ++boundary;
            if (!first) first = std::pair{x, y};
        }
    if (boundary == 0) return path;

    Remaining remaining(mask, width, height);
    path.reserve(boundary + 1);
    auto [x, y] = *first;
    remaining.take(x, y);
    path.emplace_back(float(x), float(y));
    while (path.size() < boundary) {
        const auto next = remaining.nearest(x, y);
        if (!next) break;
        std::tie(x, y) = *next;
        remaining.take(x, y);
        path.emplace_back(float(x), float(y));
    }
    path.push_back(path.front());
    return path;
}

}  // namespace mesk::ordra_gui::selection
