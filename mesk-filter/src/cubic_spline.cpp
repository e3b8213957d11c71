/*
 * Fits a smooth curve through four knots and evaluates it. cubic_spline_slopes solves a 4 by 4
 * linear system for the slope at each knot, and cubic_spline blends the two knots around x using
 * those slopes. The slopes must come from the same knots that are passed to the evaluation.
 */
#include "mesk/filter/cubic_spline.hpp"

#include <cmath>
#include <utility>

namespace mesk::filter {

std::array<float, 4> cubic_spline_slopes(const SplineKnots& knots) {
    const auto& x = knots.x;
    const auto& y = knots.y;
    const float d0 = x[1] - x[0];
    const float d1 = x[2] - x[1];
    const float d2 = x[3] - x[2];
    constexpr std::array<float, 4> kFlat = {0.0f, 0.0f, 0.0f, 0.0f};
    // Only coinciding or unordered knots fail here; the tone curves never do.
    if (!(d0 > 0.0f && d1 > 0.0f && d2 > 0.0f)) return kFlat;
    const float i0 = 1.0f / d0;
    const float i1 = 1.0f / d1;
    const float i2 = 1.0f / d2;
    const float s0 = (y[1] - y[0]) / (d0 * d0);
    const float s1 = (y[2] - y[1]) / (d1 * d1);
    const float s2 = (y[3] - y[2]) / (d2 * d2);
    // Each row is one knot's equation, with the right side in column 4; the end rows make the
    // curvature zero there. Knots (0,0), (1,1), (2,2), (3,3) give right sides 3, 6, 6, 3 and all
    // slopes 1.
    float m[4][5] = {
        {2.0f * i0, i0, 0.0f, 0.0f, 3.0f * s0},
        {i0, 2.0f * (i0 + i1), i1, 0.0f, 3.0f * (s0 + s1)},
        {0.0f, i1, 2.0f * (i1 + i2), i2, 3.0f * (s1 + s2)},
        {0.0f, 0.0f, i2, 2.0f * i2, 3.0f * s2},
    };
    constexpr float kMinPivot = 1.1920929e-7f;
    for (int col = 0; col < 4; ++col) {
        int best = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::fabs(m[row][col]) >= std::fabs(m[best][col])) best = row;
        // Written as a negation so that a NaN pivot also ends in flat slopes.
        if (!(std::fabs(m[best][col]) > kMinPivot)) return kFlat;
        if (best != col)
            for (int j = 0; j < 5; ++j) std::swap(m[best][j], m[col][j]);
        for (int row = col + 1; row < 4; ++row) {
            const float f = m[row][col] / m[col][col];
            for (int j = col; j < 5; ++j) m[row][j] -= f * m[col][j];
        }
    }
    std::array<float, 4> k{};
    // Back substitution: row i needs the slopes after it, so it runs from the last row up.
    for (int i = 3; i >= 0; --i) {
        float v = m[i][4];
        for (int j = i + 1; j < 4; ++j) v -= m[i][j] * k[j];
        k[i] = v / m[i][i];
    }
    for (float v : k)
        if (!std::isfinite(v)) return kFlat;
    return k;
}

float cubic_spline(const SplineKnots& knots, float x, const std::array<float, 4>& slopes) {
    const auto& kx = knots.x;
    const auto& ky = knots.y;
    if (x <= kx[0]) return ky[0];
    if (x >= kx[3]) return ky[3];
    // x lies strictly above knot c - 1 and not above knot c, so the division below never meets a
    // zero width.
    const int c = x <= kx[1] ? 1 : (x <= kx[2] ? 2 : 3);
    const float d = kx[c] - kx[c - 1];
    // s falls from 1 at the left knot to 0 at the right one, so the t * s term vanishes at both
    // and the curve hits their y.
    const float s = (x - kx[c]) / (kx[c - 1] - kx[c]);
    const float t = 1.0f - s;
    const float rise = ky[c] - ky[c - 1];
    const float a = slopes[c - 1] * d - rise;
    const float b = rise - slopes[c] * d;
    const float q = (s * a + t * b) * (t * s) + (s * ky[c - 1] + t * ky[c]);
    if (q < 0.0f) return 0.0f;
    if (q > 1.0f) return 1.0f;
    return q;
}

}  // namespace mesk::filter
