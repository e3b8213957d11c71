/*
 * Lays RGBA effect images over a target and blurs float planes. Both layer functions first limit
 * the pixel count to what the buffers hold, then blend pixel ranges in parallel; the overlay
 * variant also leaves fully transparent target pixels alone. The blur runs a horizontal pass from
 * the plane into scratch and a vertical pass back, so the second pass depends on the first being
 * complete. Its cost per sample does not grow with the radius, because sums slide instead of being
 * recomputed.
 */
#include "mesk/fx/helpers.hpp"

#include <algorithm>
#include <cmath>

#include "buffers.hpp"
#include "mesk/blend/blend_pixel.hpp"
#include "mesk/support/parallel.hpp"
#include "plane.hpp"

namespace mesk::fx {

namespace {

// Counted in pixels, since the layer loops step by pixel; the blur loops step by row or column
// band and pass much smaller grains.
constexpr std::size_t kPixelGrain = 16384;

// The smallest of the three limits keeps the loops inside both buffers even if the caller's count
// is too large. Division drops a trailing partial pixel: 10 bytes count as 2 pixels.
std::size_t usable_pixels(std::span<const std::uint8_t> target, std::span<const std::uint8_t> image,
                          std::uint64_t pixel_count) {
    return static_cast<std::size_t>(std::min<std::uint64_t>({pixel_count, target.size() / 4, image.size() / 4}));
}

}  // namespace

void blend_effect_layer(std::span<std::uint8_t> target, std::span<const std::uint8_t> image, std::uint32_t mode,
                        float opacity, std::uint64_t pixel_count) {
    const std::size_t n = usable_pixels(target, image, pixel_count);
    // The runtime mode becomes a compile-time constant here, so the mode is chosen once per layer
    // and not once per pixel.
    blend::dispatch_blend_mode(mode, [&](auto m) {
        constexpr blend::BlendMode M = decltype(m)::value;
        parallel::parallel_for(
            0, n,
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) {
                    const std::uint8_t* src = image.data() + i * 4;
                    if (src[3] == 0) continue;
                    std::uint8_t* dst = target.data() + i * 4;
                    detail::store_px(dst,
                                     blend::blend_pixel_as<M>(detail::load_px(dst), detail::load_px(src), opacity));
                }
            },
            kPixelGrain);
    });
}

// Unlike blend_effect_layer, this skips pixels where the target's alpha is 0, so an effect cannot
// spread beyond what the target already covers. Mode 0 has its own path that mixes colour only and
// never writes the target's alpha.
void overlay_effect_layer(std::span<std::uint8_t> target, std::span<const std::uint8_t> image, std::uint32_t mode,
                          float opacity, std::uint64_t pixel_count) {
    const std::size_t n = usable_pixels(target, image, pixel_count);
    if (mode == 0) {
        parallel::parallel_for(
            0, n,
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) {
                    const std::uint8_t* src = image.data() + i * 4;
                    std::uint8_t* dst = target.data() + i * 4;
                    if (src[3] == 0 || dst[3] == 0) continue;
                    // Source alpha and opacity combine into one mixing weight: alpha 128 at
                    // opacity 0.5 gives t of about 0.251, so source 200 over target 100 becomes
                    // 125.
                    const float t = static_cast<float>(src[3]) / 255.0f * opacity;
                    if (t >= 1.0f) {
                        std::copy_n(src, 3, dst);
                        continue;
                    }
                    for (int c = 0; c < 3; ++c) {
                        const float v =
                            std::round(static_cast<float>(src[c]) * t + static_cast<float>(dst[c]) * (1.0f - t));
                        // The clamp matters when opacity is negative: t then drops below 0 and the
                        // mix can leave the byte range.
                        dst[c] = detail::to_byte(std::clamp(v, 0.0f, 255.0f));
                    }
                }
            },
            kPixelGrain);
        return;
    }
    blend::dispatch_blend_mode(mode, [&](auto m) {
        constexpr blend::BlendMode M = decltype(m)::value;
        parallel::parallel_for(
            0, n,
            [&](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) {
                    const std::uint8_t* src = image.data() + i * 4;
                    std::uint8_t* dst = target.data() + i * 4;
                    if (src[3] == 0 || dst[3] == 0) continue;
                    detail::store_px(dst,
                                     blend::blend_pixel_as<M>(detail::load_px(dst), detail::load_px(src), opacity));
                }
            },
            kPixelGrain);
    });
}

// Averages a square of up to 2 * radius + 1 samples per side. The window is cut off at the borders
// and divided by the samples it really holds, so edges do not darken: the row 10, 20, 30 with
// radius 1 becomes 15, 20, 25. Scratch must not overlap the plane, and its contents are
// overwritten. A radius of 0 or less, or a span that is too short, leaves the plane unchanged.
void detail::box_blur_in_place(std::span<float> plane, std::span<float> scratch, std::uint32_t width,
                               std::uint32_t height, std::int32_t radius) {
    const std::size_t w = width;
    const std::size_t h = height;
    if (radius <= 0 || w == 0 || h == 0 || plane.size() < w * h || scratch.size() < w * h) return;
    const std::size_t r = static_cast<std::size_t>(radius);
    std::span<float> mid = scratch;
    std::span<float> out = plane;

    // Horizontal: a running sum over the window of each row. Sums are kept in
    // double so that sliding over long rows does not drift, and a window of
    // zeros gives exactly 0 (callers tell "reached by the blur" from "not").
    parallel::parallel_for(
        0, h,
        [&](std::size_t y0, std::size_t y1) {
            for (std::size_t y = y0; y < y1; ++y) {
                const float* row = plane.data() + y * w;
                float* dst = mid.data() + y * w;
                double sum = 0.0;
                std::size_t count = 0;
                // Adding and later subtracting floats can leave a tiny residue in the sum, so this
                // count, not the sum, decides when the output is exactly 0.
                std::size_t live = 0;  // non-zero samples in the window
                // Fills the window for x = 0, which has no left half; the bound stops at the row's
                // end when the radius exceeds the width.
                for (std::size_t x = 0; x <= std::min(r, w - 1); ++x) {
                    sum += row[x];
                    ++count;
                    live += row[x] != 0.0f;
                }
                for (std::size_t x = 0; x < w; ++x) {
                    dst[x] = live == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(count));
                    // Moves the window on for x + 1 after the current result is written. With w =
                    // 5 and r = 1, x = 2 adds column 4 and drops column 1, leaving 2 to 4 for x =
                    // 3.
                    if (x + r + 1 < w) {
                        sum += row[x + r + 1];
                        ++count;
                        live += row[x + r + 1] != 0.0f;
                    }
                    if (x >= r) {
                        sum -= row[x - r];
                        --count;
                        live -= row[x - r] != 0.0f;
                    }
                }
            }
        },
        16);

    // Vertical: running column sums, a band of columns per task so every row
    // is read in order.
    constexpr std::size_t kBand = 256;
    // Rounded up so a narrower last band covers the remainder: width 600 gives 3 bands, the last
    // 88 columns wide.
    const std::size_t bands = (w + kBand - 1) / kBand;
    parallel::parallel_for(
        0, bands,
        [&](std::size_t b0, std::size_t b1) {
            std::vector<double> sums(kBand);
            std::vector<std::uint32_t> live(kBand);
            for (std::size_t b = b0; b < b1; ++b) {
                const std::size_t x0 = b * kBand;
                const std::size_t bw = std::min(kBand, w - x0);
                // The buffers are reused for each band a task handles, so totals from the previous
                // band must be cleared.
                std::fill(sums.begin(), sums.end(), 0.0);
                std::fill(live.begin(), live.end(), 0u);
                std::size_t count = 0;
                for (std::size_t y = 0; y <= std::min(r, h - 1); ++y) {
                    const float* row = mid.data() + y * w + x0;
                    for (std::size_t x = 0; x < bw; ++x) {
                        sums[x] += row[x];
                        live[x] += row[x] != 0.0f;
                    }
                    ++count;
                }
                for (std::size_t y = 0; y < h; ++y) {
                    // Writing over the plane is possible because this pass reads only from mid,
                    // including the rows that leave the window later.
                    float* dst = out.data() + y * w + x0;
                    // One count serves the whole band, as its columns always have the same rows in
                    // their windows.
                    const double c = static_cast<double>(count);
                    for (std::size_t x = 0; x < bw; ++x) dst[x] = live[x] == 0 ? 0.0f : static_cast<float>(sums[x] / c);
                    if (y + r + 1 < h) {
                        const float* add = mid.data() + (y + r + 1) * w + x0;
                        for (std::size_t x = 0; x < bw; ++x) {
                            sums[x] += add[x];
                            live[x] += add[x] != 0.0f;
                        }
                        ++count;
                    }
                    if (y >= r) {
                        const float* sub = mid.data() + (y - r) * w + x0;
                        for (std::size_t x = 0; x < bw; ++x) {
                            sums[x] -= sub[x];
                            live[x] -= sub[x] != 0.0f;
                        }
                        --count;
                    }
                }
            }
        },
        1);
}

// Copying variant that leaves the input untouched. Samples beyond width * height are dropped; a
// plane shorter than that comes back as an unblurred copy of its own length.
std::vector<float> box_blur_plane(std::span<const float> plane, std::uint32_t width, std::uint32_t height,
                                  std::int32_t radius) {
    const std::size_t n = std::min(plane.size(), static_cast<std::size_t>(width) * height);
    auto out = detail::plane_of<float>(n);
    std::copy_n(plane.begin(), n, out.begin());
    if (radius <= 0 || n < static_cast<std::size_t>(width) * height) return out;
    auto scratch = detail::plane_of<float>(n);
    detail::box_blur_in_place(out, scratch, width, height, radius);
    return out;
}

}  // namespace mesk::fx
