#include "mesk/filter/util.hpp"

#include "mesk/filter/limits.hpp"
#include "mesk/support/numeric.hpp"
#include "kernels.hpp"
#include "pixel.hpp"
#include "scratch.hpp"
#include "watched_for.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace mesk::filter {

using detail::to_byte;

PixelBytes convolve_3x3(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                       std::uint32_t height, const std::array<float, 9>& weights) {
    PixelBytes out(pixels.size(), 0);
    if (!detail::has_pixels(pixels.size(), width, height)) return out;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    detail::for_each_row(height, [&](std::uint32_t y) {
        const std::uint32_t rows[3] = {y == 0 ? 0 : y - 1, y, std::min(y + 1, height - 1)};
        std::uint8_t* dst = out.data() + y * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t cols[3] = {x == 0 ? 0 : x - 1, x, std::min(x + 1, width - 1)};
            for (int c = 0; c < 4; ++c) {
                float sum = 0.0f;
                for (int k = 0; k < 9; ++k) {
                    std::size_t at = rows[k / 3] * stride + static_cast<std::size_t>(cols[k % 3]) * 4 + c;
                    sum += static_cast<float>(pixels[at]) * weights[k];
                }
                dst[static_cast<std::size_t>(x) * 4 + c] = to_byte(sum);
            }
        }
    });
    return out;
}

std::vector<float> gaussian_kernel(float sigma) {
    if (!(sigma <= kMaxGaussianSigma)) sigma = kMaxGaussianSigma;  // also NaN
    float rf = std::ceil(3.0f * sigma);
    std::uint32_t r = rf >= 1.0f ? static_cast<std::uint32_t>(rf) : 1;
    std::vector<float> w(2 * static_cast<std::size_t>(r) + 1);
    float sum = 0.0f;
    for (std::size_t i = 0; i < w.size(); ++i) {
        float d = (static_cast<float>(i) - static_cast<float>(r)) / sigma;
        w[i] = std::exp(-0.5f * d * d);
    }
    for (float v : w) sum += v;
    for (float& v : w) v /= sum;
    return w;
}

namespace detail {

// Wider vectors where the processor has them; without fused multiply-add the
// results are the same bytes either way.
__attribute__((target_clones("avx512f", "avx2", "default"))) void add_scaled(float* __restrict acc, const float* __restrict s,
                                                                   float w, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) acc[j] += w * s[j];
}

__attribute__((target_clones("avx512f", "avx2", "default"))) void add_scaled_bytes(float* __restrict acc,
                                                                         const std::uint8_t* __restrict s, float w,
                                                                         std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) acc[j] += w * static_cast<float>(s[j]);
}

__attribute__((target_clones("avx512f", "avx2", "default"))) void add_values(float* __restrict acc, const float* __restrict s,
                                                                   std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) acc[j] += s[j];
}

void gaussian_blur_into(const std::uint8_t* src, std::uint8_t* dst, std::uint32_t width, std::uint32_t height,
                        float sigma) {
    if (width == 0 || height == 0) return;
    const std::vector<float> w = gaussian_kernel(sigma);
    const std::size_t r = w.size() / 2;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    Scratch<std::uint8_t> mid(stride * height);

    // Horizontal: each row is widened to floats with r repeated edge pixels on
    // either side, so the taps need no clamping. The sums run tap by tap, so
    // every value still adds its weights in index order.
    std::optional<progress::Stage> stage(std::in_place, 0.0, 0.5);
    detail::watched_for(
        0, height,
        [&](std::size_t b, std::size_t e) {
            std::vector<float> line((width + 2 * r) * 4);
            std::vector<float> acc(stride);
            for (std::size_t y = b; y < e; ++y) {
                const std::uint8_t* row = src + y * stride;
                for (std::size_t x = 0; x < width + 2 * r; ++x) {
                    std::size_t sx = x < r ? 0 : std::min<std::size_t>(x - r, width - 1);
                    for (int c = 0; c < 4; ++c) line[x * 4 + c] = static_cast<float>(row[sx * 4 + c]);
                }
                // Channels interleave, so tap i of value j is 4 * i further on.
                std::fill(acc.begin(), acc.end(), 0.0f);
                for (std::size_t i = 0; i < w.size(); ++i) add_scaled(acc.data(), line.data() + i * 4, w[i], stride);
                std::uint8_t* out = mid.data() + y * stride;
                for (std::size_t j = 0; j < stride; ++j) out[j] = to_byte(acc[j]);
            }
        },
        1);

    // Vertical: tap i of row y reads row clamp(y + i - r) of the rounded
    // horizontal result, so dst may be the source. Each run of rows is walked
    // one strip of columns at a time, so neighbouring rows find the strip's
    // source rows still in cache.
    constexpr std::size_t kStrip = 2048;
    stage.emplace(0.5, 1.0);
    detail::watched_for(
        0, height,
        [&](std::size_t b, std::size_t e) {
            std::vector<float> acc(std::min(stride, kStrip));
            for (std::size_t x0 = 0; x0 < stride; x0 += kStrip) {
                const std::size_t n = std::min(kStrip, stride - x0);
                for (std::size_t y = b; y < e; ++y) {
                    std::fill(acc.begin(), acc.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
                    for (std::size_t i = 0; i < w.size(); ++i) {
                        std::int64_t sy = static_cast<std::int64_t>(y + i) - static_cast<std::int64_t>(r);
                        sy = std::clamp<std::int64_t>(sy, 0, height - 1);
                        add_scaled_bytes(acc.data(), mid.data() + static_cast<std::size_t>(sy) * stride + x0, w[i], n);
                    }
                    std::uint8_t* out = dst + y * stride + x0;
                    for (std::size_t j = 0; j < n; ++j) out[j] = to_byte(acc[j]);
                }
            }
        },
        8);
}

}  // namespace detail

PixelBytes gaussian_blur_rgba(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                              float sigma) {
    const std::size_t needed = static_cast<std::size_t>(width) * height * 4;
    if (pixels.size() < needed) return large_buffer::make(pixels.size(), 0);
    // Every byte up to `needed` is written by the blur; a buffer from the pool
    // or faulted in on the pool's threads, not zeroed by this one first.
    PixelBytes out = large_buffer::make_for_overwrite(pixels.size());
    if (needed < out.size()) std::memset(out.data() + needed, 0, out.size() - needed);
    detail::gaussian_blur_into(pixels.data(), out.data(), width, height, sigma);
    return out;
}

std::uint32_t sample_bilinear(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                              float x, float y) {
    if (!detail::has_pixels(pixels.size(), width, height)) return 0;
    // Before the first pixel the edge pixel repeats, as after the last one;
    // otherwise the fraction of a negative position would blend in the second.
    if (x < 0.0f) x = 0.0f;
    if (y < 0.0f) y = 0.0f;
    const float fx0 = std::floor(x);
    const float fy0 = std::floor(y);
    const float tx = x - fx0;
    const float ty = y - fy0;
    const std::int64_t x0 = std::clamp<std::int64_t>(mesk::saturating_cast<std::int32_t>(fx0), 0, width - 1);
    const std::int64_t y0 = std::clamp<std::int64_t>(mesk::saturating_cast<std::int32_t>(fy0), 0, height - 1);
    const std::int64_t x1 = std::min<std::int64_t>(x0 + 1, width - 1);
    const std::int64_t y1 = std::min<std::int64_t>(y0 + 1, height - 1);
    auto at = [&](std::int64_t px, std::int64_t py, int c) {
        return static_cast<float>(pixels[(static_cast<std::size_t>(py) * width + static_cast<std::size_t>(px)) * 4 + c]);
    };
    std::uint32_t packed = 0;
    for (int c = 0; c < 4; ++c) {
        float top = at(x0, y0, c) * (1.0f - tx) + at(x1, y0, c) * tx;
        float bottom = at(x0, y1, c) * (1.0f - tx) + at(x1, y1, c) * tx;
        float v = top * (1.0f - ty) + bottom * ty;
        packed |= static_cast<std::uint32_t>(to_byte(v)) << (8 * c);
    }
    return packed;
}

}  // namespace mesk::filter
