#pragma once
// The preset figures (arrow, star, gear, ...) as SVG documents in the unit
// square: the shape tools place them as SvgShape content and the custom shape
// library seeds the user's shapes folder with them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::vector {

// Parameter name to value; "points", "inner_radius" and "thick" are read.
using PresetParams = std::map<std::string, float, std::less<>>;

// The SVG document of a preset kind ("star", "gear", ...); empty for an
// unknown kind (names are matched exactly, case included).
std::string preset_shape_svg(std::string_view kind, const PresetParams& params);

// The eleven presets with their default parameters, in menu order: arrow,
// star, rhombus, cylinder, heart, bubble, gear, cross, crescent, bolt, arrow4.
std::vector<std::pair<std::string, std::string>> builtin_preset_shapes();

// The builders behind preset_shape_svg. A star has at most kMaxShapeVertices
// points.
std::string star_svg(std::uint32_t points, float inner_radius);
std::string gear_svg();
std::string heart_svg();
std::string crescent_svg();
std::string cross_svg();
std::string arrow_svg(bool thick);
std::string arrow4_svg();

}  // namespace mesk::vector
