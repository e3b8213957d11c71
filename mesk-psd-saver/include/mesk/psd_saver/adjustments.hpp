#pragma once
// The payloads of the adjustment-layer blocks "curv", "grdm", "hue2" and
// "brit". Values the block cannot hold are refused, except a curve that no
// spline of 19 points reproduces, which is written as the closest one.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mesk/protocol/adjustment.hpp"
#include "mesk/protocol/layer.hpp"

namespace mesk::psd_saver {

struct AdjustmentPayload {
    std::array<std::uint8_t, 4> key{};
    std::vector<std::uint8_t> bytes;
};

std::expected<AdjustmentPayload, std::string> write_adjustment_payload(
    const protocol::Adjustment& adjustment, std::span<const protocol::CurvePoint> curve_points);

// The "CgEd" block body that goes with a "brit" block: its settings marked
// as the current brightness/contrast transfer, the one this program draws.
// Readers take a "brit" block alone for the legacy transfer (a plain shift).
std::vector<std::uint8_t> brightness_contrast_settings(const protocol::adjustment::BrightnessContrast& b);

// The fewest greedy control points (2..19, sorted by input) whose spline
// reproduces the 256-entry table exactly, or nothing.
std::optional<std::vector<protocol::CurvePoint>> curve_points_from_lut(std::span<const std::uint8_t> lut);

// The 256-entry table of the natural cubic spline through the points, as the
// importer computes it; no points give the identity.
std::vector<std::uint8_t> evaluate_curve(std::span<const protocol::CurvePoint> points);

}  // namespace mesk::psd_saver
