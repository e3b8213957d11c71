#include "mesk/fx/stroke.hpp"

#include <algorithm>
#include <cmath>

#include "buffers.hpp"
#include "mesk/fx/distance.hpp"
#include "plane.hpp"

namespace mesk::fx {

namespace {

float ramp(float x) { return std::min(std::max(x * 4.0f, 0.0f), 1.0f); }

}  // namespace

std::vector<std::uint8_t> render_stroke_effect(std::span<const std::uint8_t> shape, std::uint32_t width,
                                               std::uint32_t height, float size, protocol::StrokePosition position,
                                               const protocol::Color& color, float opacity) {
    using protocol::StrokePosition;
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (n == 0 || shape.size() < n) return image;
    const float w = std::max(size, 1.0f);  // NaN gives 1 too
    auto coverage = detail::plane_of<float>(n);

    if (position == StrokePosition::Inside) {
        const auto in = inside_distance_map(shape, width, height);
        for (std::size_t i = 0; i < n; ++i) {
            if (shape[i] == 0) continue;
            const float u = std::sqrt(in[i]);
            if (u < w) coverage[i] = static_cast<float>(shape[i]) * ramp(w - u);
        }
    } else if (position == StrokePosition::Center) {
        const float h = w * 0.5f;
        const auto in = inside_distance_map(shape, width, height);
        const auto [out, nearest] = nearest_shape(shape, width, height);
        for (std::size_t i = 0; i < n; ++i) {
            if (shape[i] != 0) {
                const float u = std::sqrt(in[i]);
                if (u != 0.0f && u < h) coverage[i] = static_cast<float>(shape[i]) * ramp(h - u);
            } else {
                const float u = std::sqrt(out[i]);
                if (u != 0.0f && u < h) coverage[i] = ramp(h - u) * static_cast<float>(shape[nearest[i]]);
            }
        }
    } else {
        const auto [out, nearest] = nearest_shape(shape, width, height);
        for (std::size_t i = 0; i < n; ++i) {
            const float u = std::sqrt(out[i]);
            if (u != 0.0f && u < w) coverage[i] = ramp(w - u) * static_cast<float>(shape[nearest[i]]);
        }
    }

    {
        auto scratch = detail::plane_of<float>(n);
        detail::box_blur_in_place(coverage, scratch, width, height, 1);
    }
    for (std::size_t i = 0; i < n; ++i)
        detail::put_coverage(image, i, color.data(), detail::to_byte(std::round(coverage[i] * opacity)));
    return image;
}

}  // namespace mesk::fx
