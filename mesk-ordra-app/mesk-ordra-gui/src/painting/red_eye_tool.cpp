#include "painting/red_eye_tool.hpp"

#include <mesk/support/numeric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace mesk::ordra_gui::red_eye_tool {

namespace {

// The disc of one dab: its radius, the clicked point and its pixel.
struct Disc {
    float r;
    float cx, cy;
    std::int64_t ix, iy;
};

Disc disc_of(float cx, float cy, float size) {
    return {std::max(size / 2.0f, 1.0f), cx, cy, saturating_cast<std::int64_t>(cx), saturating_cast<std::int64_t>(cy)};
}

// Inclusive scan range of a box of half-width `reach` around `centre`, clamped to 0..limit-1.
std::pair<std::int64_t, std::int64_t> span_of(std::int64_t centre, float reach, std::uint32_t limit) {
    const auto c = static_cast<std::int64_t>(std::ceil(reach));
    return {std::max<std::int64_t>(centre - c, 0), std::min<std::int64_t>(centre + c, std::int64_t(limit) - 1)};
}

float dist2(const Disc& d, std::int64_t x, std::int64_t y) {
    const float dx = float(x) - d.cx, dy = float(y) - d.cy;
    return dx * dx + dy * dy;
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

bool inside_buffer(std::span<const std::uint8_t> pixels, std::uint64_t i) { return i + 3 < pixels.size(); }

bool masked_out(const Mask& mask, std::uint64_t index) {
    return mask && (index >= mask->size() || (*mask)[index] == 0);
}

bool degenerate(std::uint32_t width, std::uint32_t height, float size, float strength) {
    return width == 0 || height == 0 || !(size > 0.0f) || !(strength > 0.0f);
}

// Writes `out` over the pixel's first channels at byte `i`; tells whether that changed it.
template <std::size_t N>
bool store(std::span<std::uint8_t> pixels, std::uint64_t i, const std::array<std::uint8_t, N>& out) {
    const auto at = pixels.begin() + std::ptrdiff_t(i);
    if (std::equal(out.begin(), out.end(), at)) return false;
    std::copy(out.begin(), out.end(), at);
    return true;
}

// Calls `paint(i, t)` for each pixel of the disc that the buffer holds and the
// mask lets through: `i` is its byte offset, `t` the strength fading from full
// at the centre to nothing at the rim. Tells whether any call changed a pixel.
template <class Paint>
bool paint_disc(std::span<std::uint8_t> pixels, const Mask& mask, std::uint32_t width, std::uint32_t height,
                const Disc& d, float strength, Paint paint) {
    const float r2 = d.r * d.r;
    bool changed = false;
    const auto [x0, x1] = span_of(d.ix, d.r, width);
    const auto [y0, y1] = span_of(d.iy, d.r, height);
    for (std::int64_t y = y0; y <= y1; ++y)
        for (std::int64_t x = x0; x <= x1; ++x) {
            const float dd = dist2(d, x, y);
            if (!(dd <= r2)) continue;
            const std::uint64_t index = std::uint64_t(y) * width + std::uint64_t(x);
            const std::uint64_t i = index * 4;
            if (!inside_buffer(pixels, i) || masked_out(mask, index)) continue;
            const float t = std::clamp(1.0f - std::sqrt(dd) / d.r, 0.0f, 1.0f) * strength;
            if (paint(i, t)) changed = true;
        }
    return changed;
}

}  // namespace

bool remove_spot(std::span<std::uint8_t> pixels, const Mask& mask, std::uint32_t width, std::uint32_t height,
                 float cx, float cy, float size, float strength) {
    if (degenerate(width, height, size, strength)) return false;
    const Disc d = disc_of(cx, cy, size);
    const float r2 = d.r * d.r;
    const float outer = 1.5f * d.r, outer2 = outer * outer;

    // The ring's mean in premultiplied form: each colour weighs by its alpha,
    // so the colour hidden under clear pixels never tints the spot.
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    std::uint64_t count = 0;
    const auto [sx0, sx1] = span_of(d.ix, outer, width);
    const auto [sy0, sy1] = span_of(d.iy, outer, height);
    for (std::int64_t y = sy0; y <= sy1; ++y)
        for (std::int64_t x = sx0; x <= sx1; ++x) {
            const float dd = dist2(d, x, y);
            if (!(dd > r2 && dd <= outer2)) continue;
            const std::uint64_t i = (std::uint64_t(y) * width + std::uint64_t(x)) * 4;
            if (!inside_buffer(pixels, i)) continue;
            const double alpha = pixels[i + 3];
            for (int c = 0; c < 3; ++c) sum[c] += double(pixels[i + c]) * alpha;
            sum[3] += alpha;
            ++count;
        }
    if (count == 0) return false;
    std::array<double, 4> average;
    for (int c = 0; c < 4; ++c) average[c] = sum[c] / double(count);

    // Each pixel moves towards the mean in premultiplied form too: a pixel
    // fading into clear keeps its colour and loses only its alpha.
    return paint_disc(pixels, mask, width, height, d, strength, [&](std::uint64_t i, float t) {
        const double alpha = pixels[i + 3];
        const double mixed_alpha = t * average[3] + (1.0 - t) * alpha;
        const double out_alpha = std::clamp(mixed_alpha, 0.0, 255.0);
        std::array<std::uint8_t, 4> out;
        for (int c = 0; c < 3; ++c) {
            const double premultiplied = t * average[c] + (1.0 - t) * double(pixels[i + c]) * alpha;
            out[c] = mixed_alpha > 0.0 ? to_byte(float(premultiplied / mixed_alpha)) : pixels[i + c];
        }
        out[3] = to_byte(float(out_alpha));
        return store(pixels, i, out);
    });
}

bool remove_red_eye(std::span<std::uint8_t> pixels, const Mask& mask, std::uint32_t width, std::uint32_t height,
                    float cx, float cy, float size, float strength, float tolerance) {
    if (degenerate(width, height, size, strength)) return false;
    const float k = std::clamp(tolerance, 0.01f, 1.0f) + 1.0f;
    const Disc d = disc_of(cx, cy, size);
    return paint_disc(pixels, mask, width, height, d, strength, [&](std::uint64_t i, float t) {
        if (pixels[i + 3] == 0) return false;
        const float R = pixels[i], G = pixels[i + 1], B = pixels[i + 2];
        const float m = (G + B) / 2.0f;
        if (!(R > G && R > B && R > 40.0f && R > k * m)) return false;
        const float c = std::min(m, R / 2.0f);
        return store(pixels, i, std::array<std::uint8_t, 3>{to_byte(c * 0.9f * t + R * (1.0f - t)),
                                                            to_byte(G * (1.0f - t) + c * t),
                                                            to_byte(B * (1.0f - t) + c * t)});
    });
}

}  // namespace mesk::ordra_gui::red_eye_tool
