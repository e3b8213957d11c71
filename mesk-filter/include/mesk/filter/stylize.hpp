#pragma once
// Stylize filters. All treat the four bytes of a pixel as stored (straight
// alpha) and ignore the selection, which the dispatcher puts back.

#include "mesk/filter/image.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace mesk::filter {

// "oil_paint" radii above this are used as this: the window already spans
// 401 x 401 pixels, far beyond any painterly effect, and the cost grows with
// the radius.
inline constexpr std::int32_t kMaxOilPaintRadius = 200;

void emboss(Image image);
void sharpen(Image image);
// Sobel magnitude per colour channel, truncated; opaque result.
void find_edges(Image image);
// {"size": 8}: blocks of size x size filled with their average.
void mosaic(Image image, const nlohmann::json& params);
// {"radius": 3}: the mean colour of the most frequent of 16 intensity levels.
void oil_paint(Image image, const nlohmann::json& params);
// {"size": 16}: Voronoi cells around one random seed per grid cell.
void crystallize(Image image, const nlohmann::json& params);
// {"size": 10, "color": [r, g, b, a]}: a solid frame along the edges.
void border(Image image, const nlohmann::json& params);

}  // namespace mesk::filter
