#pragma once
// Adjustment layers in KRA archives: the filter configuration documents
// written for each adjustment kind, and read back from this program's files
// and from other programs' files of the same four filters and of Invert (a
// curve on every colour channel).

#include "mesk/protocol/adjustment.hpp"
#include "mesk/protocol/layer_fwd.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mesk::kra {

struct KraFilterConfig {
    std::string xml;
    std::string_view filter_name;  // "perchannel", "gradientmap", "hsvadjustment", "brightnesscontrast"
    std::int32_t filter_version = 0;
};

namespace kra_adjustments {

using ParamList = std::vector<std::pair<std::string, std::string>>;
using ParamMap = std::map<std::string, std::string, std::less<>>;

// Nothing for a layer without an adjustment.
std::expected<std::optional<KraFilterConfig>, std::string> write_filter_config(const protocol::Layer& layer);
std::string write_params_xml(std::int32_t version, ParamList params);
std::string write_curve_points(std::span<const std::uint8_t> table);
std::array<std::uint8_t, 256> brightness_contrast_table(float brightness, float contrast);

std::expected<protocol::Adjustment, std::string> parse_filter_config(std::string_view filter_name,
                                                                     std::string_view document);

std::expected<protocol::Adjustment, std::string> read_perchannel(const ParamMap& params);
std::expected<std::vector<std::pair<double, double>>, std::string> parse_curve_points(std::string_view text);
// The natural cubic spline through curve points (input, output), flat past
// the first and last point.
class CurveSpline {
public:
    explicit CurveSpline(std::span<const std::pair<double, double>> points);
    double operator()(double x) const;

private:
    std::vector<std::pair<double, double>> pts_;
    std::vector<double> y2_;
};
std::array<std::uint8_t, 256> curve_table(std::span<const std::pair<double, double>> points);

std::array<std::uint8_t, 256> compose_curves(std::span<const std::uint8_t, 256> channel,
                                             std::span<const std::uint8_t, 256> composite);

std::expected<protocol::Adjustment, std::string> read_gradient_map(const ParamMap& params);

}  // namespace kra_adjustments
}  // namespace mesk::kra
