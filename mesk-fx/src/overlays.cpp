/*
 * Paints a flat colour, a gradient or a tiled pattern into a new RGBA plane of the canvas's size,
 * at the pixels where the shape is not 0. Each renderer hands the plane back unpainted when the
 * shape has fewer than width * height bytes. For a gradient, every visible pixel is first turned
 * into a position by gradient_position, then reversed and clamped, and last turned into a colour
 * by gradient_colour. A pattern overlay without a pattern becomes a flat grey one.
 */
#include "mesk/fx/overlays.hpp"

#include <algorithm>
#include <cmath>

#include "buffers.hpp"
#include "plane.hpp"

namespace mesk::fx {

// The shape only decides whether a pixel is painted, not how strongly: a shape value of 1 gets the
// same 255 alpha as one of 255. The colour's own fourth component is not used.
std::vector<std::uint8_t> render_color_overlay(std::span<const std::uint8_t> shape, std::uint32_t width,
                                               std::uint32_t height, const protocol::Color& color) {
    // The cast comes before the multiplication, so the product is formed in size_t and not in 32
    // bits.
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (shape.size() < n) return image;
    for (std::size_t i = 0; i < n; ++i)
        if (shape[i] != 0) detail::put_coverage(image, i, color.data(), 255);
    return image;
}

namespace {

// Expects t in 0..1. Stop locations are measured against the largest one, so that stop sits at t =
// 1 whatever its number. With stops at 0 and 2048, t = 0.5 gives p = 1024 and f = 0.5, halfway
// between the two colours.
std::array<std::uint8_t, 3> gradient_colour(const protocol::GradientDef& g, float t) {
    const auto& stops = g.color_stops;
    if (stops.empty()) {
        // Without stops the ramp runs from black to white, so t = 0.5 gives grey 128.
        const std::uint8_t v = detail::to_byte(std::clamp(std::round(t * 255.0f), 0.0f, 255.0f));
        return {v, v, v};
    }
    const auto rgb = [](const protocol::Color& c) { return std::array<std::uint8_t, 3>{c[0], c[1], c[2]}; };
    if (stops.size() == 1) return rgb(stops[0].color);
    std::uint32_t largest = 0;
    for (const auto& s : stops) largest = std::max(largest, s.location);
    // When all stops lie at 0, a span of 0 would hold p at 0 and pick the first colour everywhere.
    // With 4096, any t above 0 reaches the last stop's colour.
    const float span = largest == 0 ? 4096.0f : static_cast<float>(largest);
    const float p = t * span;
    const auto loc = [&](std::size_t i) { return static_cast<float>(stops[i].location); };
    if (loc(0) >= p) return rgb(stops.front().color);
    if (p >= loc(stops.size() - 1)) return rgb(stops.back().color);
    for (std::size_t i = 1; i < stops.size(); ++i) {
        // A pair whose locations run backwards can't hold p between them, so it is passed over.
        if (!(loc(i - 1) <= p && p <= loc(i))) continue;
        const float gap = loc(i) - loc(i - 1);
        // Two stops at one location would make the division below divide by zero.
        if (gap < 0.0001f) return rgb(stops[i - 1].color);
        const float f = (p - loc(i - 1)) / gap;
        std::array<std::uint8_t, 3> out{};
        for (int c = 0; c < 3; ++c) {
            const float a = stops[i - 1].color[c];
            const float b = stops[i].color[c];
            out[c] = detail::to_byte(std::clamp(std::round(a + (b - a) * f), 0.0f, 255.0f));
        }
        return out;
    }
    // Stops out of order leave p between no neighbouring pair.
    return rgb(stops.back().color);
}

}  // namespace

namespace {

// The position 0..1 of a point along the gradient, relative to the box centre
// (dx to the right, dy upward), for a ramp whose full length is `length`.
float gradient_position(std::uint32_t style, float dx, float dy, float ca, float sa, float length) {
    constexpr float kTwoPi = 6.2831853f;
    // Turns the offset into the gradient's own axes: along the angle, and a quarter turn
    // counter-clockwise from it.
    const float along = dx * ca + dy * sa;
    const float across = -dx * sa + dy * ca;
    switch (style) {
        // Styles 1, 3 and 4 start at 0 in the centre and reach 1 at half the length, so they
        // divide by half of it.
        case 1: return std::sqrt(dx * dx + dy * dy) / (length * 0.5f);
        case 2: {
            // Counter-clockwise from the angle's direction, a full turn.
            float a = std::atan2(across, along) / kTwoPi;
            if (a < 0.0f) a += 1.0f;
            // The angle's own direction gives 1, and a quarter turn counter-clockwise from it
            // gives 0.75.
            return 1.0f - a;
        }
        case 3: return std::fabs(along) / (length * 0.5f);
        case 4: return (std::fabs(along) + std::fabs(across)) / (length * 0.5f);
        // The centre lies at 0.5 and the ends at half a length to either side. Unknown styles are
        // drawn this way too.
        default: return along / length + 0.5f;
    }
}

}  // namespace

std::vector<std::uint8_t> render_gradient_overlay(std::span<const std::uint8_t> shape, std::uint32_t width,
                                                  std::uint32_t height, float angle, float scale,
                                                  const protocol::GradientDef& gradient, bool reverse, bool align) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (n == 0 || shape.size() < n) return image;
    // The box the ramp spans: the visible pixels' bounds, or the canvas.
    std::uint32_t x0 = 0, y0 = 0, x1 = width, y1 = height;
    if (align) {
        // The box starts inside out, so the first visible pixel sets all four edges. Right and
        // bottom are one past the last pixel; with nothing visible x1 stays 0 and the test below
        // returns.
        x0 = width, y0 = height, x1 = 0, y1 = 0;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                if (shape[static_cast<std::size_t>(y) * width + x] != 0) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
        if (x1 <= x0) return image;
    }
    const float cx = (static_cast<float>(x0) + static_cast<float>(x1)) * 0.5f;
    const float cy = (static_cast<float>(y0) + static_cast<float>(y1)) * 0.5f;
    const float a = angle * detail::kDegToRad;
    const float ca = std::cos(a);
    const float sa = std::sin(a);
    // At scale 100 the ramp covers the box's extent along the angle.
    const float s = scale > 0.0f ? scale / 100.0f : 1.0f;
    // A 200 x 100 box gives a length of 200 at 0 degrees, 100 at 90 and about 212 at 45. Scale 50
    // halves these.
    float length = (std::fabs(static_cast<float>(x1 - x0) * ca) + std::fabs(static_cast<float>(y1 - y0) * sa)) * s;
    // Written as a negation so that a NaN length is replaced as well as a zero one.
    if (!(length > 0.0f)) length = 1.0f;
    const std::uint32_t style = gradient.gradient_type;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (shape[i] == 0) continue;
            const float dx = static_cast<float>(x) + 0.5f - cx;
            // Rows count downward while gradient_position wants dy upward, hence the swapped
            // subtraction. The 0.5 measures from the pixel's centre.
            const float dy = cy - (static_cast<float>(y) + 0.5f);
            float t = gradient_position(style, dx, dy, ca, sa, length);
            if (reverse) t = 1.0f - t;
            t = std::clamp(t, 0.0f, 1.0f);
            // A NaN position, as an infinite angle gives, becomes 0, with or without reverse.
            if (std::isnan(t)) t = 0.0f;
            const auto c = gradient_colour(gradient, t);
            std::uint8_t* p = image.data() + i * 4;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            // Full cover wherever the layer shows, as the colour overlay: the
            // pipeline keeps the layer's alpha, and a cover by the shape would
            // leave a faint pixel mostly its own colour.
            p[3] = 255;
        }
    }
    return image;
}

std::vector<std::uint8_t> render_pattern_overlay(std::span<const std::uint8_t> shape, std::uint32_t width,
                                                 std::uint32_t height, const protocol::Pattern* pattern, float scale,
                                                 float phase_x, float phase_y) {
    if (!pattern) return render_color_overlay(shape, width, height, protocol::Color{128, 128, 128, 255});
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (n == 0 || shape.size() < n) return image;
    // The scale is a percentage. At 200, s is 2 and canvas columns 0 and 1 both read pattern
    // column 0, since there is no blending between pattern pixels.
    const float s = scale > 0.0f && std::isfinite(scale) ? scale / 100.0f : 1.0f;
    const auto pw = static_cast<std::int64_t>(pattern->width);
    const auto ph = static_cast<std::int64_t>(pattern->height);
    const auto wrap = [](float v, std::int64_t m) {
        const auto k = static_cast<std::int64_t>(std::floor(std::isfinite(v) ? v : 0.0f));
        // The remainder of a negative number is negative in C++, so m is added: k = -3 with m = 8
        // gives -3, then 5.
        return ((k % m) + m) % m;
    };
    const float ox = std::isfinite(phase_x) ? phase_x : 0.0f;
    const float oy = std::isfinite(phase_y) ? phase_y : 0.0f;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::int64_t py = wrap((static_cast<float>(y) + 0.5f - oy) / s, ph);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (shape[i] == 0) continue;
            const std::int64_t px = wrap((static_cast<float>(x) + 0.5f - ox) / s, pw);
            const std::uint8_t* src = pattern->pixels.data() + static_cast<std::size_t>(py * pw + px) * 4;
            // Unlike the other overlays, this one keeps the source's alpha as the coverage.
            if (src[3] != 0) detail::put_coverage(image, i, src, src[3]);
        }
    }
    return image;
}

}  // namespace mesk::fx
