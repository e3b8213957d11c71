/*
 * Measures the visible, selected pixels in 256-bin histograms, finds a low and a high cut level by
 * rank, and stretches the colours linearly between them. auto_tone cuts each colour channel on its
 * own, auto_contrast uses one luminance range for all three, and auto_color first evens out the
 * channel medians with gains, then stretches by the luminance of the result. Measuring has to
 * finish before rewriting starts, because the pixels are overwritten in place. Alpha decides which
 * pixels count but is never written.
 */
#include "mesk/filter/auto_adjust.hpp"

#include "mask_check.hpp"
#include "params.hpp"
#include "pixel.hpp"
#include "watched_for.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace mesk::filter {

namespace {

using Histogram = std::array<std::uint64_t, 256>;

// Borrowed pointers into the layer's buffer and the mask; neither may be resized or freed while
// this is in use.
struct Counted {
    std::uint8_t* pixels;
    const std::uint8_t* mask;  // null: no mask
    std::size_t count;         // pixels that may be counted

    // Counting and rewriting share this test, so exactly the measured pixels are changed.
    bool counts(std::size_t i) const { return pixels[i * 4 + 3] != 0 && (!mask || mask[i] != 0); }
};

Counted counted_pixels(Image& image, const Mask& mask) {
    std::size_t count = image.pixels.size() / 4;
    // The shorter length wins, which keeps mask[i] within bounds.
    if (mask) count = std::min(count, mask->size());
    return {image.pixels.data(), mask ? mask->data() : nullptr, count};
}

// Runs body(begin, end, local) over chunks, each with its own zeroed histograms
// that are then added to `total`. Integer sums, so chunking cannot change them.
template <std::size_t N, typename Body>
void gather(std::size_t count, std::array<Histogram, N>& total, const Body& body) {
    // Callers pass their histograms uninitialised, so they are cleared here.
    for (auto& h : total) h.fill(0);
    std::mutex lock;
    detail::watched_for(
        0, count,
        [&](std::size_t b, std::size_t e) {
            std::array<Histogram, N> local{};
            body(b, e, local);
            // Only the merge is locked; body fills its local histograms without contention.
            std::lock_guard guard(lock);
            for (std::size_t k = 0; k < N; ++k)
                for (int v = 0; v < 256; ++v) total[k][v] += local[k][v];
        },
        65536);
}

// Rewrites every counted pixel through f(p, out3); true when a byte changed.
template <typename F>
bool rewrite(const Counted& px, const F& f) {
    std::atomic<bool> changed{false};
    detail::watched_for(
        0, px.count,
        [&](std::size_t b, std::size_t e) {
            bool local = false;
            for (std::size_t i = b; i < e; ++i) {
                if (!px.counts(i)) continue;
                std::uint8_t* p = px.pixels + i * 4;
                // A separate buffer lets f read all the old channels before any of them is
                // overwritten.
                std::uint8_t out[3];
                f(p, out);
                for (int c = 0; c < 3; ++c) {
                    local |= out[c] != p[c];
                    p[c] = out[c];
                }
            }
            // Chunks only ever store true, so the order of their stores does not matter.
            if (local) changed.store(true, std::memory_order_relaxed);
        },
        65536);
    return changed.load();
}

// The weights sum to 1 and apply to the stored bytes directly, without conversion to linear light.
std::uint8_t luminance(float r, float g, float b) { return detail::to_byte(0.2126f * r + 0.7152f * g + 0.0722f * b); }

// The cap of 49 percent keeps the low cut's share below the high cut's. The default 0.5 gives
// 0.005.
double clip_fraction(const nlohmann::json& params) {
    return std::clamp(params::get_real(params, "clip_percent", 0.5), 0.0, 49.0) / 100.0;
}

struct Ranks {
    std::uint64_t lo;
    std::uint64_t hi;
};

// Zero-based ranks of the two cuts among n sorted values; n must be at least 1, or n - 1 wraps.
// With n = 1001 and w = 0.005 they are 5 and 995.
Ranks clip_ranks(double w, std::uint64_t n) {
    const double last = static_cast<double>(n - 1);
    return {static_cast<std::uint64_t>(std::round(w * last)), static_cast<std::uint64_t>(std::round((1.0 - w) * last))};
}

// The level at a zero-based rank in sorted order: the first whose running count exceeds it. With
// three pixels at 10 and two at 20, rank 2 gives 10 and rank 3 gives 20.
int percentile(const Histogram& h, std::uint64_t rank) {
    std::uint64_t sum = 0;
    for (int v = 0; v < 256; ++v) {
        sum += h[v];
        if (sum > rank) return v;
    }
    return 255;
}

std::uint64_t total(const Histogram& h) {
    std::uint64_t n = 0;
    for (auto c : h) n += c;
    return n;
}

// Maps lo to 0 and hi to 255, clipping levels beyond them; lo < hi is required, since the
// difference is the divisor. With lo 50 and hi 200, 100 becomes 85.
std::uint8_t stretch(float x, int lo, int hi) {
    const float s = (x - static_cast<float>(lo)) * 255.0f / static_cast<float>(hi - lo);
    return detail::to_byte(std::clamp(s, 0.0f, 255.0f));
}

void channel_histograms(const Counted& px, std::array<Histogram, 3>& hist) {
    gather<3>(px.count, hist, [&](std::size_t b, std::size_t e, std::array<Histogram, 3>& local) {
        for (std::size_t i = b; i < e; ++i) {
            if (!px.counts(i)) continue;
            const std::uint8_t* p = px.pixels + i * 4;
            for (int c = 0; c < 3; ++c) local[c][p[c]]++;
        }
    });
}

}  // namespace

std::expected<bool, std::string> auto_tone(Image image, const nlohmann::json& params, Mask mask) {
    if (auto err = detail::check_mask(image, mask)) return std::unexpected(*err);
    const Counted px = counted_pixels(image, mask);
    std::array<Histogram, 3> hist;
    channel_histograms(px, hist);
    // Each counted pixel adds one entry to every channel, so any one channel's total is the pixel
    // count.
    const std::uint64_t n = total(hist[0]);
    if (n == 0) return false;
    const Ranks ranks = clip_ranks(clip_fraction(params), n);
    int lo[3], hi[3];
    for (int c = 0; c < 3; ++c) {
        lo[c] = percentile(hist[c], ranks.lo);
        hi[c] = percentile(hist[c], ranks.hi);
    }
    return rewrite(px, [&](const std::uint8_t* p, std::uint8_t* out) {
        // A channel whose cuts coincide, such as a flat one, stays as it is while the others are
        // still stretched.
        for (int c = 0; c < 3; ++c) out[c] = lo[c] < hi[c] ? stretch(static_cast<float>(p[c]), lo[c], hi[c]) : p[c];
    });
}

std::expected<bool, std::string> auto_color(Image image, const nlohmann::json& params, Mask mask) {
    if (auto err = detail::check_mask(image, mask)) return std::unexpected(*err);
    const Counted px = counted_pixels(image, mask);
    std::array<Histogram, 3> hist;
    channel_histograms(px, hist);
    const std::uint64_t n = total(hist[0]);
    if (n == 0) return false;
    std::atomic<bool> colourful{false};
    detail::watched_for(
        0, px.count,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) {
                if (!px.counts(i)) continue;
                const std::uint8_t* p = px.pixels + i * 4;
                if (p[0] != p[1] || p[1] != p[2]) {
                    colourful.store(true, std::memory_order_relaxed);
                    // Ends this chunk only; one coloured pixel is enough to settle the question.
                    return;
                }
            }
        },
        65536);
    // Purely grey content is left alone entirely, without even the luminance stretch.
    if (!colourful.load()) return false;

    // For an even count this picks the upper middle value: n = 4 gives rank 2, the third.
    const std::uint64_t median_rank = static_cast<std::uint64_t>(std::round(static_cast<double>(n - 1) * 0.5));
    float med[3];
    for (int c = 0; c < 3; ++c) med[c] = static_cast<float>(percentile(hist[c], median_rank));
    const float t = (med[0] + med[1] + med[2]) / 3.0f;
    if (t <= 0.0f) return false;
    const float u = static_cast<float>(std::clamp(params::get_real(params, "max_gain", 2.0), 1.0, 4.0));
    float gain[3];
    // Gains pull each median towards their mean t, within 1/u..u. Medians 100, 120 and 140 give t
    // = 120 and gains of 1.2, 1 and about 0.857. A median of 0 takes the largest gain instead of
    // dividing by zero.
    for (int c = 0; c < 3; ++c) gain[c] = med[c] == 0.0f ? u : std::clamp(t / med[c], 1.0f / u, u);
    auto gained = [&](const std::uint8_t* p, std::uint8_t* out) {
        for (int c = 0; c < 3; ++c) out[c] = detail::to_byte(static_cast<float>(p[c]) * gain[c]);
    };

    std::array<Histogram, 1> lum;
    // Measures the colours as they will be after the gains, though nothing has been written yet,
    // so the cuts fit what the rewrite stretches.
    gather<1>(px.count, lum, [&](std::size_t b, std::size_t e, std::array<Histogram, 1>& local) {
        for (std::size_t i = b; i < e; ++i) {
            if (!px.counts(i)) continue;
            std::uint8_t g[3];
            gained(px.pixels + i * 4, g);
            local[0][luminance(g[0], g[1], g[2])]++;
        }
    });
    const Ranks ranks = clip_ranks(clip_fraction(params), n);
    const int lo = percentile(lum[0], ranks.lo);
    const int hi = percentile(lum[0], ranks.hi);
    return rewrite(px, [&](const std::uint8_t* p, std::uint8_t* out) {
        gained(p, out);
        // Without a usable range the gains still apply and only the stretch is dropped.
        if (lo < hi)
            for (int c = 0; c < 3; ++c) out[c] = stretch(static_cast<float>(out[c]), lo, hi);
    });
}

std::expected<bool, std::string> auto_contrast(Image image, const nlohmann::json& params, Mask mask) {
    if (auto err = detail::check_mask(image, mask)) return std::unexpected(*err);
    const Counted px = counted_pixels(image, mask);
    std::array<Histogram, 1> lum;
    gather<1>(px.count, lum, [&](std::size_t b, std::size_t e, std::array<Histogram, 1>& local) {
        for (std::size_t i = b; i < e; ++i) {
            if (!px.counts(i)) continue;
            const std::uint8_t* p = px.pixels + i * 4;
            local[0][luminance(p[0], p[1], p[2])]++;
        }
    });
    const std::uint64_t n = total(lum[0]);
    if (n == 0) return false;
    const Ranks ranks = clip_ranks(clip_fraction(params), n);
    const int lo = percentile(lum[0], ranks.lo);
    const int hi = percentile(lum[0], ranks.hi);
    // A single luminance level leaves nothing to stretch, and going on would divide by zero.
    if (lo >= hi) return false;
    return rewrite(px, [&](const std::uint8_t* p, std::uint8_t* out) {
        // The cuts come from luminance, so a single channel may lie outside them and clip to 0 or
        // 255.
        for (int c = 0; c < 3; ++c) out[c] = stretch(static_cast<float>(p[c]), lo, hi);
    });
}

}  // namespace mesk::filter
