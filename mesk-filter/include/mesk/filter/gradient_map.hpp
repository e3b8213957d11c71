#pragma once
// "gradient_map": every pixel takes the colour a gradient holds at the pixel's
// linear-light luminance.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

namespace mesk::filter {

// One stop: a position and a linear-light colour with alpha, read from
// {"pos", "r", "g", "b", "a"} (defaults 0, 0, 0, 0, 1), unclamped.
struct GradientMapStop {
    float pos = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// {"stops": list of stop objects, default black at 0 and white at 1;
//  "reverse": bool, default false, looks up 1 - luminance}.
void gradient_map(Image image, const nlohmann::json& params);

}  // namespace mesk::filter
