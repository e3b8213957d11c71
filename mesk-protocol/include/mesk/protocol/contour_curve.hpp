#pragma once
// A contour: the curve an effect's fall-off is shaped by.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace mesk::protocol {

struct ContourCurve {
    // [x, y] pairs in 0..1, x never decreasing (two points may share an x to make a step).
    std::vector<std::array<float, 2>> points{};
    bool operator==(const ContourCurve&) const = default;
};

// The curve of a named contour, compared exactly ("Cone", "Half Round", ...).
// "Linear" and any unknown name give nothing: the identity contour.
std::optional<ContourCurve> contour_from_name(std::string_view name);

}  // namespace mesk::protocol
