#pragma once
// "unsharp_mask": amplifies the difference between the pixels and their
// Gaussian blur; alpha is kept.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

namespace mesk::filter {

// {"amount": real, default 1, unclamped (negative blurs); "radius": real,
// default 1, the sigma, at least 0.1}.
void unsharp_mask(Image image, const nlohmann::json& params);

}  // namespace mesk::filter
