/*
 * Holds a colour ramp as plain values, with colours and opacities in two independent stop lists.
 */
#pragma once
// The gradient of a gradient overlay.

#include <cstdint>
#include <vector>

#include "mesk/protocol/color.hpp"

namespace mesk::protocol {

struct ColorStop {
    std::uint32_t location = 0;  // PSD units: 0..4096 from start to end
    Color color{};
    bool operator==(const ColorStop&) const = default;
};

struct TransparencyStop {
    std::uint32_t location = 0;
    std::uint8_t opacity = 0;
    bool operator==(const TransparencyStop&) const = default;
};

struct GradientDef {
    std::vector<ColorStop> color_stops{};
    std::vector<TransparencyStop> transparency_stops{};
    float midpoint = 0.0f;
    // Stored apart from the angle and scale of the overlay or stroke holding this gradient;
    // setting one leaves the other unchanged.
    float angle = 0.0f;
    float scale = 0.0f;
    std::uint32_t gradient_type = 0;
    // List order counts: the same stops in another order compare unequal.
    bool operator==(const GradientDef&) const = default;
};

}  // namespace mesk::protocol
