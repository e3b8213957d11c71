#pragma once
// Readers of the adjustment-layer blocks "curv", "grdm", "hue2" and "brit",
// and the lookup tables built from curves and gradient stops.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "mesk/protocol/adjustment.hpp"
#include "mesk/protocol/layer.hpp"

namespace mesk::psd {

using Curve = std::vector<protocol::CurvePoint>;  // (output, input) pairs
using Lut = std::vector<std::uint8_t>;            // 256 entries

struct PsdColorStop {
    std::uint32_t location = 0;  // 0..=4096
    std::uint32_t midpoint = 50; // percent
    std::uint8_t red = 0, green = 0, blue = 0;
};

struct CurvesResult {
    protocol::Adjustment adjustment;
    Curve points;  // the first curve as stored
};

std::expected<CurvesResult, std::string> parse_curv_block(std::span<const std::uint8_t> payload);
std::expected<protocol::Adjustment, std::string> parse_grdm_block(std::span<const std::uint8_t> payload);
std::expected<protocol::Adjustment, std::string> parse_hue2_block(std::span<const std::uint8_t> payload);
std::expected<protocol::Adjustment, std::string> parse_brit_block(std::span<const std::uint8_t> payload);

// The composite table from the first curve, then red, green and blue through
// the second, third and fourth curves on top of it.
CurvesResult curves_adjustment(const std::vector<Curve>& curves);
// A natural cubic spline through the points, in f32.
Lut curve_lut_from_points(const Curve& points);
Lut compose_channel_lut(const Lut& composite, const Curve* channel);
std::array<Lut, 3> gradient_map_luts(std::vector<PsdColorStop> stops);

}  // namespace mesk::psd
