/*
 * Multiplies two copies of the shape, moved in opposite directions along the angle, then softens
 * the product, inverts it on request and limits it to the shape. The outcome becomes the alpha of
 * the effect's colour.
 */
#include "mesk/fx/satin.hpp"

#include <algorithm>
#include <cmath>

#include "buffers.hpp"
#include "plane.hpp"

namespace mesk::fx {

std::vector<std::uint8_t> render_satin(std::span<const std::uint8_t> shape, std::uint32_t width, std::uint32_t height,
                                       float angle, float distance, float size, const protocol::Color& color,
                                       bool invert) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (n == 0 || shape.size() < n) return image;
    const float a = angle * detail::kDegToRad;
    const std::int64_t cx = detail::round_i32(std::cos(a) * distance);
    // At 90 degrees and distance 10, cx is 0 and sy is 10, so each pixel combines the values 10
    // rows below and above it.
    const std::int64_t sy = detail::round_i32(std::sin(a) * distance);
    const std::int64_t w = width;
    const std::int64_t h = height;
    const auto at = [&](std::int64_t x, std::int64_t y) -> unsigned {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return shape[static_cast<std::size_t>(y * w + x)];
    };
    auto plane = detail::plane_of<std::uint8_t>(n);
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x)
            plane[static_cast<std::size_t>(y * w + x)] =
                static_cast<std::uint8_t>(at(x - cx, y + sy) * at(x + cx, y - sy) / 255u);
    const std::int32_t s = detail::whole_pixels(size);
    if (s >= 1) {
        // Size 10 gives radius 4; size 1 would round to 0 and is raised to 1.
        const std::int32_t r = std::max(1, detail::round_i32(static_cast<float>(s) / 2.5f));
        plane = detail::to_bytes(detail::repeat_box_blur(detail::to_floats(plane), width, height, r, 3));
    }
    for (std::size_t i = 0; i < n; ++i) {
        unsigned v = plane[i];
        // Inverting comes before the multiplication by the shape, so pixels outside it stay empty.
        if (invert) v = 255u - v;
        v = shape[i] * v / 255u;
        detail::put_coverage(image, i, color.data(), static_cast<std::uint8_t>(v));
    }
    return image;
}

}  // namespace mesk::fx
