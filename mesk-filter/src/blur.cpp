/*
 * Blurs a layer in place by box mean, Gaussian, motion or median, with sizes read from JSON
 * params. Box, motion and median copy the source first and write into the image's own buffer, so
 * output rows never feed other rows. Colours are weighted by alpha in the means, while the median
 * leaves fully transparent pixels out of its colour ranking. The Gaussian turns to premultiplied
 * floats once a pixel is not opaque, and otherwise works on the bytes directly. Box blur and the
 * larger medians keep running window totals, so pixels must enter and leave in step with the
 * output position.
 */
#include "mesk/filter/blur.hpp"

#include "mesk/filter/limits.hpp"
#include "mesk/filter/util.hpp"
#include "mesk/support/numeric.hpp"
#include "alpha.hpp"
#include "params.hpp"
#include "kernels.hpp"
#include "pixel.hpp"
#include "scratch.hpp"
#include "watched_for.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mesk::filter {

using detail::to_byte;

namespace {

// Rows are handed out in blocks: each block sums its first window of rows once
// and then slides it down, so a block should be tall next to the window.
std::size_t row_block_height(std::uint32_t height) {
    // Aims at four blocks per thread. With 8 threads and 1000 rows, 32 blocks give (1000 + 31) /
    // 32 = 32 rows; with 100 rows the result 4 is raised to 16, so that enough rows share the cost
    // of the first window.
    std::size_t blocks = std::max<std::size_t>(1, mesk::parallel::thread_count() * 4);
    return std::max<std::size_t>(16, (height + blocks - 1) / blocks);
}

// Adds (sign 1) or takes away (sign -1) one row of pixels to column sums of
// colour x alpha and alpha.
void add_weighted_row(std::uint64_t* sums, const std::uint8_t* row, std::size_t stride, int sign) {
    for (std::size_t j = 0; j < stride; j += 4) {
        const std::uint64_t a = row[j + 3];
        for (int c = 0; c < 3; ++c) {
            // A product is at most 255 x 255 = 65025, so 64 bits have room for some 2.8e14 pixels
            // in one sum.
            const std::uint64_t v = row[j + c] * a;
            // Unsigned subtraction stays exact here because box_blur takes away only rows it has
            // added before.
            sums[j + c] = sign > 0 ? sums[j + c] + v : sums[j + c] - v;
        }
        sums[j + 3] = sign > 0 ? sums[j + 3] + a : sums[j + 3] - a;
    }
}

}  // namespace

void box_blur(Image image, const nlohmann::json& params) {
    std::uint64_t radius = params::get_unsigned(params, "radius", 3);
    if (radius == 0) return;
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    // The loops below index by width and height without bounds checks of their own, so this test
    // has to stay ahead of them.
    if (!detail::has_pixels(image.pixels.size(), width, height)) return;
    // A window wider than the layer is clipped to the whole layer anyway.
    const std::int64_t r = static_cast<std::int64_t>(std::min<std::uint64_t>(radius, std::max(width, height)));
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Later windows still need the unblurred bytes of pixels that have already been overwritten.
    const detail::Scratch<std::uint8_t> source = detail::copy_of(image.pixels);
    const std::uint8_t* src = source.data();
    std::uint8_t* out = image.pixels.data();

    // Integer sums are exact, so sliding the window along columns and rows gives
    // the same means as summing every window afresh, at a cost independent of r.
    // Colours are summed weighted by their alpha.
    const std::size_t block = row_block_height(height);
    // Rounded up, so that a shorter last block takes the leftover rows: 100 rows in blocks of 32
    // make 4 blocks, the last with 4 rows.
    const std::size_t block_count = (height + block - 1) / block;
    detail::watched_for(
        0, block_count,
        [&](std::size_t bb, std::size_t be) {
            // The column sums belong to one call of the body and are refilled for each block, so
            // blocks share no running state.
            std::vector<std::uint64_t> column(stride);
            for (std::size_t blk = bb; blk < be; ++blk) {
                const std::int64_t y_begin = static_cast<std::int64_t>(blk * block);
                const std::int64_t y_end = std::min<std::int64_t>(y_begin + block, height);
                // The window is clipped to the layer: with r = 3 and 100 rows, row 0 starts with
                // rows 0 to 3 (lo 0, hi 4), row 50 with rows 47 to 53.
                std::int64_t lo = std::max<std::int64_t>(0, y_begin - r);
                std::int64_t hi = std::min<std::int64_t>(height, y_begin + r + 1);  // exclusive
                std::fill(column.begin(), column.end(), 0);
                for (std::int64_t yy = lo; yy < hi; ++yy) add_weighted_row(column.data(), src + yy * stride, stride, 1);
                for (std::int64_t y = y_begin; y < y_end; ++y) {
                    const std::int64_t nlo = std::max<std::int64_t>(0, y - r);
                    const std::int64_t nhi = std::min<std::int64_t>(height, y + r + 1);
                    // On a block's first row neither loop runs, as that window has just been
                    // summed. Later at most one row leaves at the top and one enters at the
                    // bottom; near an edge the clipped bound stands still.
                    for (; lo < nlo; ++lo) add_weighted_row(column.data(), src + lo * stride, stride, -1);
                    for (; hi < nhi; ++hi) add_weighted_row(column.data(), src + hi * stride, stride, 1);
                    const std::uint64_t rows = static_cast<std::uint64_t>(hi - lo);
                    // Starts empty on each row and takes in columns 0 to r at x = 0. After that a
                    // pixel costs at most one column in and one out, whatever the radius.
                    std::array<std::uint64_t, 4> sum{};
                    std::int64_t xlo = 0;
                    std::int64_t xhi = 0;  // exclusive
                    std::uint8_t* dst = out + y * stride;
                    for (std::int64_t x = 0; x < width; ++x) {
                        const std::int64_t nxlo = std::max<std::int64_t>(0, x - r);
                        const std::int64_t nxhi = std::min<std::int64_t>(width, x + r + 1);
                        for (; xlo < nxlo; ++xlo)
                            for (int c = 0; c < 4; ++c) sum[c] -= column[xlo * 4 + c];
                        for (; xhi < nxhi; ++xhi)
                            for (int c = 0; c < 4; ++c) sum[c] += column[xhi * 4 + c];
                        // Counts the pixels really in the window. In the corner of a large layer
                        // with r = 3 that is 4 x 4 = 16 instead of 49, so edges are not darkened
                        // by pixels that don't exist.
                        const std::uint64_t n = rows * static_cast<std::uint64_t>(xhi - xlo);
                        detail::write_weighted_mean(dst + x * 4, src + y * stride + x * 4, sum.data(), n);
                    }
                }
            }
        },
        1);
}

void gaussian_blur(Image image, const nlohmann::json& params) {
    // The "radius" param serves as sigma, and the lower limit keeps zero and negative values away
    // from the kernel.
    float sigma = std::max(params::get_f32(params, "radius", 2.0f), 0.1f);
    if (!detail::has_pixels(image.pixels.size(), image.width, image.height)) return;
    if (!detail::fully_opaque(image.pixels)) {
        // The lambda's scope ends the blurring stage before the writing stage begins, so the two
        // ranges follow one another.
        const auto blurred = [&] {
            const progress::Stage blurring(0.0, 0.9);
            return detail::gaussian_premultiplied(image, sigma);
        }();
        const progress::Stage writing(0.9, 1.0);
        // The image still holds its original bytes at this point, which lets a pixel that comes
        // out with alpha 0 keep its former colour.
        detail::unpremultiply_keeping_hidden(blurred.view(), image.pixels);
        return;
    }
    // With alpha 255 throughout, weighting by alpha would change nothing, so the bytes are blurred
    // as they are, with one buffer as input and output.
    detail::gaussian_blur_into(image.pixels.data(), image.pixels.data(), image.width, image.height, sigma);
}

void motion_blur(Image image, const nlohmann::json& params) {
    std::uint64_t distance = params::get_unsigned(params, "distance", 10);
    // From 2 upwards, half is at least 1 and the line has samples on both sides of the pixel.
    if (distance < 2) return;
    const std::int32_t d = static_cast<std::int32_t>(std::min<std::uint64_t>(distance, kMaxMotionDistance));
    // The factor is pi / 180, from degrees to radians.
    const float theta = params::get_f32(params, "angle", 0.0f) * 0.017453292f;
    const float df = static_cast<float>(d);
    // The line's end point in whole pixels: distance 10 gives (10, 0) at 0 degrees and (7, 7) at
    // 45 degrees.
    const std::int32_t dx = mesk::saturating_cast<std::int32_t>(std::round(std::cos(theta) * df));
    const std::int32_t dy = mesk::saturating_cast<std::int32_t>(std::round(std::sin(theta) * df));
    const std::int32_t half = d / 2;
    const std::int32_t c = std::max(half, 1);
    // Odd, so that the pixel itself is the middle sample. Distances 10 and 11 both give half = 5
    // and 11 samples.
    const std::int32_t samples = 2 * half + 1;
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    if (!detail::has_pixels(image.pixels.size(), width, height)) return;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const detail::Scratch<std::uint8_t> source = detail::copy_of(image.pixels);
    const std::uint8_t* src = source.data();
    std::uint8_t* out = image.pixels.data();

    // The sample offsets are the same for every pixel.
    std::vector<std::int32_t> ox(samples), oy(samples);
    for (std::int32_t i = -half; i <= half; ++i) {
        // Runs from -dx to dx. For dx = 10 and half = 5 the offsets are -10, -8 and so on to 10;
        // for dx = 7 the positive ones are 1, 2, 4, 5, 7. Integer division truncates towards zero,
        // so the negative side mirrors them.
        ox[i + half] = (i * dx) / c;
        oy[i + half] = (i * dy) / c;
    }
    detail::for_each_row(height, [&](std::uint32_t y) {
        std::uint8_t* dst = out + y * stride;
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (std::int32_t s = 0; s < samples; ++s) {
                // A sample beyond the layer repeats the nearest edge pixel. The number of samples
                // is therefore the same everywhere, and the mean can divide by a constant.
                const std::int64_t sx = std::clamp<std::int64_t>(x + ox[s], 0, width - 1);
                const std::int64_t sy = std::clamp<std::int64_t>(static_cast<std::int64_t>(y) + oy[s], 0, height - 1);
                const std::uint8_t* p = src + sy * stride + sx * 4;
                for (int ch = 0; ch < 3; ++ch) sum[ch] += std::uint64_t{p[ch]} * p[3];
                sum[3] += p[3];
            }
            detail::write_weighted_mean(dst + x * 4, src + y * stride + x * 4, sum, static_cast<std::uint64_t>(samples));
        }
    });
}

// Gives the upper median of the first n values: for 10, 20, 30, 40 it is index 2, so 30, with no
// averaging of the middle pair. The values are reordered in the process, so callers must not rely
// on their order afterwards.
float select_median(std::span<float> values, std::size_t n) {
    n = std::min(n, values.size());
    if (n == 0) return 0.0f;
    auto mid = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(values.begin(), mid, values.begin() + static_cast<std::ptrdiff_t>(n));
    return *mid;
}

namespace {

// Windows up to this many pixels are sorted into place; larger ones keep a
// sliding histogram per channel (the values are bytes, so both give the same
// median).
constexpr std::size_t kListMedianMax = 49;

void median_rows_by_lists(const std::uint8_t* src, std::uint8_t* out, std::uint32_t width, std::uint32_t height,
                          std::int64_t r, std::size_t y_begin, std::size_t y_end) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t side = static_cast<std::size_t>(2 * r + 1);
    std::array<std::vector<float>, 4> lists;
    // Room for a full window up front, so that filling the lists never reallocates; clear() below
    // keeps the capacity.
    for (auto& l : lists) l.reserve(side * side);
    for (std::size_t y = y_begin; y < y_end; ++y) {
        const std::int64_t y0 = std::max<std::int64_t>(0, static_cast<std::int64_t>(y) - r);
        const std::int64_t y1 = std::min<std::int64_t>(height - 1, static_cast<std::int64_t>(y) + r);
        for (std::int64_t x = 0; x < width; ++x) {
            const std::int64_t x0 = std::max<std::int64_t>(0, x - r);
            const std::int64_t x1 = std::min<std::int64_t>(width - 1, x + r);
            for (auto& l : lists) l.clear();
            for (std::int64_t yy = y0; yy <= y1; ++yy)
                for (std::int64_t xx = x0; xx <= x1; ++xx) {
                    const std::uint8_t* p = src + yy * stride + xx * 4;
                    // Alpha is ranked over the whole window, transparent pixels included, so this
                    // list holds at least the pixel itself. The colour lists can stay empty, and
                    // then the source colour is kept.
                    lists[3].push_back(static_cast<float>(p[3]));
                    if (p[3] == 0) continue;  // no colour where nothing shows
                    for (int c = 0; c < 3; ++c) lists[c].push_back(static_cast<float>(p[c]));
                }
            const std::size_t at = y * stride + static_cast<std::size_t>(x) * 4;
            for (int c = 0; c < 4; ++c)
                out[at + c] = lists[c].empty() ? src[at + c] : to_byte(select_median(lists[c], lists[c].size()));
        }
    }
}

void median_rows_by_histogram(const std::uint8_t* src, std::uint8_t* out, std::uint32_t width,
                              std::uint32_t height, std::int64_t r, std::size_t y_begin, std::size_t y_end) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::array<std::array<std::uint32_t, 256>, 4> hist;
    for (std::size_t y = y_begin; y < y_end; ++y) {
        const std::int64_t y0 = std::max<std::int64_t>(0, static_cast<std::int64_t>(y) - r);
        const std::int64_t y1 = std::min<std::int64_t>(height - 1, static_cast<std::int64_t>(y) + r);
        // The histograms start afresh on each row, because y0 and y1 change and the window slides
        // only along x.
        for (auto& h : hist) h.fill(0);
        std::uint64_t shown = 0;  // pixels of the window that are not fully transparent
        auto add_column = [&](std::int64_t xx, int sign) {
            for (std::int64_t yy = y0; yy <= y1; ++yy) {
                const std::uint8_t* p = src + yy * stride + xx * 4;
                // A sign of -1 becomes the largest unsigned value, and adding that wraps round to
                // taking one away.
                hist[3][p[3]] += static_cast<std::uint32_t>(sign);
                if (p[3] == 0) continue;  // no colour where nothing shows
                for (int c = 0; c < 3; ++c) hist[c][p[c]] += static_cast<std::uint32_t>(sign);
                shown += static_cast<std::uint64_t>(static_cast<std::int64_t>(sign));
            }
        };
        std::int64_t xlo = 0;
        std::int64_t xhi = 0;  // exclusive
        for (std::int64_t x = 0; x < width; ++x) {
            const std::int64_t nlo = std::max<std::int64_t>(0, x - r);
            const std::int64_t nhi = std::min<std::int64_t>(width, x + r + 1);
            // Entering columns are added before old ones leave, and a column is removed only after
            // it was added, so no count drops below zero.
            for (; xhi < nhi; ++xhi) add_column(xhi, 1);
            for (; xlo < nlo; ++xlo) add_column(xlo, -1);
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0 + 1) * static_cast<std::uint64_t>(xhi - xlo);
            for (int c = 0; c < 4; ++c) {
                const std::uint64_t count = c == 3 ? n : shown;
                if (count == 0) {
                    out[y * stride + x * 4 + c] = src[y * stride + x * 4 + c];
                    continue;
                }
                // Finds the value at sorted index count / 2, the same pick as select_median. For
                // 10, 10, 20, 30 the rank is 2: after value 10 seen is 2, which is not above it,
                // after 20 it is 3, so the median is 20.
                const std::uint64_t rank = count / 2;
                std::uint64_t seen = 0;
                int v = 0;
                // Stops at 255 without counting that bin, since a rank not reached by 254 can only
                // lie there.
                for (; v < 255; ++v) {
                    seen += hist[c][v];
                    if (seen > rank) break;
                }
                out[y * stride + x * 4 + c] = static_cast<std::uint8_t>(v);
            }
        }
    }
}

}  // namespace

void median_filter(Image image, const nlohmann::json& params) {
    std::uint64_t radius = params::get_unsigned(params, "radius", 1);
    if (radius == 0) return;
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    if (!detail::has_pixels(image.pixels.size(), width, height)) return;
    radius = std::min<std::uint64_t>({radius, kMaxMedianRadius, std::max(width, height)});
    const std::int64_t r = static_cast<std::int64_t>(radius);
    const detail::Scratch<std::uint8_t> src = detail::copy_of(image.pixels);
    std::uint8_t* out = image.pixels.data();
    const std::size_t side = static_cast<std::size_t>(2 * r + 1);
    // Radius 3 gives 7 x 7 = 49 pixels and still uses lists; radius 4 gives 81 and goes to the
    // histograms.
    const bool by_lists = side * side <= kListMedianMax;
    // Every output pixel depends only on the source, so rows may run in any order.
    detail::watched_for(
        0, height,
        [&](std::size_t b, std::size_t e) {
            if (by_lists)
                median_rows_by_lists(src.data(), out, width, height, r, b, e);
            else
                median_rows_by_histogram(src.data(), out, width, height, r, b, e);
        },
        4);
}

}  // namespace mesk::filter
