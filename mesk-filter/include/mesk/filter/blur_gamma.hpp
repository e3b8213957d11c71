#pragma once
// Alpha-weighted blurs: the pixels are premultiplied into 0..1 floats, blurred
// and converted back, so transparent pixels lend no colour to their
// neighbours. No transfer curve is applied.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <span>

namespace mesk::filter {

// One premultiplied pixel: red x alpha, green x alpha, blue x alpha, alpha.
using PremultipliedPixel = std::array<float, 4>;

// {"radius": unsigned, default 3, at most kMaxBoxGammaRadius}: box mean of the
// premultiplied values, vertical then horizontal, windows clipped to the image.
void box_blur_gamma(Image image, const nlohmann::json& params);

// {"radius": real, default 2}: Gaussian of sigma max(radius, 0.1) on the
// premultiplied values, horizontal then vertical, kept in floats between passes.
void gaussian_blur_gamma(Image image, const nlohmann::json& params);

// Writes the straight RGBA8 form of a premultiplied image into `image`; a pixel
// whose alpha is 0 gets colour 0.
void unpremultiply_to_rgba8(std::span<const PremultipliedPixel> premultiplied, Image image);

}  // namespace mesk::filter
