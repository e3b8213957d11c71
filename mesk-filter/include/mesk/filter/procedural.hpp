#pragma once
// Generated textures and sky replacement. Every texture overwrites all four
// channels of every pixel and draws a fresh seed per call from the calling
// thread's generator; the tables it builds depend only on that seed.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::filter {

// 256 x 256 uniform values in [0, 1), row-major.
using ValueNoiseTable = std::vector<float>;

ValueNoiseTable value_noise_table(std::uint32_t seed);

// a selects the column, b the row; the lattice wraps every 256 cells.
float value_noise(const ValueNoiseTable& table, float a, float b);

// Sum over k < n of 0.5^(k+1) x value_noise(2^k a, 2^k b). n is limited to
// kMaxTextureOctaves.
float fractal_value_noise(const ValueNoiseTable& table, float a, float b, std::uint32_t n);

// Octaves beyond this weigh less than 2^-32 and change no byte.
inline constexpr std::uint32_t kMaxTextureOctaves = 32;

// Feature-point offsets, cols x rows cells of edge `cell`, row-major.
struct FeaturePointGrid {
    std::int32_t cols = 0;
    std::int32_t rows = 0;
    std::vector<std::pair<float, float>> offsets;
};

FeaturePointGrid feature_point_grid(float cell, std::int32_t cols, std::int32_t rows, std::uint32_t seed);

// The nearest and second-nearest feature distances from (x, y).
std::pair<float, float> cellular_distances(float x, float y, float cell, const FeaturePointGrid& grid);

// The parameters a texture dialog starts from for one of the seventeen ids:
// every key the filter reads, at its default. Null for any other id.
nlohmann::json texture_preset_params(std::string_view id);

// Serves the sixteen "texture_*" ids and "sky_replacement". A sky failure is
// only logged here; sky_replacement itself returns it.
void procedural_texture(Image image, std::string_view id, const nlohmann::json& params);

// {"tolerance": 0.5, "feather": 0, "light_match": false, "sky_path": text}:
// blends the picture at sky_path into the sky connected to the top edge.
// Returns whether it ran, or the text to show when the picture cannot be
// used; the pixels are then untouched.
std::expected<bool, std::string> sky_replacement(Image image, const nlohmann::json& params);

}  // namespace mesk::filter
