#pragma once
// Haze removal by the dark-channel prior with a guided-filter refinement of
// the transmission. Alpha is kept.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <vector>

namespace mesk::filter {

// {"strength": 50}: 0 leaves the colours as they are; 100 removes the full
// estimated haze.
void dehaze(Image image, const nlohmann::json& params);

// The mean over the 121 x 121 window around each value, clipped to the image.
std::vector<double> guided_box_mean(const std::vector<double>& plane, std::uint32_t width, std::uint32_t height);

}  // namespace mesk::filter
