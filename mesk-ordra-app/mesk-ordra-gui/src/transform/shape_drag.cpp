#include "transform/shape_drag.hpp"

#include "transform/handles.hpp"

#include <cmath>
#include <optional>

namespace mesk::ordra_gui::transform {

namespace {

using protocol::ShapeBox;
using protocol::ShapeKind;
using protocol::VectorShape;

bool finite(const ShapeBox& b) {
    return std::isfinite(b.x1) && std::isfinite(b.y1) && std::isfinite(b.x2) && std::isfinite(b.y2);
}

// Which end of a line (0 or 1) lies on the edge the handle moves, judged on
// the axis given by (a1, a2); none when the handle moves no edge there.
std::optional<int> end_on_moved_edge(float a1, float a2, bool moves_low, bool moves_high) {
    if (!moves_low && !moves_high) return std::nullopt;
    if (a1 == a2) return 0;  // a single point: its first end follows the handle
    const bool first_is_low = a1 < a2;
    return moves_low == first_is_low ? 0 : 1;
}

// One axis of a line's end points mapped onto the new box [lo, hi]: the
// smaller coordinate to lo, the larger to hi. On an axis where both ends
// coincide (a horizontal or vertical line) the end picked on the other axis
// takes the moved edge; without one the coordinates stay.
void map_axis(float& a1, float& a2, float lo, float hi, bool moves_low, bool moves_high, std::optional<int> moved_end) {
    if (a1 < a2) {
        a1 = lo, a2 = hi;
    } else if (a1 > a2) {
        a1 = hi, a2 = lo;
    } else if (a1 == a2 && moved_end && (moves_low || moves_high)) {
        const float moved = moves_low ? lo : hi, other = moves_low ? hi : lo;
        (*moved_end == 0 ? a1 : a2) = moved;
        (*moved_end == 0 ? a2 : a1) = other;
    }
}

void resize_line(VectorShape& shape, const BoxRect& box, HandleEdges e) {
    auto c = shape.coords_mut();
    if (!c) return;
    const float x1 = *c->x1, y1 = *c->y1, x2 = *c->x2, y2 = *c->y2;
    const auto by_y = end_on_moved_edge(y1, y2, e.top, e.bottom);
    const auto by_x = end_on_moved_edge(x1, x2, e.left, e.right);
    float nx1 = x1, nx2 = x2, ny1 = y1, ny2 = y2;
    map_axis(nx1, nx2, box.left, box.right, e.left, e.right, by_y);
    map_axis(ny1, ny2, box.top, box.bottom, e.top, e.bottom, by_x);
    *c->x1 = nx1, *c->y1 = ny1, *c->x2 = nx2, *c->y2 = ny2;
}

}  // namespace

VectorShape drag_vector_shape(const ShapeDragState& state, float x, float y, bool keep_aspect, bool from_centre,
                              bool snap_rotation) {
    using H = protocol::TransformHandle;
    const VectorShape& start = state.start_shape;
    if (!std::isfinite(x) || !std::isfinite(y)) return start;
    const float dx = x - state.start_x, dy = y - state.start_y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return start;

    switch (state.handle) {
        case H::None: return start;
        case H::Inside: {
            // A move keeps the size, so it never fails for being thin (a
            // horizontal line moves as well as a box).
            VectorShape moved = start;
            moved.drag_handle(static_cast<std::uint8_t>(H::Inside), dx, dy, false, 1.0f);
            return finite(moved.normalized_bounds()) ? moved : start;
        }
        case H::Rotate: {
            if (start.is_free_path()) return start;
            const ShapeBox b = start.normalized_bounds();
            const float cx = (b.x1 + b.x2) / 2.0f, cy = (b.y1 + b.y2) / 2.0f;
            const float d = wrap_angle(std::atan2(y - cy, x - cx) - std::atan2(state.start_y - cy, state.start_x - cx));
            float a = start.angle() + d;
            if (snap_rotation) a = std::round(a / kRotationSnap) * kRotationSnap;
            VectorShape rotated = start;
            rotated.set_angle(wrap_angle(a));
            return rotated;
        }
        default: break;
    }

    const HandleEdges e = edges_of(state.handle);
    if (!e.horizontal() && !e.vertical()) return start;
    const ShapeBox b = start.normalized_bounds();
    const float a = start.angle();
    const float cs = std::cos(a), sn = std::sin(a);
    const float ldx = dx * cs + dy * sn, ldy = dy * cs - dx * sn;
    const BoxRect box = resize_rect_from_handle({b.x1, b.y1, b.x2, b.y2}, state.handle, ldx, ldy, keep_aspect,
                                                from_centre);

    VectorShape resized = start;
    if (start.kind() == ShapeKind::Line || start.kind() == ShapeKind::Arrow) resize_line(resized, box, e);
    else resized.resize(box.left, box.top, box.right, box.bottom);

    const ShapeBox nb = resized.normalized_bounds();
    if (!finite(nb)) return start;
    if (e.horizontal() && !(nb.x2 - nb.x1 >= 1.0f)) return start;
    if (e.vertical() && !(nb.y2 - nb.y1 >= 1.0f)) return start;
    return resized;
}

}  // namespace mesk::ordra_gui::transform
