#include "mesk/protocol/shape_mirror.hpp"

#include <numbers>
#include <type_traits>
#include <variant>

namespace mesk::protocol {

namespace {

// Kinds drawn from their corners in the order stored, so that reversed
// corners draw them mirrored. The others are drawn upright in their box and
// are symmetric about its vertical centre line.
template <class T>
constexpr bool kMirroredByCorners =
    std::is_same_v<T, shape::Line> || std::is_same_v<T, shape::Arrow> || std::is_same_v<T, shape::Bolt> ||
    std::is_same_v<T, shape::Bubble> || std::is_same_v<T, shape::SvgShape>;

}  // namespace

void mirror_shape(VectorShape& shape, bool horizontal, float axis) {
    const auto across = [axis](float& v) { v = 2.0f * axis - v; };
    std::visit(
        [&](auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, shape::FreePath>) {
                for (PointF& p : s.pts) across(horizontal ? p.x : p.y);
            } else {
                across(horizontal ? s.x1 : s.y1);
                across(horizontal ? s.x2 : s.y2);
                // A mirror turns the other way. A figure symmetric about its
                // vertical line, mirrored top to bottom, is that figure turned
                // half round.
                if (kMirroredByCorners<T> || horizontal) s.angle = 0.0f - s.angle;
                else s.angle = std::numbers::pi_v<float> - s.angle;
            }
        },
        static_cast<VectorShape::variant&>(shape));
}

}  // namespace mesk::protocol
