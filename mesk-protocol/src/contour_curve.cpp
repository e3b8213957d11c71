/*
 * Turns a contour name into a short list of (x, y) control points, both within 0 to 1, with x
 * never decreasing along the list. Names must match exactly, including case and hyphens, and some
 * curves answer to two names.
 */
#include "mesk/protocol/contour_curve.hpp"

#include <initializer_list>

namespace mesk::protocol {

namespace {
ContourCurve curve(std::initializer_list<std::array<float, 2>> pts) { return ContourCurve{{pts.begin(), pts.end()}}; }
}  // namespace

std::optional<ContourCurve> contour_from_name(std::string_view name) {
    if (name == "Cone" || name == "Round") return curve({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
    if (name == "Cone-Inverted" || name == "Valley") return curve({{0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}});
    if (name == "Gaussian") return curve({{0.0f, 0.0f}, {0.5f, 0.85f}, {1.0f, 1.0f}});
    if (name == "Shallow-Slope") return curve({{0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 1.0f}});
    // Two points share x = 0.5, which makes a vertical step; their order sets its direction. Here
    // y jumps from 0 up to 1, while in Sawtooth it drops from 1 to 0.
    if (name == "Square") return curve({{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}});
    if (name == "Sawtooth") return curve({{0.0f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.0f}, {1.0f, 1.0f}});
    if (name == "Cove")
        return curve({{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 0.5f}, {1.0f, 0.0f}});
    if (name == "Half Round")
        return curve({{0.0f, 0.0f}, {0.25f, 0.75f}, {0.5f, 1.0f}, {0.75f, 0.75f}, {1.0f, 0.0f}});
    if (name == "Ring") return curve({{0.0f, 0.0f}, {0.25f, 1.0f}, {0.5f, 0.0f}, {0.75f, 1.0f}, {1.0f, 0.0f}});
    if (name == "Wave") return curve({{0.0f, 0.0f}, {0.25f, 1.0f}, {0.5f, 0.5f}, {0.75f, 1.0f}, {1.0f, 0.0f}});
    // Nine points an eighth apart alternate between 0 and 1, giving four peaks where Ring has two.
    if (name == "Ring-Double" || name == "Washboard")
        return curve({{0.0f, 0.0f},
                      {0.125f, 1.0f},
                      {0.25f, 0.0f},
                      {0.375f, 1.0f},
                      {0.5f, 0.0f},
                      {0.625f, 1.0f},
                      {0.75f, 0.0f},
                      {0.875f, 1.0f},
                      {1.0f, 0.0f}});
    // "Linear" and every unknown name: the identity contour.
    return std::nullopt;
}

}  // namespace mesk::protocol
