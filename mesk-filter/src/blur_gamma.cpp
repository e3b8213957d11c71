/*
 * Blurs layers in premultiplied float pixels, so that the colour of transparent pixels does not
 * bleed into visible ones. Bytes are turned into floats, blurred in two passes along the two axes,
 * then divided by alpha and written back as bytes. Two float buffers swap roles: the second pass
 * overwrites the first buffer, so the first pass must be complete by then. The Gaussian core also
 * serves callers that want to keep the colour of pixels left with alpha 0, while the two filters
 * here do not keep it.
 */
#include "mesk/filter/blur_gamma.hpp"

#include "mesk/filter/limits.hpp"
#include "mesk/filter/util.hpp"
#include "alpha.hpp"
#include "kernels.hpp"
#include "params.hpp"
#include "pixel.hpp"
#include "scratch.hpp"
#include "watched_for.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace mesk::filter {

using detail::to_byte;

namespace {

using Planes = detail::Scratch<PremultipliedPixel>;

// Multiplies the looked-up colours by the looked-up alpha. The result has width x height entries
// even when the byte buffer is shorter; the entries it cannot fill become transparent black.
Planes premultiply(const Image& image) {
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    Planes out(count);
    const auto& unit = detail::unit_table();
    const std::uint8_t* src = image.pixels.data();
    const std::size_t available = std::min(count, image.pixels.size() / 4);
    detail::watched_for(
        0, count,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) {
                if (i >= available) {
                    out[i] = {0.0f, 0.0f, 0.0f, 0.0f};
                    continue;
                }
                const std::uint8_t* p = src + i * 4;
                const float a = unit[p[3]];
                out[i] = {unit[p[0]] * a, unit[p[1]] * a, unit[p[2]] * a, a};
            }
        },
        8192);
    return out;
}

// The buffer must hold exactly width x height pixels before it is rewritten.
void fit_buffer(Image& image) {
    // Drops surplus bytes or appends zeros. It has to run before the write-back, which stops at
    // the end of the byte buffer.
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4, 0);
}

}  // namespace

namespace {

// Straight bytes of premultiplied pixels. A pixel whose alpha comes out 0
// keeps the colour it had when `keep_hidden`, else gets colour 0.
void unpremultiply_into(std::span<const PremultipliedPixel> premultiplied, std::span<std::uint8_t> pixels,
                        bool keep_hidden) {
    const std::size_t count = std::min(premultiplied.size(), pixels.size() / 4);
    std::uint8_t* dst = pixels.data();
    detail::watched_for(
        0, count,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) {
                const PremultipliedPixel& v = premultiplied[i];
                std::uint8_t* p = dst + i * 4;
                const float a = v[3];
                const std::uint8_t alpha = to_byte(a * 255.0f);
                p[3] = alpha;
                // Alpha is stored before this test, so a kept pixel changes in its alpha but not
                // in its colour.
                if (keep_hidden && alpha == 0) continue;
                // Tests the float, not the byte. An alpha of 0.001 scales to 0.255 and can end as
                // byte 0, yet without `keep_hidden` its colour is still divided out; the zeroing
                // below is for a float alpha that is not above 0.
                if (a > 0.0f) {
                    const float inv = 1.0f / a;
                    // Undoes the premultiplication: a stored 0.25 at alpha 0.5 is colour 0.5, or
                    // 127.5 on the byte scale.
                    for (int c = 0; c < 3; ++c) p[c] = to_byte((v[c] * inv) * 255.0f);
                } else {
                    p[0] = p[1] = p[2] = 0;
                }
            }
        },
        8192);
}

}  // namespace

void unpremultiply_to_rgba8(std::span<const PremultipliedPixel> premultiplied, Image image) {
    unpremultiply_into(premultiplied, image.pixels, false);
}

void box_blur_gamma(Image image, const nlohmann::json& params) {
    std::uint64_t radius = params::get_unsigned(params, "radius", 3);
    if (radius < 1) return;
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    if (!detail::has_pixels(image.pixels.size(), width, height)) return;
    const std::int64_t r = static_cast<std::int64_t>(
        std::min<std::uint64_t>({radius, static_cast<std::uint64_t>(kMaxBoxGammaRadius), std::max(width, height)}));
    Planes src = premultiply(image);
    Planes vert(src.size());
    const std::size_t stride = static_cast<std::size_t>(width) * 4;  // floats per row

    // Vertical: rows are summed top to bottom, each column on its own.
    detail::for_each_row(height, [&](std::uint32_t y) {
        const std::int64_t y0 = std::max<std::int64_t>(0, static_cast<std::int64_t>(y) - r);
        const std::int64_t y1 = std::min<std::int64_t>(height, static_cast<std::int64_t>(y) + r + 1);
        // The row is handled as one flat run of width x 4 floats that starts at its first pixel.
        float* acc = vert[static_cast<std::size_t>(y) * width].data();
        std::fill(acc, acc + stride, 0.0f);
        for (std::int64_t yy = y0; yy < y1; ++yy) {
            detail::add_values(acc, src[static_cast<std::size_t>(yy) * width].data(), stride);
        }
        // Only rows inside the layer count: with r = 3, row 1 of a tall layer sums rows 0 to 4 and
        // divides by 5.
        const float n = static_cast<float>(y1 - y0);
        for (std::size_t j = 0; j < stride; ++j) acc[j] /= n;
    });

    // Horizontal, into the first buffer: offset by offset from the left, so each
    // pixel adds its window left to right, clipped windows skipping the offsets
    // outside the row.
    Planes& horiz = src;
    detail::for_each_row(height, [&](std::uint32_t y) {
        const float* s = vert[static_cast<std::size_t>(y) * width].data();
        float* acc = horiz[static_cast<std::size_t>(y) * width].data();
        std::fill(acc, acc + stride, 0.0f);
        const std::int64_t w = width;
        for (std::int64_t k = -r; k <= r; ++k) {
            // Pixels x0 to x1 - 1 are those whose neighbour x + k lies in the row. For w = 10, k =
            // -3 gives x from 3 to 9 and k = 2 gives 0 to 7.
            const std::int64_t x0 = std::max<std::int64_t>(0, -k);
            const std::int64_t x1 = std::min<std::int64_t>(w, w - k);
            // In a tall, narrow layer r may exceed the width, which leaves some offsets with no
            // pixels; without the test a negative length would turn into a huge size.
            if (x1 > x0) detail::add_values(acc + x0 * 4, s + (x0 + k) * 4, static_cast<std::size_t>(x1 - x0) * 4);
        }
        for (std::int64_t x = 0; x < w; ++x) {
            // Equals the number of offsets that reached this pixel in the loop above, so both must
            // clip alike.
            const float n = static_cast<float>(std::min<std::int64_t>(w, x + r + 1) - std::max<std::int64_t>(0, x - r));
            for (int c = 0; c < 4; ++c) acc[x * 4 + c] /= n;
        }
    });

    fit_buffer(image);
    unpremultiply_to_rgba8(horiz.view(), image);
}

namespace detail {

// Looks at the fourth byte of a pixel and stops at the first that is not 255. An empty span counts
// as opaque.
bool fully_opaque(std::span<const std::uint8_t> pixels) {
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        if (pixels[i] != 255) return false;
    return true;
}

Scratch<PremultipliedPixel> gaussian_premultiplied(const Image& image, float sigma) {
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    const std::vector<float> w = gaussian_kernel(sigma);
    const std::int64_t r = static_cast<std::int64_t>(w.size() / 2);
    // Held in an optional because emplace() destroys the old stage before it builds the next, so
    // stages never overlap.
    std::optional<progress::Stage> stage(std::in_place, 0.0, 0.1);
    Planes src = premultiply(image);
    Planes horiz(src.size());
    const std::size_t stride = static_cast<std::size_t>(width) * 4;

    // Horizontal: each row is padded with r repeated edge pixels, and the sums
    // run tap by tap so that every value adds its weights in index order.
    stage.emplace(0.1, 0.55);
    detail::watched_for(
        0, height,
        [&](std::size_t b, std::size_t e) {
            std::vector<float> line((width + 2 * static_cast<std::size_t>(r)) * 4);
            for (std::size_t y = b; y < e; ++y) {
                const float* row = src[y * width].data();
                for (std::int64_t x = 0; x < width + 2 * r; ++x) {
                    // With r = 2 the padded line begins with source pixels 0, 0, 0, 1, 2, which
                    // are the five taps for x = 0.
                    const std::int64_t sx = std::clamp<std::int64_t>(x - r, 0, width - 1);
                    for (int c = 0; c < 4; ++c) line[x * 4 + c] = row[sx * 4 + c];
                }
                float* acc = horiz[y * width].data();
                std::fill(acc, acc + stride, 0.0f);
                // Tap i is shifted by i pixels, so output x adds source pixel x + i - r. There is
                // no division afterwards, so overall brightness rests on the sum of the weights.
                for (std::size_t i = 0; i < w.size(); ++i) detail::add_scaled(acc, line.data() + i * 4, w[i], stride);
            }
        },
        1);

    // Vertical, back into the first buffer, which the horizontal pass no longer needs.
    stage.emplace(0.55, 1.0);
    detail::for_each_row(height, [&](std::uint32_t y) {
        float* acc = src[static_cast<std::size_t>(y) * width].data();
        std::fill(acc, acc + stride, 0.0f);
        for (std::size_t i = 0; i < w.size(); ++i) {
            // Whole rows are added at a time, so clamping the row index repeats the edge rows and
            // no padded copy is needed.
            const std::int64_t sy =
                std::clamp<std::int64_t>(static_cast<std::int64_t>(y) + static_cast<std::int64_t>(i) - r, 0, height - 1);
            detail::add_scaled(acc, horiz[static_cast<std::size_t>(sy) * width].data(), w[i], stride);
        }
    });
    return src;
}

void unpremultiply_keeping_hidden(std::span<const PremultipliedPixel> premultiplied, std::span<std::uint8_t> pixels) {
    unpremultiply_into(premultiplied, pixels, true);
}

}  // namespace detail

// Takes the premultiplied path for opaque layers too, unlike gaussian_blur, and does not ask for
// hidden colours to be kept.
void gaussian_blur_gamma(Image image, const nlohmann::json& params) {
    const float sigma = std::max(params::get_f32(params, "radius", 2.0f), 0.1f);
    if (!detail::has_pixels(image.pixels.size(), image.width, image.height)) return;
    Planes out = [&] {
        const progress::Stage blurring(0.0, 0.9);
        return detail::gaussian_premultiplied(image, sigma);
    }();
    const progress::Stage writing(0.9, 1.0);
    fit_buffer(image);
    unpremultiply_to_rgba8(out.view(), image);
}

}  // namespace mesk::filter
