/*
 * Builds an RGBA glow image from shape coverage: the coverage is blurred, inverted for an inner
 * glow, steepened by amount, then weighted by the shape so an inner glow stays inside it and an
 * outer one outside.
 */
#include "mesk/fx/glow.hpp"

#include <algorithm>
#include <cmath>

#include "buffers.hpp"
#include "plane.hpp"

namespace mesk::fx {

std::vector<std::uint8_t> render_glow(std::span<const std::uint8_t> shape, std::uint32_t width, std::uint32_t height,
                                      float amount, float size, const protocol::Color& color, bool inner) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (n == 0 || shape.size() < n) return image;
    std::vector<float> plane = detail::to_floats(shape.first(n));
    const std::int32_t s = detail::whole_pixels(size);
    if (s >= 1) {
        // Four passes of a quarter of the size reach about the full size: s = 12 gives r = 3, and
        // 4 * 3 = 12 pixels.
        const std::int32_t r = std::max(1, detail::round_i32(static_cast<float>(s) * 0.25f));
        plane = detail::repeat_box_blur(std::move(plane), width, height, r, 4);
    }
    if (inner)
        for (auto& v : plane) v = 255.0f - v;  // grows inwards from the edge
    if (amount >= 100.0f) {
        for (auto& v : plane)
            if (v != 0.0f) v = 255.0f;
    } else if (amount > 0.0f) {
        // Dividing steepens the ramp: amount 50 gives k = 0.5, so 100 becomes 200. Amount 100
        // would make k zero, hence the branch above.
        const float k = 1.0f - amount / 100.0f;
        for (auto& v : plane) v = std::min(std::round(v / k), 255.0f);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const float v = std::max(plane[i], 0.0f);
        const float a = static_cast<float>(shape[i]);
        // Doubled so the glow is full halfway through the blur ramp.
        const float strength = inner ? a * v * 2.0f / 255.0f : v * 2.0f * (255.0f - a) / 255.0f;
        detail::put_coverage(image, i, color.data(), detail::to_byte(strength));
    }
    return image;
}

}  // namespace mesk::fx
