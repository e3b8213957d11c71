#pragma once
// Degrees and radians: the factors every rotation control and shape angle
// converts with.

namespace mesk {

inline constexpr float kRadiansPerDegree = 0.017453292f;
inline constexpr float kDegreesPerRadian = 57.29578f;

}  // namespace mesk
