#include "mesk/filter/stylize.hpp"

#include "alpha.hpp"
#include "params.hpp"
#include "pixel.hpp"
#include "mesk/filter/util.hpp"
#include "mesk/support/rng.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mesk::filter {

namespace {

std::size_t at(std::uint32_t x, std::uint32_t y, std::uint32_t w) { return (static_cast<std::size_t>(y) * w + x) * 4; }

// convolve_3x3 with the colour of each neighbour weighted by its alpha: a
// neighbour lends its own colour as much as it is opaque and otherwise the
// mean colour of the window's visible pixels, so a flat stroke stays flat
// and no colour hidden under transparency comes in. A layer without
// transparency takes the plain convolution.
// Each pixel keeps its own alpha and only the colour is convolved: alpha
// through the same weights would move the layer's outline, eating one side
// and growing an opaque rim on another, hardening a soft edge and making a
// faint speck solid.
void convolve_colour(Image image, const std::array<float, 9>& weights) {
    if (detail::fully_opaque(image.pixels)) {
        image.pixels = convolve_3x3(image.pixels, image.width, image.height, weights);
        return;
    }
    const std::uint32_t w = image.width, h = image.height;
    const std::uint8_t* src = image.pixels.data();
    const auto& unit = detail::unit_table();
    PixelBytes out(image.pixels.size(), 0);
    detail::for_each_row(h, [&](std::uint32_t y) {
        const std::uint32_t rows[3] = {y == 0 ? 0 : y - 1, y, std::min(y + 1, h - 1)};
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t cols[3] = {x == 0 ? 0 : x - 1, x, std::min(x + 1, w - 1)};
            const std::uint8_t* n[9];
            std::uint32_t alpha_sum = 0;
            float mean[3] = {0, 0, 0};
            for (int k = 0; k < 9; ++k) {
                n[k] = src + at(cols[k % 3], rows[k / 3], w);
                alpha_sum += n[k][3];
                for (int c = 0; c < 3; ++c) mean[c] += static_cast<float>(n[k][c]) * static_cast<float>(n[k][3]);
            }
            std::uint8_t* o = out.data() + at(x, y, w);
            const std::uint8_t* own = src + at(x, y, w);
            o[3] = own[3];
            for (int c = 0; c < 3; ++c) {
                if (alpha_sum == 0) {
                    o[c] = own[c];
                    continue;
                }
                const float m = mean[c] / static_cast<float>(alpha_sum);
                float sum = 0.0f;
                for (int k = 0; k < 9; ++k) {
                    const float v = static_cast<float>(n[k][c]);
                    sum += (n[k][3] == 255 ? v : m + (v - m) * unit[n[k][3]]) * weights[k];
                }
                o[c] = detail::to_byte(sum);
            }
        }
    });
    image.pixels = std::move(out);
}

}  // namespace

void emboss(Image image) {
    if (!detail::has_pixels(image.pixels.size(), image.width, image.height)) return;
    convolve_colour(image, {-2, -1, 0, -1, 1, 1, 0, 1, 2});
}

void sharpen(Image image) {
    if (!detail::has_pixels(image.pixels.size(), image.width, image.height)) return;
    convolve_colour(image, {0, -1, 0, -1, 5, -1, 0, -1, 0});
}

void find_edges(Image image) {
    const std::uint32_t w = image.width, h = image.height;
    if (!detail::has_pixels(image.pixels.size(), w, h)) return;
    static constexpr float kGx[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    static constexpr float kGy[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
    const std::uint8_t* src = image.pixels.data();
    const auto& unit = detail::unit_table();
    PixelBytes out(image.pixels.size(), 0);
    // The edges of the layer as it shows over black: each colour counts by its
    // alpha (exactly its value where opaque), so transparent pixels add none.
    // Each pixel keeps its own alpha: the edges show where the layer shows,
    // and a transparent area stays transparent.
    detail::for_each_row(h, [&](std::uint32_t y) {
        const std::uint32_t rows[3] = {y == 0 ? 0 : y - 1, y, std::min(y + 1, h - 1)};
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t cols[3] = {x == 0 ? 0 : x - 1, x, std::min(x + 1, w - 1)};
            std::uint8_t* o = out.data() + at(x, y, w);
            for (int c = 0; c < 3; ++c) {
                float gx = 0, gy = 0;
                for (int k = 0; k < 9; ++k) {
                    const std::uint8_t* q = src + at(cols[k % 3], rows[k / 3], w);
                    const float v = static_cast<float>(q[c]) * unit[q[3]];
                    gx += v * kGx[k];
                    gy += v * kGy[k];
                }
                const float m = std::sqrt(gx * gx + gy * gy);
                o[c] = static_cast<std::uint8_t>(m > 255.0f ? 255.0f : m);
            }
            o[3] = src[at(x, y, w) + 3];
        }
    });
    image.pixels = std::move(out);
}

void mosaic(Image image, const nlohmann::json& p) {
    const auto s = static_cast<std::uint32_t>(params::get_unsigned(p, "size", 8));
    const std::uint32_t w = image.width, h = image.height;
    if (s == 0 || !detail::has_pixels(image.pixels.size(), w, h)) return;
    PixelBytes out(image.pixels.size(), 0);
    const std::uint8_t* src = image.pixels.data();
    for (std::uint32_t by = 0; by < h; by += std::min(s, h - by)) {
        const std::uint32_t y1 = by + std::min(s, h - by);
        for (std::uint32_t bx = 0; bx < w; bx += std::min(s, w - bx)) {
            const std::uint32_t x1 = bx + std::min(s, w - bx);
            // 64-bit sums: a block may hold more pixels than 32 bits can sum.
            // Colours count by their alpha.
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (std::uint32_t y = by; y < y1; ++y)
                for (std::uint32_t x = bx; x < x1; ++x) {
                    const std::uint8_t* q = src + at(x, y, w);
                    for (int c = 0; c < 3; ++c) sum[c] += std::uint64_t{q[c]} * q[3];
                    sum[3] += q[3];
                }
            const std::uint64_t n = std::uint64_t{x1 - bx} * (y1 - by);
            for (std::uint32_t y = by; y < y1; ++y)
                for (std::uint32_t x = bx; x < x1; ++x)
                    detail::write_weighted_mean(out.data() + at(x, y, w), src + at(x, y, w), sum, n);
        }
    }
    image.pixels = std::move(out);
}

void oil_paint(Image image, const nlohmann::json& p) {
    std::int32_t r = static_cast<std::int32_t>(static_cast<std::uint32_t>(params::get_unsigned(p, "radius", 3)));
    const std::uint32_t w = image.width, h = image.height;
    if (r <= 0 || !detail::has_pixels(image.pixels.size(), w, h)) return;
    r = std::min(r, kMaxOilPaintRadius);
    const std::uint8_t* src = image.pixels.data();
    // The intensity level of every source pixel, computed once.
    std::vector<std::uint8_t> level(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < level.size(); ++i) {
        const std::uint8_t* q = src + i * 4;
        const float in = (0.587f * q[1] + 0.299f * q[0]) + 0.114f * q[2];
        level[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>((static_cast<std::uint32_t>(in) * 16) >> 8, 15));
    }
    PixelBytes out(image.pixels.size(), 0);
    const std::int64_t wi = w, hi = h;
    // The window slides along the row: moving one pixel right drops the
    // column clamp(x - r) and adds clamp(x + 1 + r), so each step costs one
    // column in and one out instead of the whole window. The counts and sums
    // are integers, so the result is the same as summing every window.
    detail::for_each_row(h, [&](std::uint32_t y) {
        std::uint64_t sums[16][3] = {};
        std::uint64_t counts[16] = {};
        auto column = [&](std::int64_t cx, std::int64_t sign) {
            const auto xx = static_cast<std::uint32_t>(std::clamp<std::int64_t>(cx, 0, wi - 1));
            for (std::int64_t dy = -r; dy <= r; ++dy) {
                const auto yy = static_cast<std::uint32_t>(std::clamp<std::int64_t>(y + dy, 0, hi - 1));
                const std::size_t i = static_cast<std::size_t>(yy) * w + xx;
                const std::uint8_t* q = src + i * 4;
                const std::uint8_t l = level[i];
                // Each pixel counts by its alpha, so transparent ones add nothing.
                const std::int64_t a = sign * q[3];
                sums[l][0] += static_cast<std::uint64_t>(a * q[0]);
                sums[l][1] += static_cast<std::uint64_t>(a * q[1]);
                sums[l][2] += static_cast<std::uint64_t>(a * q[2]);
                counts[l] += static_cast<std::uint64_t>(a);
            }
        };
        for (std::int64_t dx = -r; dx <= r; ++dx) column(dx, 1);
        for (std::uint32_t x = 0; x < w; ++x) {
            if (x > 0) {
                column(std::int64_t{x} - 1 - r, -1);
                column(std::int64_t{x} + r, 1);
            }
            int best = 0;
            for (int l = 1; l < 16; ++l)
                if (counts[l] > counts[best]) best = l;
            std::uint8_t* o = out.data() + at(x, y, w);
            const std::uint8_t* own = src + at(x, y, w);
            for (int c = 0; c < 3; ++c)
                o[c] = counts[best] == 0 ? own[c] : static_cast<std::uint8_t>(sums[best][c] / counts[best]);
            o[3] = own[3];
        }
    });
    image.pixels = std::move(out);
}

void crystallize(Image image, const nlohmann::json& p) {
    const auto s = static_cast<std::uint32_t>(params::get_unsigned(p, "size", 16));
    const std::uint32_t w = image.width, h = image.height;
    if (s < 2 || !detail::has_pixels(image.pixels.size(), w, h)) return;
    const std::uint32_t cols = w / s + (w % s != 0), rows = h / s + (h % s != 0);
    struct Seed {
        float x, y;
        std::uint8_t c[4];
    };
    std::vector<Seed> seeds(static_cast<std::size_t>(cols) * rows);
    mesk::rng::Rng& rng = mesk::rng::thread_rng();
    const float fs = static_cast<float>(s);
    const std::uint8_t* src = image.pixels.data();
    for (std::uint32_t l = 0; l < rows; ++l) {
        for (std::uint32_t j = 0; j < cols; ++j) {
            const float u1 = static_cast<float>(rng.next_u32() >> 8) * (1.0f / 16777216.0f);
            const float u2 = static_cast<float>(rng.next_u32() >> 8) * (1.0f / 16777216.0f);
            Seed& sd = seeds[static_cast<std::size_t>(l) * cols + j];
            sd.x = std::min(u1 * fs + static_cast<float>(j) * fs, static_cast<float>(w - 1));
            sd.y = std::min(u2 * fs + static_cast<float>(l) * fs, static_cast<float>(h - 1));
            std::memcpy(sd.c, src + at(static_cast<std::uint32_t>(sd.x), static_cast<std::uint32_t>(sd.y), w), 4);
        }
    }
    // Every seed lies inside its own cell, so the nearest seed of a pixel is
    // at most two cells away: a seed three cells off is farther than the
    // pixel's own seed can be. Scanning that 5 x 5 block in list order picks
    // the same seed as scanning the whole list, ties included.
    PixelBytes out(image.pixels.size(), 0);
    detail::for_each_row(h, [&](std::uint32_t y) {
        const std::uint32_t cl = y / s;
        const std::uint32_t l0 = cl >= 2 ? cl - 2 : 0, l1 = std::min(cl + 2, rows - 1);
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t cj = x / s;
            const std::uint32_t j0 = cj >= 2 ? cj - 2 : 0, j1 = std::min(cj + 2, cols - 1);
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const Seed* best = nullptr;
            float bd = 0;
            for (std::uint32_t l = l0; l <= l1; ++l)
                for (std::uint32_t j = j0; j <= j1; ++j) {
                    const Seed& sd = seeds[static_cast<std::size_t>(l) * cols + j];
                    const float d = (fy - sd.y) * (fy - sd.y) + (fx - sd.x) * (fx - sd.x);
                    if (!best || d < bd) {
                        best = &sd;
                        bd = d;
                    }
                }
            std::memcpy(out.data() + at(x, y, w), best->c, 4);
        }
    });
    image.pixels = std::move(out);
}

void border(Image image, const nlohmann::json& p) {
    const auto s = static_cast<std::uint32_t>(params::get_unsigned(p, "size", 10));
    std::uint8_t col[4] = {0, 0, 0, 255};
    if (const nlohmann::json* list = params::get_list(p, "color")) {
        for (std::size_t i = 0; i < 4; ++i) {
            const nlohmann::json* e = i < list->size() ? &(*list)[i] : nullptr;
            if (e && e->is_number_unsigned()) col[i] = static_cast<std::uint8_t>(e->get<std::uint64_t>());
            else if (e && e->is_number_integer() && e->get<std::int64_t>() >= 0)
                col[i] = static_cast<std::uint8_t>(e->get<std::int64_t>());
            else col[i] = i == 3 ? 255 : 0;
        }
    }
    const std::uint32_t w = image.width, h = image.height;
    if (s == 0 || !detail::has_pixels(image.pixels.size(), w, h)) return;
    const std::uint32_t t = std::min(s, h);
    const std::uint32_t right = s >= w ? 0 : w - s;
    for (std::uint32_t y = 0; y < h; ++y) {
        const bool full = y < t || y >= h - t;
        for (std::uint32_t x = 0; x < w; ++x)
            if (full || x < s || x >= right) std::memcpy(image.pixels.data() + at(x, y, w), col, 4);
    }
}

}  // namespace mesk::filter
