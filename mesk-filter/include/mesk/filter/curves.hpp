#pragma once
// "curves": one piecewise-linear curve through control points, applied to red,
// green and blue alike.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

namespace mesk::filter {

// {"points": [[x, y], ...]} on the 0..255 scale; (0, 0) and (255, 255) are
// added where the points leave the ends open.
void curves(Image image, const nlohmann::json& params);

}  // namespace mesk::filter
