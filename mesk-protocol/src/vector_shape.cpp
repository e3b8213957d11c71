/*
 * Implements geometry, rotation and naming for the vector shape variant. Visitors split the kinds
 * into two families: those stored as two corners with an angle, and the free path stored as a
 * point list. Corner kinds are edited through pointers handed out by coords_mut(), while a free
 * path has its points rewritten one by one. Stored corners may be in either order, so code that
 * needs left, right, top and bottom sorts them first, and drag_handle() puts the order back
 * afterwards.
 */
#include "mesk/protocol/vector_shape.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

#include "mesk/protocol/transform_handle.hpp"

namespace mesk::protocol {

static_assert(std::is_nothrow_move_constructible_v<VectorShape::variant> &&
              std::is_nothrow_move_assignable_v<VectorShape::variant>);

VectorShape::VectorShape(const VectorShape&) = default;
VectorShape::VectorShape(VectorShape&&) noexcept = default;
VectorShape& VectorShape::operator=(const VectorShape&) = default;
VectorShape& VectorShape::operator=(VectorShape&&) noexcept = default;
VectorShape::~VectorShape() = default;

// Compares through the variant base, since comparing the shapes themselves would recurse into this
// operator.
bool VectorShape::operator==(const VectorShape& o) const {
    return static_cast<const variant&>(*this) == static_cast<const variant&>(o);
}

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Sorts the kinds at compile time. The other branch of coords() reads pts, so a new kind needs
// either corners with an angle or a point list.
template <class T>
concept BoxKind = requires(T t) {
    t.x1;
    t.angle;
};

// (min x, min y, max x, max y) of a point list; fmin/fmax skip NaN coordinates.
ShapeBox point_bounds(const std::vector<PointF>& pts) {
    // Starts inside out so that the first real coordinate replaces both sides. An empty list
    // returns this inverted box, which callers have to catch themselves.
    ShapeBox b{kInf, kInf, -kInf, -kInf};
    for (const PointF& p : pts) {
        b.x1 = std::fmin(b.x1, p.x);
        b.y1 = std::fmin(b.y1, p.y);
        b.x2 = std::fmax(b.x2, p.x);
        b.y2 = std::fmax(b.y2, p.y);
    }
    return b;
}

using Base = VectorShape::variant;

}  // namespace

// Corners come back as stored, so x1 may exceed x2; normalized_bounds() gives the sorted form.
ShapeBox VectorShape::coords() const {
    return std::visit(
        [](const auto& s) -> ShapeBox {
            if constexpr (BoxKind<std::decay_t<decltype(s)>>) {
                return {s.x1, s.y1, s.x2, s.y2};
            } else {
                return point_bounds(s.pts);
            }
        },
        static_cast<const Base&>(*this));
}

// The pointers reach into the alternative now held, so they are good only while this shape lives
// and keeps that kind. A free path has no corners to point at and gives nullopt.
std::optional<ShapeCoordsMut> VectorShape::coords_mut() {
    return std::visit(
        [](auto& s) -> std::optional<ShapeCoordsMut> {
            if constexpr (BoxKind<std::decay_t<decltype(s)>>) {
                return ShapeCoordsMut{&s.x1, &s.y1, &s.x2, &s.y2};
            } else {
                return std::nullopt;
            }
        },
        static_cast<Base&>(*this));
}

ShapeBox VectorShape::normalized_bounds() const {
    if (const auto* p = std::get_if<shape::FreePath>(this)) {
        // An empty path reports an unbounded box instead of the inverted one that point_bounds()
        // would give.
        if (p->pts.empty()) return {-kInf, -kInf, kInf, kInf};
        return point_bounds(p->pts);
    }
    const ShapeBox c = coords();
    return {std::fmin(c.x1, c.x2), std::fmin(c.y1, c.y2), std::fmax(c.x1, c.x2), std::fmax(c.y1, c.y2)};
}

void VectorShape::resize(float x1, float y1, float x2, float y2) {
    if (auto* p = std::get_if<shape::FreePath>(this)) {
        if (p->pts.empty()) return;
        // Measured once before the loop, because the loop overwrites the points it is measured
        // from.
        const ShapeBox b = point_bounds(p->pts);
        // A flat extent (or a NaN one) counts as a hair's width, so points on a
        // line land on the new box's first edge instead of dividing by zero.
        const float ew = std::fmax(b.x2 - b.x1, 0.000001f);
        const float eh = std::fmax(b.y2 - b.y1, 0.000001f);
        for (PointF& pt : p->pts) {
            // Takes the point's fraction of the old width and applies it to the new one: x = 15 in
            // a box from 10 to 30 is 0.25, which lands on 25 in a box from 0 to 100. If x2 is less
            // than x1 the path comes out mirrored.
            pt.x = ((pt.x - b.x1) / ew) * (x2 - x1) + x1;
            pt.y = ((pt.y - b.y1) / eh) * (y2 - y1) + y1;
        }
        return;
    }
    if (auto c = coords_mut()) {
        *c->x1 = x1;
        *c->y1 = y1;
        *c->x2 = x2;
        *c->y2 = y2;
    }
}

// Moves or resizes the shape by one handle. Inside shifts the whole box, while the other handles
// move edges along the box's own unrotated axes and then correct the position for the rotation.
void VectorShape::drag_handle(std::uint8_t handle, float dx, float dy, bool keep_aspect, float aspect_ratio) {
    using H = TransformHandle;
    const auto h = static_cast<H>(handle);
    // The numeric test relies on Inside and the resize handles ranking below Rotate in the enum.
    if (h == H::None || handle >= static_cast<std::uint8_t>(H::Rotate)) return;

    if (auto* p = std::get_if<shape::FreePath>(this)) {
        // A free path can only be moved here; its resize handles leave it unchanged.
        if (h == H::Inside)
            for (PointF& pt : p->pts) {
                pt.x += dx;
                pt.y += dy;
            }
        return;
    }

    auto c = coords_mut();
    if (!c) return;
    // Copied by value because the writes at the end go through the same pointers and still need
    // the old corner order.
    const float ox1 = *c->x1, oy1 = *c->y1, ox2 = *c->x2, oy2 = *c->y2;
    const float angle = this->angle();

    const float left = std::fmin(ox1, ox2), right = std::fmax(ox1, ox2);
    const float top = std::fmin(oy1, oy2), bottom = std::fmax(oy1, oy2);
    const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    float nl = left, nr = right, nt = top, nb = bottom;

    if (h == H::Inside) {
        nl += dx;
        nr += dx;
        nt += dy;
        nb += dy;
    } else {
        // The anchor is the corner or edge midpoint opposite the dragged handle, the point that
        // has to stay still.
        float ax = 0.0f, ay = 0.0f;
        switch (h) {
            case H::TopLeft: nl += dx; nt += dy; ax = right; ay = bottom; break;
            case H::Top: nt += dy; ax = cx; ay = bottom; break;
            case H::TopRight: nr += dx; nt += dy; ax = left; ay = bottom; break;
            case H::Left: nl += dx; ax = right; ay = cy; break;
            case H::Right: nr += dx; ax = left; ay = cy; break;
            case H::BottomLeft: nl += dx; nb += dy; ax = right; ay = top; break;
            case H::Bottom: nb += dy; ax = cx; ay = top; break;
            case H::BottomRight: nr += dx; nb += dy; ax = left; ay = top; break;
            default: return;
        }

        const bool horizontal_edge = h == H::Left || h == H::Right;
        const bool vertical_edge = h == H::Top || h == H::Bottom;
        if (keep_aspect) {
            const float a = aspect_ratio;
            const float w = std::fabs(nr - nl);
            if (horizontal_edge) {
                // The width leads and the height grows evenly about the middle. With a ratio of 2,
                // a 100 by 50 box dragged to width 120 needs height 60, so top and bottom each
                // move out by 5.
                const float half = (w / a - (bottom - top)) * 0.5f;
                nt = top - half;
                nb = bottom + half;
            } else {
                const float hh0 = std::fabs(nb - nt);
                if (vertical_edge) {
                    // The same with the height leading: the extra width is shared between left and
                    // right.
                    const float half = (a * hh0 - (right - left)) * 0.5f;
                    nl = left - half;
                    nr = right + half;
                } else {
                    float ww, hh;
                    // A corner drag keeps the largest box of the wanted ratio that fits the
                    // dragged one: 200 by 50 with a ratio of 2 becomes 100 by 50.
                    if (w / hh0 > a) {
                        ww = a * hh0;
                        hh = hh0;
                    } else {
                        ww = w;
                        hh = w / a;
                    }
                    switch (h) {
                        // Measured from the fixed corner with positive sizes, so a corner pulled
                        // past its anchor stays on its original side when the aspect is kept.
                        case H::TopLeft: nl = right - ww; nt = bottom - hh; break;
                        case H::TopRight: nr = left + ww; nt = bottom - hh; break;
                        case H::BottomLeft: nl = right - ww; nb = top + hh; break;
                        default: nr = left + ww; nb = top + hh; break;
                    }
                }
            }
        }

        // Keep the anchor where it was on the canvas although the rotation
        // centre moved with the box.
        const float ncx = (nl + nr) * 0.5f, ncy = (nt + nb) * 0.5f;
        float nax = ax, nay = ay;
        if (horizontal_edge) nay = ncy;
        if (vertical_edge) nax = ncx;
        const float cs = std::cos(angle), sn = std::sin(angle);
        // Compares the anchor rotated about the old centre with the anchor rotated about the new
        // one, then shifts the box by the difference. For a box 0..100 by 0..50 turned a quarter,
        // dragging Right by 20 moves the anchor from (50, -25) to (60, -35), so the box shifts by
        // (-10, 10).
        const float px = cs * (ax - cx) + cx - sn * (ay - cy);
        const float py = (ay - cy) * cs + (ax - cx) * sn + cy;
        const float qx = cs * (nax - ncx) + ncx - sn * (nay - ncy);
        const float qy = (nay - ncy) * cs + (nax - ncx) * sn + ncy;
        nl += px - qx;
        nr += px - qx;
        nt += py - qy;
        nb += py - qy;
    }

    // Back in the orientation the box was stored in.
    if (ox1 <= ox2) {
        *c->x1 = nl;
        *c->x2 = nr;
    } else {
        *c->x1 = nr;
        *c->x2 = nl;
    }
    // Handled apart from the horizontal order, since a line may run right to left yet top to
    // bottom, and tying the two together would change its slope.
    if (oy1 <= oy2) {
        *c->y1 = nt;
        *c->y2 = nb;
    } else {
        *c->y1 = nb;
        *c->y2 = nt;
    }
}

float VectorShape::angle() const {
    return std::visit(
        [](const auto& s) -> float {
            if constexpr (BoxKind<std::decay_t<decltype(s)>>) return s.angle;
            else return 0.0f;
        },
        static_cast<const Base&>(*this));
}

// Has no effect on a free path, whose angle() stays 0.
void VectorShape::set_angle(float radians) {
    std::visit(
        [&](auto& s) {
            if constexpr (BoxKind<std::decay_t<decltype(s)>>) s.angle = radians;
        },
        static_cast<Base&>(*this));
}

bool VectorShape::fill_flag() const {
    return std::visit(
        [](const auto& s) -> bool {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, shape::Line> || std::is_same_v<T, shape::FreePath>) return false;
            else return s.fill;
        },
        static_cast<const Base&>(*this));
}

std::string VectorShape::name() const {
    return std::visit([](const auto& s) { return s.name; }, static_cast<const Base&>(*this));
}

void VectorShape::set_name(std::string text) {
    std::visit([&](auto& s) { s.name = std::move(text); }, static_cast<Base&>(*this));
}

}  // namespace mesk::protocol
