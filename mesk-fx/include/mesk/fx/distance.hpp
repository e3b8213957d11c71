#pragma once
// Exact Euclidean distance maps of a shape (lower envelope of parabolas), in
// squared pixels between pixel centres, 32-bit floats.

#include <cstdint>
#include <span>
#include <vector>

namespace mesk::fx {

// The squared distance for pixels no site reaches.
inline constexpr float kFar = 1.0e20f;

// Squared distance of every pixel to the nearest pixel with shape 0 (0 on
// those; kFar everywhere when there is none).
std::vector<float> inside_distance_map(std::span<const std::uint8_t> shape, std::uint32_t width, std::uint32_t height);
// Squared distance to the nearest pixel with shape not 0.
std::vector<float> outside_distance_map(std::span<const std::uint8_t> shape, std::uint32_t width, std::uint32_t height);
// For every pixel, the index (y x width + x) of the nearest shape pixel; all 0
// for an empty shape.
std::vector<std::uint64_t> nearest_shape_pixel_map(std::span<const std::uint8_t> shape, std::uint32_t width,
                                                   std::uint32_t height);

// The outside distance map and the nearest shape pixel map from one pass.
struct NearestShape {
    std::vector<float> distance;       // as outside_distance_map
    std::vector<std::uint64_t> index;  // as nearest_shape_pixel_map
};
NearestShape nearest_shape(std::span<const std::uint8_t> shape, std::uint32_t width, std::uint32_t height);

// Columns, then rows.
void distance_transform_2d(std::span<float> plane, std::uint32_t width, std::uint32_t height);
// d(q) = min over p of (q - p)^2 + f(p), in place.
void distance_transform_1d(std::span<float> f);
// The same, carrying the index of the winning parabola along.
void distance_transform_1d_indexed(std::span<float> f, std::span<std::uint64_t> index);

}  // namespace mesk::fx
