#pragma once
// Geometric filters inside the circle inscribed in the layer. Both read the
// source at a computed position with bilinear sampling; pixels on or outside
// the circle keep their value.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

namespace mesk::filter {

// {"amount": 0.5}: scales the distance from the centre, strongest there.
void pinch(Image image, const nlohmann::json& params);

// {"angle": 45 degrees}: rotates about the centre, fading to none at the rim.
void twirl(Image image, const nlohmann::json& params);

}  // namespace mesk::filter
