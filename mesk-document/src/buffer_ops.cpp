/*
 * Works on interleaved byte buffers in three ways: it turns or mirrors them, resamples them to a
 * new size, and places them unscaled on another canvas. Each exported function first checks the
 * byte sizes and the source length, then allocates inside a try block, so a failed allocation
 * comes back as an error string instead of an exception. Both resampling functions end in
 * resample_channels, which builds one weight table per axis with make_taps and runs a vertical
 * pass into floats, then a horizontal pass into bytes. Sources are only read, results are new
 * buffers, and nothing is kept between calls.
 */
#include "mesk/document/buffer_ops.hpp"

#include "mesk/support/numeric.hpp"
#include "mesk/support/parallel.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace mesk::document {

namespace {

// Returned both for a size that fails the check and for an allocation that throws, so the text
// does not tell a caller which of the two happened.
constexpr const char* kOverflow = "pixel buffer size overflow";

// Byte size of a buffer, or nothing when it overflows or exceeds what the
// editor ever allocates.
std::optional<std::uint64_t> buffer_bytes(std::uint32_t w, std::uint32_t h, std::uint32_t bpp) {
    return checked_buffer_size(w, h, bpp);
}

// --- resampling kernels -------------------------------------------------

float sinc(float x) {
    // The limit at zero is 1; without this line the division would be 0 / 0 and the NaN would
    // spread through the weight sum.
    if (x == 0.0f) return 1.0f;
    const float a = x * std::numbers::pi_v<float>;
    return std::sin(a) / a;
}

// Weight of a sample at distance x from the output centre, with x already divided by the widening
// factor. The values need not add up to 1, because make_taps divides them by their sum.
float kernel(ResampleFilter f, float x) {
    const float ax = std::fabs(x);
    switch (f) {
        case ResampleFilter::NearestNeighbor:
            return ax <= 0.5f ? 1.0f : 0.0f;
        case ResampleFilter::Bilinear:
            return ax < 1.0f ? 1.0f - ax : 0.0f;
        case ResampleFilter::Bicubic: {
            // Catmull-Rom: the cubic of the B = 0, C = 0.5 family.
            if (ax < 1.0f) return (9.0f * ax * ax * ax - 15.0f * ax * ax + 6.0f) / 6.0f;
            // Both pieces give 0 at ax = 1, so the curve has no jump there, and this one reaches 0
            // again at 2. In between it is negative, about -0.06 at 1.5, so a filtered value can
            // fall below 0 or exceed 255 until to_byte clamps it.
            if (ax < 2.0f) return (-3.0f * ax * ax * ax + 15.0f * ax * ax - 24.0f * ax + 12.0f) / 6.0f;
            return 0.0f;
        }
        case ResampleFilter::Lanczos3:
        default:
            return ax < 3.0f ? sinc(x) * sinc(x / 3.0f) : 0.0f;
    }
}

float support(ResampleFilter f) {
    switch (f) {
        case ResampleFilter::NearestNeighbor: return 0.0f;
        case ResampleFilter::Bilinear: return 1.0f;
        case ResampleFilter::Bicubic: return 2.0f;
        case ResampleFilter::Lanczos3:
        default: return 3.0f;
    }
}

// The taps of one output index along one axis: the first source index and
// normalised weights. Widening the kernel by the ratio when shrinking makes
// every source sample contribute (area-like averaging).
struct Taps {
    // One entry per output index here and in count and offset. The weights of output o are
    // weights[offset[o]] up to offset[o] + count[o]; the offset is stored because windows cut at
    // an edge have fewer taps.
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> count;
    std::vector<std::uint32_t> offset;  // into weights
    std::vector<float> weights;
};

// Needs src and dst above zero. Example: 4 samples to 2 with Bilinear gives ratio 2 and support 2;
// output 0 has centre 1.0 and window [0, 3), kernel values 0.75, 0.75, 0.25, and after division by
// 1.75 the weights 3/7, 3/7, 1/7.
Taps make_taps(std::uint32_t src, std::uint32_t dst, ResampleFilter f) {
    Taps t;
    t.first.resize(dst);
    t.count.resize(dst);
    t.offset.resize(dst);
    const float ratio = static_cast<float>(src) / static_cast<float>(dst);
    // Never below 1: when enlarging, the kernel keeps its own width and interpolates between
    // neighbours instead of shrinking until it misses samples.
    const float sratio = ratio < 1.0f ? 1.0f : ratio;
    const float src_support = support(f) * sratio;
    for (std::uint32_t o = 0; o < dst; ++o) {
        const float centre = (static_cast<float>(o) + 0.5f) * ratio;
        std::int64_t left = static_cast<std::int64_t>(std::floor(centre - src_support));
        // The two clamps keep the window inside the source and at least one sample wide, so every
        // output index has a tap. What is cut off at an edge is made up for by the division by the
        // sum.
        left = std::clamp<std::int64_t>(left, 0, static_cast<std::int64_t>(src) - 1);
        std::int64_t right = static_cast<std::int64_t>(std::ceil(centre + src_support));
        right = std::clamp<std::int64_t>(right, left + 1, static_cast<std::int64_t>(src));
        // Sample i has its centre at i + 0.5, so half a pixel is taken off to compare the centre
        // with plain indices.
        const float c = centre - 0.5f;
        const std::size_t start = t.weights.size();
        float sum = 0.0f;
        for (std::int64_t i = left; i < right; ++i) {
            const float w = kernel(f, (static_cast<float>(i) - c) / sratio);
            t.weights.push_back(w);
            sum += w;
        }
        if (sum == 0.0f) {
            // A window that misses every kernel lobe (rounding at the very
            // edge): fall back on the nearest sample.
            std::fill(t.weights.begin() + static_cast<std::ptrdiff_t>(start), t.weights.end(), 0.0f);
            const std::int64_t nearest = std::clamp<std::int64_t>(static_cast<std::int64_t>(centre), left, right - 1);
            t.weights[start + static_cast<std::size_t>(nearest - left)] = 1.0f;
        } else {
            // Weights that add up to 1 keep a flat area at its value, also where the window was
            // cut short.
            for (std::size_t k = start; k < t.weights.size(); ++k) t.weights[k] /= sum;
        }
        t.first[o] = static_cast<std::uint32_t>(left);
        t.count[o] = static_cast<std::uint32_t>(right - left);
        t.offset[o] = static_cast<std::uint32_t>(start);
    }
    return t;
}

// The clamp must come before the cast, since converting a float outside the byte range is
// undefined.
std::uint8_t to_byte(float v) {
    // Clamp first, then round halves away from zero.
    v = std::clamp(v, 0.0f, 255.0f);
    return static_cast<std::uint8_t>(std::round(v));
}

// Separable resampling of `channels` interleaved byte channels, first
// vertically into a float buffer, then horizontally. Written here because no
// packaged library offers these four kernels with this window rule.
Bytes resample_channels(const std::uint8_t* src, std::uint32_t w, std::uint32_t h, std::uint32_t nw,
                        std::uint32_t nh, std::uint32_t channels, ResampleFilter f) {
    Bytes out(static_cast<std::size_t>(nw) * nh * channels, 0);
    // Leaves a zero-filled result for an empty source, and keeps zero lengths away from the
    // divisions and the s - 1 further down.
    if (w == 0 || h == 0 || nw == 0 || nh == 0) return out;
    // At equal size the bytes are copied unchanged, whatever the filter.
    if (w == nw && h == nh) {
        std::memcpy(out.data(), src, out.size());
        return out;
    }
    const std::size_t row_in = static_cast<std::size_t>(w) * channels;
    const std::size_t row_out = static_cast<std::size_t>(nw) * channels;

    if (f == ResampleFilter::NearestNeighbor) {
        // The box kernel of support 0 picks exactly one source sample.
        auto pick = [](std::uint32_t s, std::uint32_t d) {
            std::vector<std::uint32_t> idx(d);
            const float ratio = static_cast<float>(s) / static_cast<float>(d);
            for (std::uint32_t o = 0; o < d; ++o) {
                const float c = (static_cast<float>(o) + 0.5f) * ratio;
                // Enlarging 2 to 4 gives c = 0.25, 0.75, 1.25, 1.75 and so the indices 0, 0, 1, 1.
                // The minimum guards against float rounding that would bring c up to s.
                idx[o] = std::min<std::uint32_t>(static_cast<std::uint32_t>(c), s - 1);
            }
            return idx;
        };
        const auto xs = pick(w, nw);
        const auto ys = pick(h, nh);
        // Each block writes only its own output rows and the index tables are only read, so the
        // blocks need no lock.
        parallel::parallel_for(0, nh, [&](std::size_t b, std::size_t e) {
            for (std::size_t y = b; y < e; ++y) {
                const std::uint8_t* srow = src + ys[y] * row_in;
                std::uint8_t* drow = out.data() + y * row_out;
                for (std::uint32_t x = 0; x < nw; ++x)
                    std::memcpy(drow + static_cast<std::size_t>(x) * channels,
                                srow + static_cast<std::size_t>(xs[x]) * channels, channels);
            }
        }, 16);
        return out;
    }

    const Taps vt = make_taps(h, nh, f);
    const Taps ht = make_taps(w, nw, f);
    // Has the old width and the new height, which is why its rows are row_in floats long. Staying
    // in float keeps negative and over-bright values between the passes, and rounding happens
    // once, at the end.
    std::vector<float> mid(static_cast<std::size_t>(w) * nh * channels);
    parallel::parallel_for(0, nh, [&](std::size_t b, std::size_t e) {
        for (std::size_t y = b; y < e; ++y) {
            float* mrow = mid.data() + y * row_in;
            std::fill(mrow, mrow + row_in, 0.0f);
            const float* wts = vt.weights.data() + vt.offset[y];
            for (std::uint32_t k = 0; k < vt.count[y]; ++k) {
                const float wk = wts[k];
                const std::uint8_t* srow = src + static_cast<std::size_t>(vt.first[y] + k) * row_in;
                for (std::size_t i = 0; i < row_in; ++i) mrow[i] += wk * static_cast<float>(srow[i]);
            }
        }
    }, 8);
    parallel::parallel_for(0, nh, [&](std::size_t b, std::size_t e) {
        // Declared inside the block so that parallel blocks do not share the sums.
        std::vector<float> acc(channels);
        for (std::size_t y = b; y < e; ++y) {
            const float* mrow = mid.data() + y * row_in;
            std::uint8_t* drow = out.data() + y * row_out;
            for (std::uint32_t x = 0; x < nw; ++x) {
                std::fill(acc.begin(), acc.end(), 0.0f);
                const float* wts = ht.weights.data() + ht.offset[x];
                const float* s = mrow + static_cast<std::size_t>(ht.first[x]) * channels;
                for (std::uint32_t k = 0; k < ht.count[x]; ++k)
                    for (std::uint32_t c = 0; c < channels; ++c) acc[c] += wts[k] * s[k * channels + c];
                for (std::uint32_t c = 0; c < channels; ++c)
                    drow[static_cast<std::size_t>(x) * channels + c] = to_byte(acc[c]);
            }
        }
    }, 8);
    return out;
}

}  // namespace

// For the two quarter turns the result is `height` pixels wide and `width` high; only the bytes
// are returned, so the caller has to swap the dimensions. Source bytes beyond the computed size
// are ignored.
std::expected<Bytes, std::string> rotate_flip_buffer(std::span<const std::uint8_t> buffer, std::uint32_t width,
                                                     std::uint32_t height, std::uint32_t bpp,
                                                     DocumentTransformKind kind) {
    const auto size = buffer_bytes(width, height, bpp);
    if (!size) return std::unexpected(kOverflow);
    if (buffer.size() < *size) return std::unexpected("source buffer is shorter than its dimensions");
    try {
        Bytes out(*size);
        const std::size_t W = width, H = height;
        // Signed copies, because the steps below can be negative.
        const std::int64_t w = static_cast<std::int64_t>(W), h = static_cast<std::int64_t>(H);
        // Each source row lands on a straight run of destination pixels: its
        // first pixel index and the signed step between neighbours.
        for (std::int64_t i = 0; i < h; ++i) {
            std::int64_t start = 0, step = 1;
            switch (kind) {
                // For a 3 x 2 image, row 0 starts at 1 with step 2 and lands on 1, 3, 5, the right
                // column of the 2-wide result. Counterclockwise it starts at 4 with step -2 and
                // fills the left column from the bottom up.
                case DocumentTransformKind::Rotate90Clockwise: start = h - 1 - i; step = h; break;
                case DocumentTransformKind::Rotate90Counterclockwise: start = (w - 1) * h + i; step = -h; break;
                case DocumentTransformKind::Rotate180: start = (h - 1 - i) * w + (w - 1); step = -1; break;
                case DocumentTransformKind::FlipHorizontal: start = i * w + (w - 1); step = -1; break;
                case DocumentTransformKind::FlipVertical: start = (h - 1 - i) * w; step = 1; break;
            }
            const std::uint8_t* src = buffer.data() + static_cast<std::size_t>(i) * W * bpp;
            // A step of 1 means the row stays contiguous, as in a vertical flip or a clockwise
            // turn of a one-row image, so it is copied in one go.
            if (step == 1) {
                std::memcpy(out.data() + static_cast<std::size_t>(start) * bpp, src, W * bpp);
                continue;
            }
            std::int64_t d = start;
            // The fixed length of 4 lets the compiler replace the call with a single small move
            // per pixel.
            if (bpp == 4) {
                for (std::size_t j = 0; j < W; ++j, d += step)
                    std::memcpy(out.data() + static_cast<std::size_t>(d) * 4, src + j * 4, 4);
            } else {
                for (std::size_t j = 0; j < W; ++j, d += step)
                    std::memcpy(out.data() + static_cast<std::size_t>(d) * bpp, src + j * bpp, bpp);
            }
        }
        return out;
    } catch (const std::bad_alloc&) {
        return std::unexpected(kOverflow);
    }
}

// Colour is weighted by alpha, the fourth byte, before filtering and divided by it afterwards;
// otherwise the hidden colour of transparent pixels would bleed into visible edges.
std::expected<Bytes, std::string> resample_rgba_buffer(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                       std::uint32_t height, std::uint32_t new_width,
                                                       std::uint32_t new_height, ResampleFilter filter) {
    const auto in_size = buffer_bytes(width, height, 4);
    const auto out_size = buffer_bytes(new_width, new_height, 4);
    if (!in_size || !out_size) return std::unexpected(kOverflow);
    if (pixels.size() < *in_size) return std::unexpected("RGBA buffer is shorter than its dimensions");
    // Nearest neighbour copies whole pixels and mixes nothing, so it skips the rounding of the
    // round trip and keeps colours exact.
    const bool premultiply = filter != ResampleFilter::NearestNeighbor;
    try {
        // A private copy, since the premultiplication writes in place; cut to the computed size so
        // that the loop meets whole pixels only.
        Bytes src = pixel_bytes_of(pixels.first(static_cast<std::size_t>(*in_size)));
        if (premultiply) {
            for (std::size_t i = 0; i < src.size(); i += 4) {
                const unsigned a = src[i + 3];
                for (int c = 0; c < 3; ++c) src[i + c] = static_cast<std::uint8_t>((src[i + c] * a + 127) / 255);
            }
        }
        Bytes out = resample_channels(src.data(), width, height, new_width, new_height, 4, filter);
        if (premultiply) {
            for (std::size_t i = 0; i < out.size(); i += 4) {
                // Alpha 0 would divide by zero, so such pixels become 0 in all channels. Channels
                // are filtered and rounded separately, so a colour can end above its alpha: 130 at
                // alpha 128 gives 259, which the minimum holds at 255.
                const unsigned a = out[i + 3];
                for (int c = 0; c < 3; ++c)
                    out[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (a / 2 + out[i + c] * 255u) / a));
            }
        }
        return out;
    } catch (const std::bad_alloc&) {
        return std::unexpected(kOverflow);
    }
}

std::expected<Bytes, std::string> resample_mask_buffer(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                                       std::uint32_t height, std::uint32_t new_width,
                                                       std::uint32_t new_height, ResampleFilter filter) {
    const auto in_size = buffer_bytes(width, height, 1);
    const auto out_size = buffer_bytes(new_width, new_height, 1);
    if (!in_size || !out_size) return std::unexpected(kOverflow);
    if (bytes.size() < *in_size) return std::unexpected("mask buffer is shorter than its dimensions");
    try {
        // A mask has one channel and no alpha, so it is filtered directly from the source without
        // a copy.
        return resample_channels(bytes.data(), width, height, new_width, new_height, 1, filter);
    } catch (const std::bad_alloc&) {
        return std::unexpected(kOverflow);
    }
}

// Source pixel (0, 0) lands at (offset_x, offset_y), which may be negative; whatever falls outside
// the new canvas is dropped.
std::expected<Bytes, std::string> place_buffer(std::span<const std::uint8_t> buffer, std::uint32_t width,
                                               std::uint32_t height, std::uint32_t new_width,
                                               std::uint32_t new_height, std::uint32_t bpp, std::int64_t offset_x,
                                               std::int64_t offset_y, std::uint8_t fill) {
    const auto in_size = buffer_bytes(width, height, bpp);
    const auto out_size = buffer_bytes(new_width, new_height, bpp);
    if (!in_size || !out_size) return std::unexpected(kOverflow);
    if (buffer.size() < *in_size) return std::unexpected("source pixel buffer is shorter than its dimensions");
    try {
        // `fill` goes into every byte, alpha included, so uncovered pixels have the same value in
        // all channels.
        Bytes out(*out_size, fill);
        // Offsets beyond either canvas move everything outside; bounding
        // them keeps the arithmetic below far from overflow.
        constexpr std::int64_t kFar = std::int64_t{1} << 40;
        // Dimensions fit in 32 bits, so an offset of 2^40 already misses the canvas and the clamp
        // does not change the result. It also makes the negations below valid for the smallest
        // 64-bit value.
        offset_x = std::clamp(offset_x, -kFar, kFar);
        offset_y = std::clamp(offset_y, -kFar, kFar);
        // The copied columns: source x in [sx0, sx1) lands at x + offset_x.
        const std::int64_t sx0 = std::max<std::int64_t>(0, -offset_x);
        // Width 4 onto 6 with offset 3 gives [0, 3), landing on columns 3 to 5; with offset -1 it
        // gives [1, 4), landing on 0 to 2.
        const std::int64_t sx1 = std::min<std::int64_t>(width, static_cast<std::int64_t>(new_width) - offset_x);
        const std::int64_t sy0 = std::max<std::int64_t>(0, -offset_y);
        const std::int64_t sy1 = std::min<std::int64_t>(height, static_cast<std::int64_t>(new_height) - offset_y);
        // Without an overlap the result stays all fill; the test also keeps a negative width from
        // turning into a huge unsigned run.
        if (sx0 < sx1 && sy0 < sy1) {
            const std::size_t run = static_cast<std::size_t>(sx1 - sx0) * bpp;
            for (std::int64_t y = sy0; y < sy1; ++y) {
                const std::size_t s = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(sx0)) * bpp;
                // y is at least -offset_y and sx0 at least -offset_x, so both sums are
                // non-negative before the casts.
                const std::size_t d = (static_cast<std::size_t>(y + offset_y) * new_width +
                                       static_cast<std::size_t>(sx0 + offset_x)) * bpp;
                std::memcpy(out.data() + d, buffer.data() + s, run);
            }
        }
        return out;
    } catch (const std::bad_alloc&) {
        return std::unexpected(kOverflow);
    }
}

}  // namespace mesk::document
