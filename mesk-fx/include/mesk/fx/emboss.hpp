#pragma once
// Bevel and emboss: a height field built from distances to the shape's edge,
// lit by a directional light; lit parts give the highlight image, unlit parts
// the shadow image.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "mesk/protocol/color.hpp"
#include "mesk/protocol/contour_curve.hpp"
#include "mesk/protocol/effect_kinds.hpp"

namespace mesk::fx {

struct BevelImages {
    std::vector<std::uint8_t> highlight;  // RGBA8, highlight colour with coverage
    std::vector<std::uint8_t> shadow;     // RGBA8, shadow colour with coverage
};

BevelImages render_bevel_emboss(std::span<const std::uint8_t> shape, std::uint64_t pixel_count, std::uint32_t width,
                                std::uint32_t height, float depth, float size, float soften, float angle,
                                float altitude, protocol::BevelDirection direction, protocol::BevelTechnique technique,
                                protocol::BevelStyle style, const protocol::Color& highlight_color,
                                const protocol::Color& shadow_color,
                                const std::optional<protocol::ContourCurve>& contour);

// The contour's value at v: linear between the points of the first segment
// holding v, else the last point's y. Not clamped.
float contour_value(const protocol::ContourCurve& contour, float v);

}  // namespace mesk::fx
