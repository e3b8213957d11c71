/*
 * Turns RGBA pictures into small PNG previews held in memory. make_native_preview drives the work:
 * it picks the output size, calls resize_triangle when the picture is too large, and hands either
 * the scaled or the original pixels to encode_png. The resize is separable, so triangle_taps runs
 * once per axis and its weights are reused for every row or column. Pixels are 8-bit with four
 * channels, row after row without padding.
 */
#include "mesk/native/preview.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>

namespace mesk::native {

namespace {

// One output sample's source range and normalised weights.
struct Taps {
    std::vector<std::uint32_t> first;
    // count also fixes where an output's weights start: the offset is the sum of the counts before
    // it, so readers step through weights in output order.
    std::vector<std::uint32_t> count;
    std::vector<float> weights;  // `count` entries per output sample, in order
};

// Both sizes must be nonzero: dst is a divisor, and src - 1 would wrap. For src 4 and dst 2,
// output 0 has ratio 2 and center 1.0, reads pixels 0 to 2 with raw weights 0.75, 0.75 and 0.25,
// and divides them by their sum, 1.75.
Taps triangle_taps(std::uint32_t src, std::uint32_t dst) {
    Taps t;
    const float ratio = static_cast<float>(src) / static_cast<float>(dst);
    const float scale = std::max(ratio, 1.0f);  // widen the kernel when reducing
    const float support = scale;
    t.first.resize(dst);
    t.count.resize(dst);
    for (std::uint32_t o = 0; o < dst; ++o) {
        const float center = (static_cast<float>(o) + 0.5f) * ratio;
        const auto lo = static_cast<std::int64_t>(std::floor(center - support));
        const auto hi = static_cast<std::int64_t>(std::ceil(center + support));
        // Signed 64-bit bounds let the window reach below 0 before clamping. left stops at src -
        // 1, so left + 1 is at most src and each output keeps at least one source pixel.
        const auto left = static_cast<std::uint32_t>(std::clamp<std::int64_t>(lo, 0, src - 1));
        const auto right = static_cast<std::uint32_t>(std::clamp<std::int64_t>(hi, left + 1, src));
        float sum = 0.0f;
        const std::size_t at = t.weights.size();
        for (std::uint32_t i = left; i < right; ++i) {
            const float x = std::abs((static_cast<float>(i) + 0.5f - center) / scale);
            const float w = std::max(0.0f, 1.0f - x);
            t.weights.push_back(w);
            sum += w;
        }
        if (sum <= 0.0f) {
            // Degenerate window: take the nearest pixel.
            std::fill(t.weights.begin() + static_cast<std::ptrdiff_t>(at), t.weights.end(), 0.0f);
            t.weights[at] = 1.0f;
            sum = 1.0f;
        }
        // Near an edge part of the kernel is cut off; dividing by the sum keeps a flat colour
        // unchanged there.
        for (std::size_t k = at; k < t.weights.size(); ++k) t.weights[k] /= sum;
        t.first[o] = left;
        t.count[o] = right - left;
    }
    return t;
}

// Clamps before the cast, since converting an out-of-range float to a byte is undefined.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace

std::vector<std::uint8_t> resize_triangle(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                                          std::uint32_t new_width, std::uint32_t new_height) {
    std::vector<std::uint8_t> out(std::size_t{new_width} * new_height * 4);
    // With a zero source side the result is zero bytes at the requested size; with a zero target
    // side it is empty.
    if (width == 0 || height == 0 || new_width == 0 || new_height == 0) return out;
    const Taps tx = triangle_taps(width, new_width);
    const Taps ty = triangle_taps(height, new_height);
    // Horizontal pass into floats, then the vertical pass.
    std::vector<float> mid(std::size_t{new_width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rgba.data() + std::size_t{y} * width * 4;
        float* dst = mid.data() + std::size_t{y} * new_width * 4;
        std::size_t w = 0;
        for (std::uint32_t o = 0; o < new_width; ++o) {
            float acc[4] = {0, 0, 0, 0};
            for (std::uint32_t k = 0; k < tx.count[o]; ++k, ++w) {
                const std::uint8_t* s = row + std::size_t{tx.first[o] + k} * 4;
                for (int c = 0; c < 4; ++c) acc[c] += static_cast<float>(s[c]) * tx.weights[w];
            }
            for (int c = 0; c < 4; ++c) dst[std::size_t{o} * 4 + c] = acc[c];
        }
    }
    std::size_t w = 0;
    for (std::uint32_t o = 0; o < new_height; ++o) {
        std::uint8_t* dst = out.data() + std::size_t{o} * new_width * 4;
        const std::size_t w0 = w;
        for (std::uint32_t x = 0; x < new_width * 4; ++x) {
            float acc = 0.0f;
            // Each byte column of this output row uses the same run of weights, so w goes back to
            // w0.
            w = w0;
            for (std::uint32_t k = 0; k < ty.count[o]; ++k, ++w)
                acc += mid[std::size_t{ty.first[o] + k} * new_width * 4 + x] * ty.weights[w];
            dst[x] = to_byte(acc);
        }
        w = w0 + ty.count[o];
    }
    return out;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                                 std::uint32_t height) {
    if (width == 0 || height == 0) return std::unexpected(std::string("Cannot encode an empty picture as PNG"));
    if (rgba.size() < std::size_t{width} * height * 4) return std::unexpected(std::string("PNG encoding: too few pixels"));
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::unexpected(std::string("PNG encoding failed: out of memory"));
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp, which then returns nonzero. The info
    // test comes first, so a failed allocation goes straight to the cleanup, which passes null for
    // info in that case.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return std::unexpected(std::string("PNG encoding failed"));
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + std::size_t{y} * width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::expected<NativePreview, std::string> make_native_preview(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                              std::uint32_t height) {
    std::uint32_t w = width, h = height;
    // Declared outside the branch because src may view it until encoding is done.
    std::vector<std::uint8_t> scaled;
    std::span<const std::uint8_t> src = rgba;
    const std::uint32_t longer = std::max(width, height);
    if (longer > kPreviewMaxSide) {
        const double f = static_cast<double>(kPreviewMaxSide) / longer;
        // Rounding can reach 0 on thin pictures, so each side is held at 1 or more. With a limit
        // of 256, for instance, 1024 x 1 gives f = 0.25, and the height 0.25 rounds to 0 and is
        // raised to 1.
        w = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(width * f)));
        h = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(height * f)));
        scaled = resize_triangle(rgba, width, height, w, h);
        src = scaled;
    }
    auto png = encode_png(src, w, h);
    if (!png) return std::unexpected(png.error());
    return NativePreview{w, h, std::move(*png)};
}

}  // namespace mesk::native
