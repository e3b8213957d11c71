#include "mesk/fx/stroke.hpp"

#include <algorithm>
#include <cmath>

#include "buffers.hpp"
#include "mesk/fx/distance.hpp"
#include "plane.hpp"

namespace mesk::fx {

namespace {

// The shape's outline is its half-covered contour: pixels at or above half
// alpha are solid. A shape whose alpha never reaches half takes every covered
// pixel as solid.
std::vector<std::uint8_t> solid_plane(std::span<const std::uint8_t> shape, std::size_t n) {
    const bool any_half = std::any_of(shape.begin(), shape.begin() + static_cast<std::ptrdiff_t>(n),
                                      [](std::uint8_t a) { return a >= 128; });
    const std::uint8_t threshold = any_half ? 128 : 1;
    std::vector<std::uint8_t> solid(n);
    for (std::size_t i = 0; i < n; ++i) solid[i] = shape[i] >= threshold ? 255 : 0;
    return solid;
}

// Coverage of a band that reaches `reach` pixels past the contour, for a pixel
// whose distance to the contour is `d`: full up to the reach, with a one-pixel
// anti-aliased end.
float band(float reach, float d) { return std::clamp(reach + 0.5f - d, 0.0f, 1.0f); }

}  // namespace

std::vector<std::uint8_t> render_stroke_effect(std::span<const std::uint8_t> shape, std::uint32_t width,
                                               std::uint32_t height, float size, protocol::StrokePosition position,
                                               const protocol::Color& color, float opacity) {
    using protocol::StrokePosition;
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto image = detail::plane_of<std::uint8_t>(n * 4);
    if (n == 0 || shape.size() < n) return image;
    if (std::none_of(shape.begin(), shape.begin() + static_cast<std::ptrdiff_t>(n), [](std::uint8_t a) { return a; }))
        return image;
    const float w = std::isnan(size) ? 1.0f : std::max(size, 1.0f);
    const auto solid = solid_plane(shape, n);
    auto coverage = detail::plane_of<float>(n);

    // Distances to the contour, measured from pixel centres and corrected by
    // how far the nearest edge pixel's alpha puts the contour past its centre.
    const bool outside = position != StrokePosition::Inside;
    const bool inside = position != StrokePosition::Outside;
    const float reach = position == StrokePosition::Center ? w * 0.5f : w;
    if (outside) {
        const auto [dist, nearest] = nearest_shape(solid, width, height);
        for (std::size_t i = 0; i < n; ++i) {
            if (solid[i]) {
                // Under the soft rim of the shape the band closes the gap.
                if (position == StrokePosition::Outside && shape[i] < 255) coverage[i] = 1.0f;
                continue;
            }
            if (dist[i] >= kFar) continue;
            const float edge = static_cast<float>(shape[nearest[i]]) / 255.0f - 0.5f;
            coverage[i] = band(reach, std::sqrt(dist[i]) - edge);
        }
    }
    if (inside) {
        std::vector<std::uint8_t> open(n);
        for (std::size_t i = 0; i < n; ++i) open[i] = solid[i] ? 0 : 255;
        const auto [dist, nearest] = nearest_shape(open, width, height);
        const bool border_is_edge = std::none_of(open.begin(), open.end(), [](std::uint8_t v) { return v; });
        for (std::size_t i = 0; i < n; ++i) {
            if (!solid[i] || border_is_edge || dist[i] >= kFar) continue;
            const float edge = 0.5f - static_cast<float>(shape[nearest[i]]) / 255.0f;
            coverage[i] = band(reach, std::sqrt(dist[i]) - edge) * static_cast<float>(shape[i]) / 255.0f;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        detail::put_coverage(image, i, color.data(), detail::to_byte(std::round(coverage[i] * 255.0f * opacity)));
    return image;
}

}  // namespace mesk::fx
