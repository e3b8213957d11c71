/*
 * Renders drop and inner shadows as coloured RGBA planes. Both move a plane by light_offset,
 * soften it with blurred and then strengthen it with harden. The drop shadow moves the shape
 * itself, while the inner shadow moves its inverse and keeps only what falls inside the shape.
 */
#include "mesk/fx/shadows.hpp"

#include <algorithm>
#include <cmath>

#include "buffers.hpp"
#include "plane.hpp"

namespace mesk::fx {

using detail::kDegToRad;

// The shadow falls away from the light, in coordinates where y grows downward. Angle 90 with
// distance 10 gives (0, 10), straight below; angle 0 gives (-10, 0), to the left.
std::pair<std::int32_t, std::int32_t> light_offset(float angle, float distance) {
    const float a = angle * kDegToRad;
    return {detail::round_i32(-std::cos(a) * distance), detail::round_i32(std::sin(a) * distance)};
}

namespace {

// Calls f(source index, target index) for every pixel whose target, moved by
// (dx, dy), lies inside the layer.
template <class F>
void for_each_moved(std::uint32_t width, std::uint32_t height, std::int32_t dx, std::int32_t dy, F&& f) {
    const std::int64_t w = width;
    const std::int64_t h = height;
    // With width 10, dx = 3 visits source columns 0 to 6 and dx = -3 columns 3 to 9. A move beyond
    // the layer leaves the range empty. The 64-bit type keeps the negation from overflowing.
    const std::int64_t y_begin = std::max<std::int64_t>(0, -static_cast<std::int64_t>(dy));
    const std::int64_t y_end = std::min<std::int64_t>(h, h - dy);
    const std::int64_t x_begin = std::max<std::int64_t>(0, -static_cast<std::int64_t>(dx));
    const std::int64_t x_end = std::min<std::int64_t>(w, w - dx);
    for (std::int64_t y = y_begin; y < y_end; ++y)
        for (std::int64_t x = x_begin; x < x_end; ++x)
            f(static_cast<std::size_t>(y * w + x), static_cast<std::size_t>((y + dy) * w + x + dx));
}

std::vector<std::uint8_t> blurred(std::vector<std::uint8_t> plane, std::uint32_t width, std::uint32_t height,
                                  float size, float divisor, int passes) {
    const std::int32_t s = detail::whole_pixels(size);
    // A size below half a pixel rounds to 0 and leaves the plane as it is.
    if (s < 1) return plane;
    // Size 20 gives radius 4 with the drop shadow's divisor 5, and 2 with the inner shadow's 10.
    const std::int32_t r = std::max(1, detail::round_i32(static_cast<float>(s) / divisor));
    const auto soft = detail::repeat_box_blur(detail::to_floats(plane), width, height, r, passes);
    return detail::to_bytes(soft);
}

}  // namespace

std::vector<std::uint8_t> render_drop_shadow(std::span<const std::uint8_t> shape, std::uint32_t width,
                                             std::uint32_t height, float angle, float distance, float spread,
                                             float size, const protocol::Color& color) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (n == 0 || shape.size() < n) return image;
    const auto [dx, dy] = light_offset(angle, distance);
    auto plane = detail::plane_of<std::uint8_t>(n);
    for_each_moved(width, height, dx, dy, [&](std::size_t from, std::size_t to) {
        if (shape[from] != 0) plane[to] = std::max(plane[to], shape[from]);
    });
    plane = blurred(std::move(plane), width, height, size, 5.0f, 5);
    // Hardening has to follow the blur, since it widens the shadow by raising the soft values the
    // blur made.
    detail::harden(plane, spread);
    // The coverage isn't cut by the shape, so the shadow also lies beneath the layer.
    for (std::size_t i = 0; i < n; ++i) detail::put_coverage(image, i, color.data(), plane[i]);
    return image;
}

std::vector<std::uint8_t> render_inner_shadow(std::span<const std::uint8_t> shape, std::uint32_t width,
                                              std::uint32_t height, float angle, float distance, float choke,
                                              float size, const protocol::Color& color) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (n == 0 || shape.size() < n) return image;
    const auto [dx, dy] = light_offset(angle, distance);
    // Targets that no pixel reaches count as outside the shape.
    auto plane = detail::plane_of<std::uint8_t>(n, 255);
    for_each_moved(width, height, dx, dy,
                   [&](std::size_t from, std::size_t to) { plane[to] = static_cast<std::uint8_t>(255 - shape[from]); });
    // What moves in from outside the shape is 255, so the blur spreads the shadow inward from the
    // edges.
    plane = blurred(std::move(plane), width, height, size, 10.0f, 2);
    detail::harden(plane, choke);
    // Full shadow inside a fully opaque pixel reaches the effect's opacity.
    for (std::size_t i = 0; i < n; ++i)
        detail::put_coverage(image, i, color.data(), static_cast<std::uint8_t>(plane[i] * shape[i] / 255u));
    return image;
}

}  // namespace mesk::fx
