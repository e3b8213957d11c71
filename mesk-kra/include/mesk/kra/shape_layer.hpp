#pragma once
// Shape layers read from the SVG content a KRA archive keeps for them.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace mesk::kra::kra_import {

// The SVG drawn into a width x height straight RGBA buffer, its view box
// fitted to the canvas the same way shape coordinates are read.
std::expected<std::vector<std::uint8_t>, std::string> rasterize_svg(std::span<const std::uint8_t> svg,
                                                                    std::uint32_t width, std::uint32_t height);

}  // namespace mesk::kra::kra_import
