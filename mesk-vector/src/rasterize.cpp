/*
 * Turns vector shapes into outlines in layer coordinates and paints them with the polygon fill and
 * the stroker. The layer's shapes are taken in stored order, so later ones are drawn over earlier
 * ones, and for each the stroke hardness is set before its drawing routine is chosen by type.
 * Simple figures share one route: corners become an ordered box, the box becomes an unturned
 * outline, and that is turned, filled and stroked. Lines, arrows, cylinders, gears, SVG shapes and
 * free paths have routines of their own, because they consist of several strokes, have holes or
 * need special ends. Separate entry points hand out the outlines without painting.
 */
#include "mesk/vector/rasterize.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mesk/protocol/layer.hpp"
#include "mesk/support/numeric.hpp"
#include "mesk/vector/fill.hpp"
#include "mesk/vector/path_boolean.hpp"
#include "mesk/vector/stroke.hpp"
#include "mesk/vector/svg_render.hpp"

namespace mesk::vector {

using protocol::PointF;
using protocol::VectorShape;
namespace shape = protocol::shape;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// A hostile radius must not make an ellipse allocate gigabytes of points.
constexpr std::int32_t kMaxEllipsePoints = 1'000'000;

// The colour's red, green and blue with its alpha scaled by the opacity.
std::uint32_t shape_color(const protocol::Color& c, float opacity) {
    // Rounds to the nearest step: alpha 255 at opacity 0.5 gives 127.5 and so 128. The clamp keeps
    // an opacity above 1 at 255. Red goes in the lowest byte and alpha in the highest, the order
    // in which the fill code unpacks a colour.
    const float a = std::round(static_cast<float>(c[3]) * opacity);
    const auto alpha = static_cast<std::uint32_t>(saturating_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f)));
    return static_cast<std::uint32_t>(c[0]) | (static_cast<std::uint32_t>(c[1]) << 8) |
           (static_cast<std::uint32_t>(c[2]) << 16) | (alpha << 24);
}

// A shape's corners put in order, with the values derived from them: a and b are half the width
// and height, and m is half the shorter side, the radius of the largest centred circle that fits.
struct Box {
    float minx, miny, maxx, maxy, w, h, cx, cy, a, b, m;
};

// Accepts the corners in either order, so w and h are not negative. Corners (10, 40) and (30, 0)
// give minx 10, maxx 30, w 20, h 40, a 10, b 20 and m 10. The order itself is lost here, which is
// why follow_corner_order goes back to the shape's own corners.
Box box_of(float x1, float y1, float x2, float y2) {
    Box r{};
    r.minx = std::min(x1, x2);
    r.maxx = std::max(x1, x2);
    r.miny = std::min(y1, y2);
    r.maxy = std::max(y1, y2);
    r.w = r.maxx - r.minx;
    r.h = r.maxy - r.miny;
    r.cx = (r.minx + r.maxx) / 2.0f;
    r.cy = (r.miny + r.maxy) / 2.0f;
    r.a = r.w / 2.0f;
    r.b = r.h / 2.0f;
    r.m = std::min(r.w, r.h) / 2.0f;
    return r;
}

// A rotation about (cx, cy) with its cosine and sine worked out once for many points. A positive
// angle turns the x axis towards the y axis: a quarter turn takes (cx + 1, cy) to (cx, cy + 1).
struct Turn {
    float cx, cy, c, s;
    PointF operator()(PointF p) const {
        const float dx = p.x - cx, dy = p.y - cy;
        return {cx + c * dx - s * dy, cy + s * dx + c * dy};
    }
};

Turn turn_about(float cx, float cy, float angle) { return {cx, cy, std::cos(angle), std::sin(angle)}; }

void turn_all(Outline& pts, const Turn& t) {
    for (auto& p : pts) p = t(p);
}

void stroke_closed(protocol::Layer& layer, const Outline& pts, std::uint32_t color, float width) {
    stroke_polyline(layer, pts, true, color, width);
}

void stroke_line(protocol::Layer& layer, PointF p, PointF q, std::uint32_t color, float width) {
    stroke_segment(layer, p.x, p.y, q.x, q.y, color, width);
}

// Vertex j of a star or polygon: angle j * 2pi / n - pi/2.
PointF radial(const Box& bx, std::uint32_t j, std::uint32_t n, float rho) {
    // Taking off a quarter turn puts vertex 0 at (cx, cy - rho), the top of the figure, since y
    // grows downwards. The count divides, so n must not be 0.
    const float phi = static_cast<float>(j) * (2.0f * kPi) / static_cast<float>(n) - kPi / 2.0f;
    return {bx.cx + rho * std::cos(phi), bx.cy + rho * std::sin(phi)};
}

Outline rect_outline(const Box& bx, float radius) {
    // The radius is held to half of each side so that neighbouring corners cannot overlap: a 100
    // by 40 box with radius 30 gets 20. A zero, negative or NaN radius leads to the four plain
    // corners below.
    const float r = std::min({radius, bx.a, bx.b});
    if (!(r > 0.0f)) return {{bx.minx, bx.miny}, {bx.maxx, bx.miny}, {bx.maxx, bx.maxy}, {bx.minx, bx.maxy}};
    Outline out;
    out.reserve(36);
    const struct {
        float ox, oy, phi0;
    } arcs[4] = {{bx.maxx - r, bx.miny + r, -kPi / 2.0f},
                 {bx.maxx - r, bx.maxy - r, 0.0f},
                 {bx.minx + r, bx.maxy - r, kPi / 2.0f},
                 {bx.minx + r, bx.miny + r, kPi}};
    // Each corner is a quarter circle of nine points, hence the 36 reserved. The arcs run from the
    // upper right round by the lower right, and the straight sides are simply the edges from the
    // end of one arc to the start of the next.
    for (const auto& arc : arcs) {
        for (int k = 0; k <= 8; ++k) {
            const float phi = arc.phi0 + static_cast<float>(k) * (kPi / 2.0f) * 0.125f;
            out.push_back({arc.ox + r * std::cos(phi), arc.oy + r * std::sin(phi)});
        }
    }
    return out;
}

Outline star_outline(const Box& bx, std::uint32_t points, float inner_radius) {
    // A count over the limit yields no outline, where star_svg cuts it down to the limit instead.
    // The test comes before the doubling and the reserve, so neither works on an unbounded number.
    if (points > kMaxShapeVertices) return {};
    const std::uint32_t n = 2 * points;
    Outline out;
    out.reserve(n);
    // The inner radius is a fraction of the outer one and is kept at a tenth or more, so the inner
    // vertices do not fall together at the centre.
    const float inner = bx.m * std::max(inner_radius, 0.1f);
    for (std::uint32_t j = 0; j < n; ++j) out.push_back(radial(bx, j, n, j % 2 == 0 ? bx.m : inner));
    return out;
}

// Fewer than four sides, including 0, give a triangle; a count over the limit gives an empty
// outline.
Outline polygon_outline(const Box& bx, std::uint32_t sides) {
    if (sides > kMaxShapeVertices) return {};
    const std::uint32_t n = sides >= 4 ? sides : 3;
    Outline out;
    out.reserve(n);
    for (std::uint32_t j = 0; j < n; ++j) out.push_back(radial(bx, j, n, bx.m));
    return out;
}

Outline heart_outline(const Box& bx) {
    Outline out;
    out.reserve(32);
    for (int i = 0; i < 32; ++i) {
        const float t = static_cast<float>(i) * (2.0f * kPi) * 0.03125f;
        const float st = std::sin(t);
        // hx runs from -16 to 16, so the factor 1/16 stretches the curve over the full width of
        // the box. The height is not fitted as exactly: at i = 16, hy is -17, which puts the lower
        // tip at cy + 1.0625 b, a little below the box.
        const float hx = 16.0f * st * st * st;
        const float hy = 13.0f * std::cos(t) - 5.0f * std::cos(2.0f * t) - 2.0f * std::cos(3.0f * t) -
                         std::cos(4.0f * t);
        out.push_back({bx.cx + hx * bx.a * 0.0625f, bx.cy - hy * bx.b * 0.0625f});
    }
    return out;
}

// Samples an ellipse every 5.625 degrees and replaces part of its lower side with a tail. Samples
// 14 to 22 (78.75 to 123.75 degrees) are left out, which leaves 56 of the 65 points, and three
// tail points make the 59 reserved.
Outline bubble_outline(const Box& bx) {
    Outline out;
    out.reserve(59);
    for (int k = 0; k <= 64; ++k) {
        const float phi = static_cast<float>(k) * (2.0f * kPi) * 0.015625f;
        const float d = phi * 180.0f / kPi;
        if (!(d > 78.0f && d < 127.0f)) out.push_back({bx.cx + bx.a * std::cos(phi), bx.cy + bx.b * std::sin(phi)});
        // Sample 13, at 73.125 degrees, is the last one before the gap, so the tail must be added
        // here to keep the points in order round the outline. Its tip at 1.4 b reaches below the
        // box.
        if (k == 13) {
            out.push_back({bx.cx + 0.2f * bx.a, bx.cy + 0.8f * bx.b});
            out.push_back({bx.cx - 0.6f * bx.a, bx.cy + 1.4f * bx.b});
            out.push_back({bx.cx - 0.6f * bx.a, bx.cy + 0.8f * bx.b});
        }
    }
    return out;
}

Outline cross_outline(const Box& bx) {
    // Half the thickness of an arm, taken from the shorter side so that both arms are equally
    // thick: an 80 by 40 box gives 10, and so arms 20 thick.
    const float t = std::min(bx.w, bx.h) * 0.25f;
    const float cx = bx.cx, cy = bx.cy;
    return {{cx - t, bx.miny}, {cx + t, bx.miny}, {cx + t, cy - t}, {bx.maxx, cy - t},
            {bx.maxx, cy + t}, {cx + t, cy + t},  {cx + t, bx.maxy}, {cx - t, bx.maxy},
            {cx - t, cy + t},  {bx.minx, cy + t}, {bx.minx, cy - t}, {cx - t, cy - t}};
}

Outline crescent_outline(const Box& bx) {
    Outline out;
    out.reserve(130);
    // The outer arc starts at -36 degrees and covers 252 degrees in 64 steps, ending at 216.
    auto outer_phi = [](int k) { return -kPi / 5.0f + 0.015625f * (1.4f * kPi * static_cast<float>(k)); };
    for (int k = 0; k <= 64; ++k) {
        const float phi = outer_phi(k);
        out.push_back({bx.cx + bx.a * std::cos(phi), bx.cy + bx.b * std::sin(phi)});
    }
    const PointF p0 = out.front(), p64 = out.back();
    // q0 and q64 are the ends of the inner arc before it is adjusted, with the cosine and sine of
    // 36 degrees written out. They must follow the shift 0.4 and the scale 0.7 used in the loop
    // below, or the tips of the crescent come apart.
    const PointF q0{bx.cx + 0.4f * bx.a + 0.7f * bx.a * 0.809017f, bx.cy - 0.7f * bx.b * 0.58778524f};
    const PointF q64{bx.cx + 0.4f * bx.a - 0.7f * bx.a * 0.80901676f, bx.cy - 0.7f * bx.b * 0.58778554f};
    for (int k = 64; k >= 0; --k) {
        const float u = static_cast<float>(k) * 0.015625f;
        const float phi = -kPi / 5.0f + u * (1.4f * kPi);
        const PointF q{bx.cx + 0.4f * bx.a + 0.7f * bx.a * std::cos(phi), bx.cy + 0.7f * bx.b * std::sin(phi)};
        // Adds the gap between the two arcs' ends, shared out by u. At k = 64 the point is exactly
        // q plus p64 - q64 and lands on the outer arc's end up to rounding; at k = 0 it lands on
        // its start. In between, the inner arc bends gradually.
        out.push_back({q.x + (1.0f - u) * (p0.x - q0.x) + u * (p64.x - q64.x),
                       q.y + (1.0f - u) * (p0.y - q0.y) + u * (p64.y - q64.y)});
    }
    return out;
}

// Works from the corners as stored, not from a Box. When they are reversed w or h is negative and
// the bolt comes out mirrored by itself, so it must not go through follow_corner_order as well.
Outline bolt_outline(float x1, float y1, float x2, float y2) {
    const float w = x2 - x1, h = y2 - y1;
    const float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    return {{cx + 0.18f * w, y1},           {x2, y1 + 0.28f * h}, {cx - 0.18f * w, cy - 0.05f * h},
            {cx + 0.18f * w, cy + 0.05f * h}, {x1, y2 - 0.28f * h}, {cx - 0.18f * w, y2}};
}

Outline arrow4_outline(const Box& bx) {
    // The shafts are a quarter of the box thick, sx and sy to either side of the centre. The arms
    // narrow to their points over the last 15 percent of the box, with no wider head.
    const float sx = bx.w / 8.0f, sy = bx.h / 8.0f, hx = 0.15f * bx.w, hy = 0.15f * bx.h;
    const float cx = bx.cx, cy = bx.cy;
    return {{cx - sx, cy - sy},       {cx - sx, bx.miny + hy}, {cx, bx.miny},           {cx + sx, bx.miny + hy},
            {cx + sx, cy - sy},       {bx.maxx - hx, cy - sy}, {bx.maxx, cy},           {bx.maxx - hx, cy + sy},
            {cx + sx, cy + sy},       {cx + sx, bx.maxy - hy}, {cx, bx.maxy},           {cx - sx, bx.maxy - hy},
            {cx - sx, cy + sy},       {bx.minx + hx, cy + sy}, {bx.minx, cy},           {bx.minx + hx, cy - sy}};
}

// The toothed rim alone: eight tips at 0.9 m and eight valleys at 0.6 m. The hole in the middle is
// added by draw_gear.
Outline gear_outline(const Box& bx) {
    Outline out;
    out.reserve(16);
    for (int i = 0; i < 16; ++i) {
        const float phi = static_cast<float>(i) * (2.0f * kPi) * 0.0625f - kPi / 2.0f;
        const float rho = (i % 2 == 0 ? 0.9f : 0.6f) * bx.m;
        out.push_back({bx.cx + rho * std::cos(phi), bx.cy + rho * std::sin(phi)});
    }
    return out;
}

template <typename S>
Box shape_box(const S& s) {
    return box_of(s.x1, s.y1, s.x2, s.y2);
}

// The figures that are not symmetric are drawn mirrored across their centre
// lines when their corners are stored reversed, as a flip leaves them.
template <typename S>
void follow_corner_order(Outline& pts, const S& s, const Box& bx) {
    const bool across_x = s.x1 > s.x2, across_y = s.y1 > s.y2;
    if (!across_x && !across_y) return;
    for (auto& p : pts) {
        // Reflects about the box's centre line: with cx 20, a point at 12 moves to 28. This has to
        // happen before any turn, because afterwards the figure's own axes no longer run along x
        // and y.
        if (across_x) p.x = 2.0f * bx.cx - p.x;
        if (across_y) p.y = 2.0f * bx.cy - p.y;
    }
}

// The standard sequence: turn, fill, stroke closed.
void draw_standard(protocol::Layer& layer, Outline pts, const Box& bx, float angle, bool fill, std::uint32_t fc,
                   std::uint32_t sc, float stroke) {
    // The outline was passed by value, so turning it leaves the caller's copy alone. An angle of 0
    // skips the arithmetic and keeps the coordinates exact.
    if (angle != 0.0f) turn_all(pts, turn_about(bx.cx, bx.cy, angle));
    if (fill) fill_polygon(layer, pts, fc);
    stroke_closed(layer, pts, sc, stroke);
}

// One end of a line drawn with its cap: the stamped stroke stops where the
// cap takes over, and the cap is filled up to the end point (Flat), half a
// width beyond it (Square) or as a head whose tip is the end point (Arrow).
// A Round end is the stamped stroke's own round end. Returns where the
// stamped stroke is to stop.
PointF draw_cap(protocol::Layer& layer, PointF end, PointF toward, float length, protocol::LineCap cap,
                std::uint32_t color, float width) {
    using protocol::LineCap;
    if (cap == LineCap::Round || !(width > 0.0f) || !(length > 0.0f)) return end;
    // The unit vector from the other end towards this one. It relies on length being the distance
    // between end and toward, and the test above keeps a zero out of the division.
    const float ux = (end.x - toward.x) / length, uy = (end.y - toward.y) / length;  // outward
    const float h = width * 0.5f;
    const PointF n{-uy * h, ux * h};
    if (cap == LineCap::Arrow) {
        // The head is 5.4 widths long but no longer than the line. Width 10 on a line of 200 gives
        // a head of 54, spreading 54 * tan(30 degrees) + 5, about 36, to either side.
        const float head = std::min(width * 1.8f * 3.0f, length);
        const float spread = head * std::tan(kPi / 6.0f) + h;
        const PointF base{end.x - ux * head, end.y - uy * head};
        const PointF tri[3] = {end, {base.x - uy * spread, base.y + ux * spread},
                               {base.x + uy * spread, base.y - ux * spread}};
        fill_polygon(layer, tri, color);
        return base;
    }
    // The stamped stroke ends in a half circle of radius h, so it stops h early and the rectangle
    // supplies the square end. For width 10 that is 5 before the end, and a Square cap then
    // reaches 5 past it. Half the length is the limit, so on a short line the two stops meet at
    // the middle instead of passing each other.
    const float inset = std::min(h, length * 0.5f);
    const PointF stop{end.x - ux * inset, end.y - uy * inset};
    const float reach = cap == LineCap::Square ? h : 0.0f;
    const PointF far{end.x + ux * reach, end.y + uy * reach};
    const PointF rect[4] = {{stop.x + n.x, stop.y + n.y}, {far.x + n.x, far.y + n.y}, {far.x - n.x, far.y - n.y},
                            {stop.x - n.x, stop.y - n.y}};
    fill_polygon(layer, rect, color);
    return stop;
}

void draw_line(protocol::Layer& layer, const shape::Line& s) {
    PointF p{s.x1, s.y1}, q{s.x2, s.y2};
    if (s.angle != 0.0f) {
        // The line turns about its midpoint before the caps are worked out, so their directions
        // come from the turned points.
        const Turn t = turn_about((s.x1 + s.x2) / 2.0f, (s.y1 + s.y2) / 2.0f, s.angle);
        p = t(p);
        q = t(q);
    }
    const std::uint32_t color = shape_color(s.color, s.opacity);
    const float length = std::hypot(q.x - p.x, q.y - p.y);
    if (!(length > 0.0f)) return;  // a line without length has no direction and draws nothing
    // Both caps are measured between the full end points p and q, not from a stop already moved
    // in. The stroke then joins the two stops that come back.
    const PointF from = draw_cap(layer, p, q, length, s.cap_start, color, s.stroke);
    const PointF to = draw_cap(layer, q, p, length, s.cap_end, color, s.stroke);
    stroke_line(layer, from, to, color, s.stroke);
}

void draw_arrow(protocol::Layer& layer, const shape::Arrow& s) {
    const std::uint32_t sc = shape_color(s.color, s.opacity);
    // The length of the head's slanted sides: 7.5 stroke widths when thick, otherwise 5.4.
    const float len = s.stroke * (s.thick ? 2.5f : 1.8f) * 3.0f;
    const float phi = std::atan2(s.y2 - s.y1, s.x2 - s.x1);
    PointF start{s.x1, s.y1};
    PointF tip{s.x2, s.y2};
    // The two rear corners lie 30 degrees to either side of the shaft, so the head is an
    // equilateral triangle with side len. They are found from the unturned direction and turned
    // along with the ends below, which gives the same figure.
    PointF w1{tip.x - len * std::cos(phi + kPi / 6.0f), tip.y - len * std::sin(phi + kPi / 6.0f)};
    PointF w2{tip.x - len * std::cos(phi - kPi / 6.0f), tip.y - len * std::sin(phi - kPi / 6.0f)};
    if (s.angle != 0.0f) {
        const Turn t = turn_about((s.x1 + s.x2) / 2.0f, (s.y1 + s.y2) / 2.0f, s.angle);
        start = t(start);
        tip = t(tip);
        w1 = t(w1);
        w2 = t(w2);
    }
    // The shaft stops at the middle of the head's rear edge and so does not run through the head.
    // With stroke 4 and thick set, len is 30 and the shaft ends about 26 short of the tip.
    const PointF mid{(w1.x + w2.x) / 2.0f, (w1.y + w2.y) / 2.0f};
    stroke_line(layer, start, mid, sc, s.stroke);
    stroke_line(layer, tip, w1, sc, s.stroke);
    stroke_line(layer, tip, w2, sc, s.stroke);
    stroke_line(layer, w1, w2, sc, s.stroke);
    // Here the fill comes after the strokes, so it is blended over the inner part of the head's
    // outline.
    if (s.fill) {
        const PointF head[3] = {tip, w1, w2};
        fill_polygon(layer, head, shape_color(s.fill_color, s.opacity));
    }
}

void draw_cylinder(protocol::Layer& layer, const shape::Cylinder& s) {
    const Box bx = shape_box(s);
    const std::uint32_t sc = shape_color(s.color, s.opacity);
    const float ry = bx.h * 0.1f;
    // Both ellipses lie ry inside the box, so their far edges just touch its top and bottom. They
    // have the same radii and therefore the same number of points, which the body below depends
    // on.
    Outline top = ellipse_outline(bx.cx, bx.miny + ry, bx.a, ry);
    Outline bottom = ellipse_outline(bx.cx, bx.maxy - ry, bx.a, ry);
    PointF sides[4] = {{bx.minx, bx.miny + ry}, {bx.minx, bx.maxy - ry}, {bx.maxx, bx.miny + ry},
                       {bx.maxx, bx.maxy - ry}};
    if (s.angle != 0.0f) {
        const Turn t = turn_about(bx.cx, bx.cy, s.angle);
        turn_all(top, t);
        turn_all(bottom, t);
        for (auto& p : sides) p = t(p);
    }
    if (s.fill) {
        // The solid seen from the side: the upper half of the top ellipse, the
        // right side down, the lower half of the bottom ellipse and the left
        // side up, filled once so a translucent fill stays even.
        const std::size_t n = top.size();
        // An ellipse starts at its right end and passes its lower side first, so index n / 2 is
        // the left end. With n = 32 the body takes top 16 to 31, top 0 and then bottom 0 to 16.
        // The closing edge of the polygon forms the left side.
        Outline body(top.begin() + static_cast<std::ptrdiff_t>(n / 2), top.end());
        body.push_back(top.front());
        body.insert(body.end(), bottom.begin(), bottom.begin() + static_cast<std::ptrdiff_t>(n / 2 + 1));
        fill_polygon(layer, body, shape_color(s.fill_color, s.opacity));
    }
    stroke_closed(layer, top, sc, s.stroke);
    stroke_closed(layer, bottom, sc, s.stroke);
    stroke_line(layer, sides[0], sides[1], sc, s.stroke);
    stroke_line(layer, sides[2], sides[3], sc, s.stroke);
}

void draw_gear(protocol::Layer& layer, const shape::Gear& s) {
    const Box bx = shape_box(s);
    const std::uint32_t sc = shape_color(s.color, s.opacity);
    const std::uint32_t fc = shape_color(s.fill_color, s.opacity);
    // The centre circle is a hole through the gear, not a second fill.
    std::vector<Outline> parts{gear_outline(bx), ellipse_outline(bx.cx, bx.cy, bx.m / 4.0f, bx.m / 4.0f)};
    if (s.angle != 0.0f) {
        const Turn t = turn_about(bx.cx, bx.cy, s.angle);
        for (auto& part : parts) turn_all(part, t);
    }
    // Rim and hole go into one call so that even-odd counting leaves the centre open; two separate
    // fills would paint it.
    if (s.fill) fill_polygons(layer, parts, fc, FillRule::EvenOdd);
    for (const auto& part : parts) stroke_closed(layer, part, sc, s.stroke);
}

void draw_svg(protocol::Layer& layer, const shape::SvgShape& s) {
    // The loops arrive already mirrored and turned. Unreadable text gives an empty list, and then
    // neither the fill nor the stroke loop paints anything.
    const auto polys = svg_shape_loops(s);
    // The sub-paths fill as one shape under the SVG rule, so an inner one
    // running the other way round (the hole of a ring or a gear) stays open.
    if (s.fill) fill_polygons(layer, polys, shape_color(s.fill_color, s.opacity), FillRule::NonZero);
    const std::uint32_t sc = shape_color(s.color, s.opacity);
    for (const auto& poly : polys) stroke_closed(layer, poly, sc, s.stroke);
}

void draw_free_path(protocol::Layer& layer, const shape::FreePath& s) {
    const std::uint32_t sc = shape_color(s.color, s.opacity);
    // A figure with holes or separate pieces (a path boolean's) is one
    // outline whose loops are joined by cuts there and back: the fill does
    // not show them, and each loop is outlined on its own so neither does the
    // stroke.
    if (s.closed) {
        // The points are used where they are stored, without a turn. A single loop, or none, falls
        // through to the plain drawing below with the original points.
        const auto loops = outline_loops(s.pts);
        if (loops.size() > 1) {
            if (s.fill) fill_polygons(layer, loops, shape_color(s.fill_color, s.opacity), FillRule::EvenOdd);
            // A colour with zero alpha means no outline, so the stroking work is skipped.
            if ((sc >> 24) != 0)
                for (const auto& loop : loops) stroke_closed(layer, loop, sc, s.stroke);
            return;
        }
    }
    // An open path can be filled too: the fill joins its last point to the first, while the stroke
    // leaves that side open.
    if (s.fill) fill_polygon(layer, s.pts, shape_color(s.fill_color, s.opacity));
    if ((sc >> 24) != 0) stroke_polyline(layer, s.pts, s.closed, sc, s.stroke);  // a path without an outline
}

}  // namespace

// Gives the sub-paths as they appear on the layer: fitted to the shape's corners, mirrored if
// those are reversed, then turned. The mirroring must come first because it uses the unturned
// centre lines.
std::vector<Outline> svg_shape_loops(const shape::SvgShape& s) {
    auto polys = render_svg(s.svg, s.x1, s.y1, s.x2, s.y2);
    if (!polys) return {};  // unreadable SVG text draws nothing
    const Box bx = shape_box(s);
    for (auto& poly : *polys) follow_corner_order(poly, s, bx);
    if (std::fabs(s.angle) > 1.1920929e-7f) {
        const Turn t = turn_about(bx.cx, bx.cy, s.angle);
        for (auto& poly : *polys) turn_all(poly, t);
    }
    // The vector lives inside the optional, so a plain return of it would copy every loop; the
    // move hands it over.
    return std::move(*polys);
}

// Points start at the right end, pass the side of larger y first and do not repeat the start. The
// count is six times the sum of the radii, between 32 and the limit: radii 50 and 50 give 600
// points, about half a pixel apart, while 2 and 2 give 32.
Outline ellipse_outline(float cx, float cy, float rx, float ry) {
    const float count = std::ceil(std::max(6.0f * std::max(rx + ry, 1.0f), 32.0f));
    const std::int32_t n = std::min(saturating_cast<std::int32_t>(count), kMaxEllipsePoints);
    Outline out;
    out.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (std::int32_t i = 0; i < n; ++i) {
        const float phi = static_cast<float>(i) * (2.0f * kPi) / static_cast<float>(n);
        out.push_back({cx + rx * std::cos(phi), cy + ry * std::sin(phi)});
    }
    return out;
}

// Returns the outline before any turn; callers apply the angle themselves. It is empty for the
// kinds that are not one closed figure built from the box, and for a gear it holds the rim without
// the hole.
Outline shape_outline(const VectorShape& shape) {
    return std::visit(
        [](const auto& s) -> Outline {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, shape::Line> || std::is_same_v<T, shape::Arrow> ||
                          std::is_same_v<T, shape::Cylinder> || std::is_same_v<T, shape::SvgShape> ||
                          std::is_same_v<T, shape::FreePath>) {
                return {};
            } else {
                const Box bx = shape_box(s);
                if constexpr (std::is_same_v<T, shape::Rect>) return rect_outline(bx, s.radius);
                else if constexpr (std::is_same_v<T, shape::Circle>) return ellipse_outline(bx.cx, bx.cy, bx.a, bx.b);
                else if constexpr (std::is_same_v<T, shape::Star>) return star_outline(bx, s.points, s.inner_radius);
                else if constexpr (std::is_same_v<T, shape::Polygon>) return polygon_outline(bx, s.sides);
                else if constexpr (std::is_same_v<T, shape::Rhombus>)
                    return {{bx.cx, bx.miny}, {bx.maxx, bx.cy}, {bx.cx, bx.maxy}, {bx.minx, bx.cy}};
                else if constexpr (std::is_same_v<T, shape::Heart>) return heart_outline(bx);
                else if constexpr (std::is_same_v<T, shape::Bubble>) {
                    // The tail points to one side, so reversed corners have to mirror it.
                    Outline pts = bubble_outline(bx);
                    follow_corner_order(pts, s, bx);
                    return pts;
                } else if constexpr (std::is_same_v<T, shape::Gear>) return gear_outline(bx);
                else if constexpr (std::is_same_v<T, shape::Cross>) return cross_outline(bx);
                else if constexpr (std::is_same_v<T, shape::Crescent>) return crescent_outline(bx);
                else if constexpr (std::is_same_v<T, shape::Bolt>) return bolt_outline(s.x1, s.y1, s.x2, s.y2);
                else if constexpr (std::is_same_v<T, shape::Arrow4>) return arrow4_outline(bx);
                else return {};
            }
        },
        static_cast<const VectorShape::variant&>(shape));
}

// The filled area as one turned outline, for kinds where a single list of points can describe it.
// A gear gives nothing here although shape_outline has its rim, since one plain outline would lose
// the hole. A free path is returned as stored.
Outline filled_outline(const VectorShape& shape) {
    return std::visit(
        [&](const auto& s) -> Outline {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, shape::FreePath>) return s.pts;
            else if constexpr (std::is_same_v<T, shape::Line> || std::is_same_v<T, shape::Arrow> ||
                               std::is_same_v<T, shape::Cylinder> || std::is_same_v<T, shape::Gear> ||
                               std::is_same_v<T, shape::SvgShape>)
                return {};
            else {
                Outline pts = shape_outline(shape);
                const Box bx = shape_box(s);
                if (s.angle != 0.0f) turn_all(pts, turn_about(bx.cx, bx.cy, s.angle));
                return pts;
            }
        },
        static_cast<const VectorShape::variant&>(shape));
}

void render_vector_shapes(protocol::Layer& layer, const VectorShape& shape) {
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            // The stroke calls take no hardness argument, so it must be set before anything is
            // drawn, and again for every shape, or a shape would be stroked with the previous
            // one's value.
            set_stroke_hardness(s.hardness);
            if constexpr (std::is_same_v<T, shape::Line>) draw_line(layer, s);
            else if constexpr (std::is_same_v<T, shape::Arrow>) draw_arrow(layer, s);
            else if constexpr (std::is_same_v<T, shape::Cylinder>) draw_cylinder(layer, s);
            else if constexpr (std::is_same_v<T, shape::Gear>) draw_gear(layer, s);
            else if constexpr (std::is_same_v<T, shape::SvgShape>) draw_svg(layer, s);
            else if constexpr (std::is_same_v<T, shape::FreePath>) draw_free_path(layer, s);
            else
                draw_standard(layer, shape_outline(shape), shape_box(s), s.angle, s.fill,
                              shape_color(s.fill_color, s.opacity), shape_color(s.color, s.opacity), s.stroke);
        },
        static_cast<const VectorShape::variant&>(shape));
}

// A layer whose data holds no shapes is left untouched. Nothing is cleared first, so the shapes
// are painted over whatever pixels the layer already has.
void rasterize_vector_shapes(protocol::Layer& layer) {
    const auto* shapes = layer.data.shapes();
    if (!shapes) return;
    for (const auto& s : *shapes) render_vector_shapes(layer, s);
}

}  // namespace mesk::vector
