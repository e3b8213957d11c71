/*
 * Strokes the outline of one vector shape as a few line paths. A free path is scaled, shifted and
 * stroked at once; for the other kinds draw_shape_overlay works out a ShapeBox and builds an
 * Outline on its centre. The outline functions mostly place points in unrotated canvas coordinates
 * and leave rotation, zoom and origin to Outline::map. Arrow heads and the cylinder are worked out
 * in widget pixels instead, so a change to map does not reach all of their geometry. No state is
 * kept from one call to the next.
 */
#include "panels/canvas/shape_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace mesk::ordra_gui::canvas {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kThirtyDegrees = 0.5235988f;

// A minimum or maximum that ignores a NaN operand.
float nan_min(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
float nan_max(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

ui::Path polyline(const std::vector<ui::Point>& pts, bool closed) {
    ui::Path p;
    // Without this return, pts[0] below would read past the end of an empty vector.
    if (pts.empty()) return p;
    p.move_to(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i) p.line_to(pts[i]);
    if (closed) p.close();
    return p;
}

// Borrows the frame and the stroke by reference, so an Outline must not outlive the call that made
// it.
struct Outline {
    ui::Frame& frame;
    const ui::Stroke& stroke;
    float cx, cy, cos_t, sin_t, zoom, ox, oy;

    ui::Point map(float x, float y) const {
        // The turn comes before the zoom because cx and cy are canvas values. With cos_t 0 and
        // sin_t 1, a point 10 to the right of the centre lands 10 further along y, and only then
        // is it scaled and shifted.
        const float dx = x - cx, dy = y - cy;
        const float rx = cx + dx * cos_t - dy * sin_t;
        const float ry = cy + dx * sin_t + dy * cos_t;
        return {zoom * rx + ox, zoom * ry + oy};
    }
    void path(const std::vector<ui::Point>& pts, bool closed) const { frame.stroke(polyline(pts, closed), stroke); }
    // Vertices at angle -pi/2 + 2 pi i / n from the centre, alternating radii.
    void radial(int n, float r_even, float r_odd) const {
        std::vector<ui::Point> pts;
        pts.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const float a = -kHalfPi + kTwoPi * static_cast<float>(i) / static_cast<float>(n);
            // The radii alternate cleanly around the closed ring only when n is even; with an odd
            // n the last and first vertices would both take r_even. An odd n is therefore fit only
            // for equal radii, as the polygon passes.
            const float r = (i % 2 == 0) ? r_even : r_odd;
            pts.push_back(map(cx + r * std::cos(a), cy + r * std::sin(a)));
        }
        path(pts, true);
    }
    void ellipse(int n, float ecx, float ecy, float rx, float ry) const {
        std::vector<ui::Point> pts;
        pts.reserve(static_cast<std::size_t>(n) + 1);
        // Takes n + 1 points, the last falling on the first again. Each goes through map, so this
        // ellipse turns with the shape, which stroke_ellipse does not do. As n is a divisor it
        // must be above zero.
        for (int k = 0; k <= n; ++k) {
            const float t = kTwoPi * static_cast<float>(k) / static_cast<float>(n);
            pts.push_back(map(ecx + rx * std::cos(t), ecy + ry * std::sin(t)));
        }
        path(pts, true);
    }
};

int circle_segments(float w, float h) {
    // Six segments per canvas pixel of the mean side, with a floor of 32: 100 by 60 gives 6 * 80 =
    // 480, while 4 by 4 gives 24 and is raised to 32. Zoom plays no part in the count.
    const double n = std::ceil(std::max(6.0 * std::max((static_cast<double>(w) + h) / 2.0, 1.0), 32.0));
    // A NaN size survives the std::max calls, since it is their first argument and compares false,
    // so it has to be caught before the cast to int.
    if (std::isnan(n)) return 32;
    return static_cast<int>(std::min(n, static_cast<double>(std::numeric_limits<int>::max())));
}

// A shape's unrotated box in canvas pixels and the sizes its outlines use.
struct ShapeBox {
    // These keep the shape's own order of end points, which lines and arrows need for their
    // direction; the min and max fields are the sorted box.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, theta = 0;
    float minx = 0, miny = 0, maxx = 0, maxy = 0;
    float cx = 0, cy = 0, w = 0, h = 0;
    float R = 0, rx = 0, ry = 0;

    explicit ShapeBox(const protocol::VectorShape& shape) {
        std::visit(
            [&](const auto& s) {
                // An alternative without x1 or angle leaves the zeros in place, which ends as an
                // empty box at the canvas origin with R, rx and ry of 1.
                if constexpr (requires { s.x1; s.angle; }) {
                    x1 = s.x1, y1 = s.y1, x2 = s.x2, y2 = s.y2, theta = s.angle;
                }
            },
            static_cast<const protocol::VectorShape::variant&>(shape));
        // Corners may come in either order: x1 = 50 and x2 = 10 give minx 10, maxx 50, cx 30 and w
        // 40. If one coordinate is NaN, the other serves as both edges and that side becomes 0.
        minx = nan_min(x1, x2), miny = nan_min(y1, y2), maxx = nan_max(x1, x2), maxy = nan_max(y1, y2);
        cx = (minx + maxx) / 2, cy = (miny + maxy) / 2;
        w = std::fabs(maxx - minx), h = std::fabs(maxy - miny);
        // R is half the shorter side, so a 40 by 100 box has R 20, rx 20 and ry 50. The floor of 1
        // applies to these radii alone; w and h may still be 0.
        R = std::max(nan_min(w, h) / 2, 1.0f);
        rx = std::max(w / 2, 1.0f), ry = std::max(h / 2, 1.0f);
    }
};

void outline_arrow(const Outline& o, const ShapeBox& b) {
    const ui::Point s1 = o.map(b.x1, b.y1), s2 = o.map(b.x2, b.y2);
    o.path({s1, s2}, false);
    // The head is built from already mapped points, so the rotation must be added to the shaft's
    // angle here.
    const float phi = std::atan2(b.y2 - b.y1, b.x2 - b.x1) + b.theta;
    // Each barb is 3 widget pixels long at any zoom and runs back from the tip at 30 degrees to
    // the shaft. For phi = 0 the two end about 2.6 to the left of the tip and 1.5 to either side.
    o.path({s2, {s2.x - 3 * std::cos(phi + kThirtyDegrees), s2.y - 3 * std::sin(phi + kThirtyDegrees)}}, false);
    o.path({s2, {s2.x - 3 * std::cos(phi - kThirtyDegrees), s2.y - 3 * std::sin(phi - kThirtyDegrees)}}, false);
}

// Drawn upright in its unrotated box.
void outline_cylinder(const Outline& o, const ShapeBox& b) {
    const float sx0 = o.zoom * b.minx + o.ox, sx1 = o.zoom * b.maxx + o.ox;
    const float sy0 = o.zoom * b.miny + o.oy, sy1 = o.zoom * b.maxy + o.oy;
    // Each cap's centre sits ery inside the box, so the caps touch its top and bottom edges. A
    // height of 100 at zoom 2 gives ery 20 and centres at 20 and 180 in a box 200 pixels high.
    const float erx = (sx1 - sx0) / 2, ery = 0.1f * b.h * o.zoom;
    // The fourth argument is the ellipse's left edge, not its centre, hence sx0.
    stroke_ellipse(o.frame, sy0 + ery, 36, sx0, erx, ery, o.stroke);
    stroke_ellipse(o.frame, sy1 - ery, 36, sx0, erx, ery, o.stroke);
    o.frame.stroke(ui::Path::line({sx0, sy0 + ery}, {sx0, sy1 - ery}), o.stroke);
    o.frame.stroke(ui::Path::line({sx1, sy0 + ery}, {sx1, sy1 - ery}), o.stroke);
}

void outline_heart(const Outline& o, const ShapeBox& b) {
    std::vector<ui::Point> pts;
    pts.reserve(49);
    for (int k = 0; k <= 48; ++k) {
        const float t = kTwoPi * static_cast<float>(k) / 48.0f;
        const float st = std::sin(t);
        const float yv = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // yv grows upwards, so it is subtracted. At t = 0 it is 5, the notch; at half a turn it is
        // -17, the tip. With ry = 16 they lie 5 above and 17 below the centre, the tip slightly
        // outside the box.
        pts.push_back(o.map(b.cx + b.rx * st * st * st, b.cy - (b.ry / 16) * yv));
    }
    o.path(pts, true);
}

void outline_crescent(const Outline& o, const ShapeBox& b) {
    constexpr float kStart = -0.6283185f, kSweep = 4.39823f;
    const float cx = b.cx, cy = b.cy, rx = b.rx, ry = b.ry;
    auto outer = [&](float a) { return std::pair{cx + rx * std::cos(a), cy + ry * std::sin(a)}; };
    auto inner = [&](float a) {
        return std::pair{cx + 0.4f * rx + 0.7f * rx * std::cos(a), cy + 0.7f * ry * std::sin(a)};
    };
    const auto o0 = outer(kStart), i0 = inner(kStart);
    const auto o48 = outer(kStart + kSweep), i48 = inner(kStart + kSweep);
    // The gaps between the two arcs at their ends. Blending them into the inner arc makes it meet
    // the outer one at both tips.
    const std::pair d0{o0.first - i0.first, o0.second - i0.second};
    const std::pair d48{o48.first - i48.first, o48.second - i48.second};
    std::vector<ui::Point> pts;
    pts.reserve(98);
    for (int k = 0; k <= 48; ++k) {
        const auto p = outer(kStart + kSweep * static_cast<float>(k) / 48.0f);
        pts.push_back(o.map(p.first, p.second));
    }
    // Runs backwards so the path carries on from the outer arc's end. At k = 48 the full d48 is
    // added and at k = 0 the full d0, with a linear mix between.
    for (int k = 48; k >= 0; --k) {
        const float u = static_cast<float>(k) / 48.0f;
        const auto p = inner(kStart + kSweep * u);
        pts.push_back(o.map(p.first + (1 - u) * d0.first + u * d48.first,
                            p.second + (1 - u) * d0.second + u * d48.second));
    }
    o.path(pts, true);
}

// The round shapes: circle, cylinder, heart, speech bubble and crescent.
void outline_round(const Outline& o, const ShapeBox& b, protocol::ShapeKind kind) {
    using protocol::ShapeKind;
    const float cx = b.cx, cy = b.cy, rx = b.rx, ry = b.ry;
    switch (kind) {
    case ShapeKind::Circle: o.ellipse(circle_segments(b.w, b.h), cx, cy, b.w / 2, b.h / 2); break;
    case ShapeKind::Cylinder: outline_cylinder(o, b); break;
    case ShapeKind::Heart: outline_heart(o, b); break;
    case ShapeKind::Bubble:
        o.ellipse(48, cx, cy, rx, ry);
        // The tail is its own closed triangle and reaches below the box: with ry = 50 its tip is
        // 70 under the centre, 20 past the edge.
        o.path({o.map(cx + 0.2f * rx, cy + 0.8f * ry), o.map(cx - 0.6f * rx, cy + 1.4f * ry),
                o.map(cx - 0.6f * rx, cy + 0.8f * ry)},
               true);
        break;
    // Any kind not named above is drawn as a crescent, so a new round kind needs its own case.
    default: outline_crescent(o, b); break;
    }
}

// The straight-edged outlines about the centre: rhombus, cross, bolt and
// four-way arrow.
void outline_angular(const Outline& o, const ShapeBox& b, protocol::ShapeKind kind) {
    using protocol::ShapeKind;
    const float cx = b.cx, cy = b.cy, minx = b.minx, miny = b.miny, maxx = b.maxx, maxy = b.maxy, w = b.w, h = b.h;
    switch (kind) {
    case ShapeKind::Rhombus:
        o.path({o.map(cx, miny), o.map(maxx, cy), o.map(cx, maxy), o.map(minx, cy)}, true);
        break;
    case ShapeKind::Cross: {
        // Half the arm's thickness, taken from the shorter side so both arms match: a 40 by 100
        // box gives t = 10 and arms 20 wide.
        const float t = std::max(nan_min(w, h) / 4, 1.0f);
        o.path({o.map(cx - t, miny), o.map(cx + t, miny), o.map(cx + t, cy - t), o.map(maxx, cy - t),
                o.map(maxx, cy + t), o.map(cx + t, cy + t), o.map(cx + t, maxy), o.map(cx - t, maxy),
                o.map(cx - t, cy + t), o.map(minx, cy + t), o.map(minx, cy - t), o.map(cx - t, cy - t)},
               true);
        break;
    }
    case ShapeKind::Bolt: {
        const float a = std::max(0.18f * w, 1.0f), c = 0.05f * h;
        o.path({o.map(cx + a, miny), o.map(maxx, miny + 0.28f * h), o.map(cx - a, cy - c), o.map(cx + a, cy + c),
                o.map(minx, maxy - 0.28f * h), o.map(cx - a, maxy)},
               true);
        break;
    }
    default: {
        // The shaft's half widths and the length of the tapered ends: at 80 by 80 the shaft is 20
        // wide and starts narrowing 12 from each edge.
        const float tx = std::max(w / 8, 1.0f), ty = std::max(h / 8, 1.0f), dx = 0.15f * w, dy = 0.15f * h;
        o.path({o.map(cx - tx, cy - ty), o.map(cx - tx, miny + dy), o.map(cx, miny), o.map(cx + tx, miny + dy),
                o.map(cx + tx, cy - ty), o.map(maxx - dx, cy - ty), o.map(maxx, cy), o.map(maxx - dx, cy + ty),
                o.map(cx + tx, cy + ty), o.map(cx + tx, maxy - dy), o.map(cx, maxy), o.map(cx - tx, maxy - dy),
                o.map(cx - tx, cy + ty), o.map(minx + dx, cy + ty), o.map(minx, cy), o.map(minx + dx, cy - ty)},
               true);
        break;
    }
    }
}

}  // namespace

void stroke_ellipse(ui::Frame& frame, float centre_y, int segments, float left, float rx, float ry,
                    const ui::Stroke& stroke) {
    ui::Path p;
    if (segments >= 0) {
        for (int k = 0; k <= segments; ++k) {
            // A count of 0 still takes one pass, and the test keeps it from dividing zero by zero.
            const float t = segments == 0 ? 0.0f : kTwoPi * static_cast<float>(k) / static_cast<float>(segments);
            const ui::Point pt{left + rx + rx * std::cos(t), centre_y + ry * std::sin(t)};
            if (k == 0) p.move_to(pt);
            else p.line_to(pt);
        }
        p.close();
    }
    frame.stroke(std::move(p), stroke);
}

void draw_shape_overlay(ui::Frame& frame, const protocol::VectorShape& shape, float ox, float oy, float zoom,
                        const ui::Stroke& stroke) {
    using protocol::ShapeKind;
    const ShapeKind kind = shape.kind();
    if (kind == ShapeKind::FreePath) {
        // std::get throws if the kind and the held alternative disagree, so kind() must match the
        // variant.
        const auto& pts = std::get<protocol::shape::FreePath>(shape).pts;
        if (pts.empty()) return;
        std::vector<ui::Point> out;
        out.reserve(pts.size());
        for (const auto& p : pts) out.push_back({zoom * p.x + ox, zoom * p.y + oy});
        frame.stroke(polyline(out, false), stroke);
        return;
    }
    const ShapeBox b(shape);
    // Filled by position, so the values must follow the order of Outline's members.
    const Outline o{frame, stroke, b.cx, b.cy, std::cos(b.theta), std::sin(b.theta), zoom, ox, oy};
    switch (kind) {
    case ShapeKind::Line: o.path({o.map(b.x1, b.y1), o.map(b.x2, b.y2)}, false); break;
    case ShapeKind::Rect:
    case ShapeKind::SvgShape:
        o.path({o.map(b.minx, b.miny), o.map(b.maxx, b.miny), o.map(b.maxx, b.maxy), o.map(b.minx, b.maxy)}, true);
        break;
    case ShapeKind::Arrow: outline_arrow(o, b); break;
    case ShapeKind::Circle:
    case ShapeKind::Cylinder:
    case ShapeKind::Heart:
    case ShapeKind::Bubble:
    case ShapeKind::Crescent: outline_round(o, b, kind); break;
    case ShapeKind::Star: {
        const auto& s = std::get<protocol::shape::Star>(shape);
        // Counts the tips, so the ring has twice as many vertices: 5 points make 10, and fewer
        // than 3 are drawn as 3.
        const int n = static_cast<int>(std::max<std::uint32_t>(s.points, 3));
        // The inner radius is a fraction of R; a NaN or anything under 0.1 becomes 0.1.
        const float q = nan_max(s.inner_radius, 0.1f);
        o.radial(2 * n, b.R, b.R * q);
        break;
    }
    case ShapeKind::Polygon: {
        const auto& s = std::get<protocol::shape::Polygon>(shape);
        o.radial(static_cast<int>(std::max<std::uint32_t>(s.sides, 3)), b.R, b.R);
        break;
    }
    case ShapeKind::Gear:
        // Sixteen alternating vertices make eight teeth: with R = 50 they lie at 45 and 30, around
        // a hub of radius 12.5.
        o.radial(16, 0.9f * b.R, 0.6f * b.R);
        o.ellipse(36, b.cx, b.cy, 0.25f * b.R, 0.25f * b.R);
        break;
    case ShapeKind::Rhombus:
    case ShapeKind::Cross:
    case ShapeKind::Bolt:
    case ShapeKind::Arrow4: outline_angular(o, b, kind); break;
    // Already handled by the early return above.
    case ShapeKind::FreePath: break;
    }
}

}  // namespace mesk::ordra_gui::canvas
