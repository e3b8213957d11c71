#pragma once
// Upper bounds on the parameters whose cost grows with their value. Filter
// parameters come from dialogs, scripts and the assistant; a value above its
// bound is used as the bound, so no parameter can stall the editor or exhaust
// memory. Each bound is at least twice what the filter dialogs offer.

#include <cstdint>

namespace mesk::filter {

// Gaussian standard deviation in pixels ("gaussian_blur", "gaussian_blur_gamma",
// "unsharp_mask" and gaussian_blur_rgba): at most 1501 taps per pass.
inline constexpr float kMaxGaussianSigma = 250.0f;

// "box_blur_gamma" window half-size. Its float sums are taken tap by tap in a
// fixed order, so the cost grows with the radius.
inline constexpr std::int64_t kMaxBoxGammaRadius = 500;

// "median_filter" window half-size.
inline constexpr std::uint64_t kMaxMedianRadius = 100;

// "motion_blur" streak length: distance + 1 samples per pixel.
inline constexpr std::int64_t kMaxMotionDistance = 1000;

// "box_blur" needs no bound: its sums slide along rows and columns, so its cost
// does not depend on the radius, and a window larger than the layer is the
// whole layer.

}  // namespace mesk::filter
