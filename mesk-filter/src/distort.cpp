/*
 * Warps an image around its centre. pinch and twirl each supply a formula that tells, for an
 * output pixel, where in the source to read. remap calls it for every pixel and passes the
 * position to sample_weighted, which blends the four nearest source pixels. Working backwards from
 * the output leaves no holes in the result.
 */
#include "mesk/filter/distort.hpp"

#include "params.hpp"
#include "pixel.hpp"
#include "mesk/filter/util.hpp"

#include "mesk/support/numeric.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::filter {

namespace {

// sample_bilinear with the colour weighted by alpha: the four pixels lend
// their colour as much as they are opaque, so the edge of a shape never
// takes on the colour hidden under the transparent pixels beside it. Where
// all four are opaque it is the plain sample.
std::uint32_t sample_weighted(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                              float x, float y) {
    const std::uint32_t plain = sample_bilinear(pixels, width, height, x, y);
    x = std::max(x, 0.0f);
    y = std::max(y, 0.0f);
    const float fx0 = std::floor(x), fy0 = std::floor(y);
    const float tx = x - fx0, ty = y - fy0;
    // At the right and bottom edges x1 and y1 fall back to x0 and y0, so the last pixel is
    // repeated rather than read past. Width and height must be at least 1.
    const std::int64_t x0 = std::clamp<std::int64_t>(mesk::saturating_cast<std::int32_t>(fx0), 0, width - 1);
    const std::int64_t y0 = std::clamp<std::int64_t>(mesk::saturating_cast<std::int32_t>(fy0), 0, height - 1);
    const std::int64_t x1 = std::min<std::int64_t>(x0 + 1, width - 1);
    const std::int64_t y1 = std::min<std::int64_t>(y0 + 1, height - 1);
    const std::uint8_t* q[4] = {
        &pixels[(static_cast<std::size_t>(y0) * width + static_cast<std::size_t>(x0)) * 4],
        &pixels[(static_cast<std::size_t>(y0) * width + static_cast<std::size_t>(x1)) * 4],
        &pixels[(static_cast<std::size_t>(y1) * width + static_cast<std::size_t>(x0)) * 4],
        &pixels[(static_cast<std::size_t>(y1) * width + static_cast<std::size_t>(x1)) * 4],
    };
    if (q[0][3] == 255 && q[1][3] == 255 && q[2][3] == 255 && q[3][3] == 255) return plain;
    const float w[4] = {(1.0f - tx) * (1.0f - ty), tx * (1.0f - ty), (1.0f - tx) * ty, tx * ty};
    float a = 0.0f;
    float c[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        // Halfway between an opaque red of 200 and a fully transparent red of 0, a is 127.5 and
        // the result is 200, where an unweighted mix would give 100.
        const float wa = w[k] * static_cast<float>(q[k][3]);
        a += wa;
        for (int ch = 0; ch < 3; ++ch) c[ch] += wa * static_cast<float>(q[k][ch]);
    }
    // Alpha comes from the plain sample; only the colour is recomputed.
    const std::uint32_t alpha = plain >> 24;
    // Also keeps the division by a below from being 0 / 0.
    if (alpha == 0 || a <= 0.0f) return plain & 0xFF000000u;
    std::uint32_t packed = alpha << 24;
    for (int ch = 0; ch < 3; ++ch) packed |= static_cast<std::uint32_t>(detail::to_byte(c[ch] / a)) << (8 * ch);
    return packed;
}

// Fills a new buffer by reading the source at source(dx, dy, d) for every
// output pixel, rows on the pool.
template <typename Source>
void remap(Image image, const Source& source) {
    const std::uint32_t w = image.width, h = image.height;
    if (!detail::has_pixels(image.pixels.size(), w, h)) return;
    const float cx = static_cast<float>(w) * 0.5f, cy = static_cast<float>(h) * 0.5f;
    // Half the shorter side, so in a 100 by 60 image d reaches 1 at 30 pixels from the centre and
    // exceeds it in the corners. The minimum of 1 covers images one pixel wide or high.
    const float radius = std::max(std::min(cx, cy), 1.0f);
    const std::span<const std::uint8_t> src(image.pixels);
    PixelBytes out(image.pixels.size(), 0);
    // Each row writes only its own part of out and src is only read, so the order of rows does not
    // matter.
    detail::for_each_row(h, [&](std::uint32_t y) {
        std::uint8_t* row = out.data() + static_cast<std::size_t>(y) * w * 4;
        for (std::uint32_t x = 0; x < w; ++x) {
            const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
            float sx, sy;
            source(cx, cy, dx, dy, std::sqrt(dy * dy + dx * dx) / radius, sx, sy);
            const std::uint32_t c = sample_weighted(src, w, h, sx, sy);
            for (int k = 0; k < 4; ++k) row[x * 4 + k] = static_cast<std::uint8_t>(c >> (8 * k));
        }
    });
    // src is a view of the old pixels, so this has to wait until all rows are done.
    image.pixels = std::move(out);
}

}  // namespace

void pinch(Image image, const nlohmann::json& p) {
    const float amount = params::get_f32(p, "amount", 0.5f);
    remap(image, [amount](float cx, float cy, float dx, float dy, float d, float& sx, float& sy) {
        // f scales the distance from the centre: amount 0.5 at d = 0.5 gives 1 - 0.25 * 0.5 =
        // 0.875. Amounts between 0 and 1 read closer to the centre, which enlarges the middle.
        // From d = 1 outwards nothing moves.
        const float f = d < 1.0f ? 1.0f - (1.0f - d) * (1.0f - d) * amount : 1.0f;
        sx = cx + dx * f;
        sy = cy + dy * f;
    });
}

void twirl(Image image, const nlohmann::json& p) {
    // Degrees to radians.
    const float angle = static_cast<float>(params::get_real(p, "angle", 45.0)) * 0.017453292f;
    remap(image, [angle](float cx, float cy, float dx, float dy, float d, float& sx, float& sy) {
        // Without this cap 1 - d * d would turn negative beyond the circle and rotate the corners
        // the other way.
        d = std::min(d, 1.0f);
        // The full angle applies at the centre and fades to none at d = 1: 45 degrees at d = 0.5
        // leaves 33.75.
        const float theta = (1.0f - d * d) * angle;
        const float c = std::cos(theta), s = std::sin(theta);
        sx = (dx * c + cx) - dy * s;
        sy = dy * c + (dx * s + cy);
    });
}

}  // namespace mesk::filter
