#pragma once
// The natural cubic spline through four knots, used to build tone curves.

#include <array>

namespace mesk::filter {

// x0 < x1 < x2 < x3, then y0 .. y3.
struct SplineKnots {
    std::array<float, 4> x{};
    std::array<float, 4> y{};
};

// The spline's first derivative at each knot. Knots whose system has no usable
// pivot (coinciding x values) give all slopes 0.
std::array<float, 4> cubic_spline_slopes(const SplineKnots& knots);

// The spline at x: y0 left of the knots, y3 right of them, otherwise the cubic
// Hermite segment, clamped to 0..1.
float cubic_spline(const SplineKnots& knots, float x, const std::array<float, 4>& slopes);

}  // namespace mesk::filter
