#pragma once
// Blur filters that work on the stored bytes, alpha included: "box_blur",
// "gaussian_blur", "motion_blur" and "median_filter". Each replaces the image's
// pixels; the dispatcher applies the selection and detects the change.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <span>

namespace mesk::filter {

// {"radius": unsigned, default 3}: mean of the window clipped to the image,
// truncated. Radius 0 leaves the pixels untouched.
void box_blur(Image image, const nlohmann::json& params);

// {"radius": real, default 2}: the Gaussian of sigma max(radius, 0.1).
void gaussian_blur(Image image, const nlohmann::json& params);

// {"angle": degrees, default 0; "distance": unsigned, default 10, at most
// kMaxMotionDistance}: mean of distance + 1 (rounded down to odd) samples along
// the direction. Distances 0 and 1 leave the pixels untouched.
void motion_blur(Image image, const nlohmann::json& params);

// {"radius": unsigned, default 1, at most kMaxMedianRadius}: the per-channel
// median of the window clipped to the image (the upper middle value for an even
// count). Radius 0 leaves the pixels untouched.
void median_filter(Image image, const nlohmann::json& params);

// The value of rank floor(n / 2) among values[0..n), reordering them; 0 for n = 0.
float select_median(std::span<float> values, std::size_t n);

}  // namespace mesk::filter
