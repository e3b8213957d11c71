// The overlay's drawing: the main layer (text box, selection tools in
// progress, shape previews and boxes, gradient line, transform box, crop
// frame), then the clone marker, the clone brush preview, the cursor layer
// and the pen-pressure bar. Widget pixels; rebuilt every frame except the
// clone preview image.
#include "panels/canvas/overlay.hpp"
#include "panels/canvas/shape_overlay.hpp"

#include <mesk/ordra_canvas_core/perf.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace mesk::ordra_gui::canvas {

namespace {

using protocol::ToolKind;
using ui::Color;
using ui::Path;
using ui::Point;

constexpr float kPi = 3.14159265f;

// If one value is NaN the other is returned, whichever side it is on; with std::min the result
// would depend on the order of the arguments.
float nan_min(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
float nan_max(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

// An empty dash list gives a solid line. Dash lengths and widths are in widget pixels.
ui::Stroke line(Color c, float width, std::vector<float> dash = {}) {
    ui::Stroke s;
    s.color = c;
    s.width = width;
    s.cap = ui::LineCap::Butt;
    s.join = ui::LineJoin::Miter;
    s.dash = std::move(dash);
    return s;
}

// No points give an empty path, and a single point gives a move without a line. The reserved extra
// element is for the closing step.
Path polyline(const std::vector<Point>& pts, bool closed) {
    Path p;
    if (pts.empty()) return p;
    p.reserve(pts.size() + (closed ? 1 : 0));
    p.move_to(pts[0]);
    for (std::size_t i = 1; i < pts.size(); ++i) p.line_to(pts[i]);
    if (closed) p.close();
    return p;
}

// Centred on c. Callers pass points already mapped to the widget, so a handle stays upright even
// when its box is turned.
Path square(Point c, float side) { return Path::make_rectangle({c.x - side / 2, c.y - side / 2}, {side, side}); }

// With y pointing down, a positive angle turns clockwise on screen: a quarter turn takes the point
// to the right of c to the place below it.
Point rotate_about(Point p, Point c, float a) {
    const float cs = std::cos(a), sn = std::sin(a);
    return {c.x + (p.x - c.x) * cs - (p.y - c.y) * sn, c.y + (p.x - c.x) * sn + (p.y - c.y) * cs};
}

// The handle of the text box the pivot covers (not offered).
BoxHandle covered_handle(TextOrigin o) {
    switch (o) {
        case TextOrigin::TopLeft: return BoxHandle::TopLeft;
        case TextOrigin::TopCenter: return BoxHandle::Top;
        case TextOrigin::TopRight: return BoxHandle::TopRight;
        case TextOrigin::MiddleLeft: return BoxHandle::Left;
        // A pivot in the middle covers none of the eight handles. None matches nothing in the
        // drawing loop, so all eight are drawn.
        case TextOrigin::Center: return BoxHandle::None;
        case TextOrigin::MiddleRight: return BoxHandle::Right;
        case TextOrigin::BottomLeft: return BoxHandle::BottomLeft;
        case TextOrigin::BottomCenter: return BoxHandle::Bottom;
        case TextOrigin::BottomRight: return BoxHandle::BottomRight;
    }
    return BoxHandle::None;
}

// Callers dereference cursor.position() after this returns true, so the test has to come first.
// The edges count as they do for the pointer events.
bool pointer_usable(ui::Cursor cursor, const ui::Rect& b) {
    auto p = cursor.position();
    return p && b.x <= p->x && p->x < b.x + b.width && b.y <= p->y && p->y < b.y + b.height;
}

bool paints_with_brush(ToolKind k) {
    switch (k) {
        case ToolKind::Pen:
        case ToolKind::Brush:
        case ToolKind::Eraser:
        case ToolKind::Spray:
        case ToolKind::Recolor:
        case ToolKind::RedEyeRemoval:
        // The clone stamp is left out because its ring takes the diameter from its own settings.
        case ToolKind::SpotRemoval: return true;
        default: return false;
    }
}

std::int32_t round_i32(float v) {
    // Converting a float outside the target's range to an integer is undefined behaviour, so NaN
    // becomes 0 and large values stop at the limits. The upper literal rounds to 2147483648 as a
    // float, so anything that does not fit is caught.
    if (std::isnan(v)) return 0;
    const float r = std::round(v);
    if (r >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

std::uint32_t ceil_u32(float v) {
    // Written as a negation so that NaN also gives 0. A value of 12.2 gives 13.
    if (!(v > 0)) return 0;
    const float c = std::ceil(v);
    if (c >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(c);
}

}  // namespace

bool CanvasProgram::has_main_layer() const {
    // Has to name whatever draw_main_layer can draw: an item missing here would not appear when it
    // is alone. A true result may still lead to an empty layer, for example when the crop is
    // visible but has no rectangle.
    return text_box || text_caret || selection_drag || shape_drag || pending_shape || shape_box || gradient_line ||
           transform_box || crop_visible || !lasso_points.empty() || !polygon_points.empty();
}

namespace {

// Image pixels to widget pixels for one frame; line widths divide by zw
// so that they stay thin when zoomed in.
struct ViewMapping {
    Point origin;
    float z = 1;
    // The zoom, but at least 1. A line of 2 / zw is half a pixel wide at zoom 4 and still 2 pixels
    // at zoom 0.25, so it does not vanish when zoomed out.
    float zw = 1;
    // With z = 2 and the origin at (100, 50), the image point (10, 20) lands on (120, 90).
    Point operator()(float x, float y) const { return Point{x * z + origin.x, y * z + origin.y}; }
};

void draw_text_box(ui::Frame& f, const TextBox& t, const ViewMapping& S) {
    const Point P{t.pivot_x, t.pivot_y};
    std::vector<Point> corners;
    for (Point c : {Point{t.x, t.y}, Point{t.x + t.width, t.y}, Point{t.x + t.width, t.y + t.height},
                    Point{t.x, t.y + t.height}}) {
        // Turned about the pivot in image coordinates, then mapped. The mapping scales both axes
        // alike, so right angles survive.
        const Point q = rotate_about(c, P, t.angle);
        corners.push_back(S(q.x, q.y));
    }
    const Color green = Color::rgba(0.2f, 0.9f, 0.3f, 1.0f);
    f.stroke(polyline(corners, true), line(green, 2));
    const BoxHandle skip = covered_handle(t.origin);
    for (BoxHandle h : {BoxHandle::TopLeft, BoxHandle::TopRight, BoxHandle::BottomLeft, BoxHandle::BottomRight,
                        BoxHandle::Top, BoxHandle::Bottom, BoxHandle::Left, BoxHandle::Right}) {
        if (h == skip) continue;
        // The position is mapped as it comes, with no turn applied here, unlike the corners above.
        const auto [hx, hy] = t.handle_position(h);
        f.fill(square(S(hx, hy), 12), Color::White);
        f.stroke(square(S(hx, hy), 12), line(Color::Black, 1));
    }
    const Point sp = S(P.x, P.y);
    f.fill(Path::make_circle(sp, 7), Color::rgba(0.1f, 0.1f, 0.12f, 1.0f));
    f.stroke(Path::make_circle(sp, 7), line(Color::Black, 2));
    // The arms are 10 long and the disc's radius is 7, so they show both across the disc and 3
    // pixels beyond it.
    Path cross;
    cross.move_to({sp.x - 10, sp.y}).line_to({sp.x + 10, sp.y});
    cross.move_to({sp.x, sp.y - 10}).line_to({sp.x, sp.y + 10});
    f.stroke(std::move(cross), line(green, 2));
    Path sign;
    Point last{};
    // Fifteen points on a circle of radius 5, from -2.6 to 1.25 radians, make the open arc of a
    // rotation sign. The last point is kept for the arrowhead.
    for (int i = 0; i < 15; ++i) {
        const float a = -2.6f + 0.275f * static_cast<float>(i);
        last = {sp.x + 5 * std::cos(a), sp.y + 5 * std::sin(a)};
        if (i == 0) sign.move_to(last);
        else sign.line_to(last);
    }
    // Both legs are about 4 pixels long and their offsets suit the arc's final angle of 1.25. A
    // change to the start, step or number of points needs new offsets.
    sign.move_to({last.x + 3.952091f, last.y + 0.794341f}).line_to(last).line_to(
        {last.x + 2.690801f, last.y - 3.001597f});
    // The wide black stroke goes first and leaves a rim of 0.875 pixels on each side of the yellow
    // one. The path is moved from in the second call, so that one has to be last.
    f.stroke(sign, line(Color::Black, 3.5f));
    f.stroke(std::move(sign), line(Color::rgba(1.0f, 0.85f, 0.15f, 1.0f), 1.75f));
}

// A coordinate of the frame, whose corner lies at `origin` in the window,
// moved to the nearest edge or to the middle of a window pixel.
float on_pixel_edge(float v, float origin) { return std::round(v + origin) - origin; }
// The origin is added because the pixel grid belongs to the window, and taken off again to return
// to the frame. For v = 10.3 and an origin of 0.5, the sum 10.8 lies in pixel 10, whose middle
// 10.5 is 10 in the frame. A line one pixel wide there fills exactly one column.
float on_pixel_middle(float v, float origin) { return std::floor(v + origin) + 0.5f - origin; }

// Whether two points of the frame lie on one row or one column.
bool same_x(Point a, Point b) { return std::abs(a.x - b.x) < 1e-3f; }
// The tolerance absorbs the small rounding errors of a turn, so text turned by a quarter still
// counts as level.
bool same_y(Point a, Point b) { return std::abs(a.y - b.y) < 1e-3f; }

// The selected range of a text being typed as translucent bands, and its
// caret as a black line with a white edge, to read on any picture. Upright
// (or level) ones lie on whole window pixels: a caret at a fraction of a
// pixel would be a grey smear over two columns, a band's edge a soft one.
void draw_text_caret(ui::Frame& f, const TextCaret& c, const ViewMapping& S, Point origin) {
    const auto at = [&](TextCaret::Point p) { return S(p.first, p.second); };
    for (const auto& band : c.bands) {
        std::array<Point, 4> q{at(band[0]), at(band[1]), at(band[2]), at(band[3])};
        // The first form is a band of unturned text, the second one of text turned by a quarter. A
        // band at another angle is left alone, since moving its corners separately would bend it.
        const bool upright = same_y(q[0], q[1]) && same_y(q[2], q[3]) && same_x(q[0], q[3]) && same_x(q[1], q[2]);
        const bool level = same_x(q[0], q[1]) && same_x(q[2], q[3]) && same_y(q[0], q[3]) && same_y(q[1], q[2]);
        if (upright || level)
            for (Point& p : q) p = {on_pixel_edge(p.x, origin.x), on_pixel_edge(p.y, origin.y)};
        f.fill(polyline({q[0], q[1], q[2], q[3]}, true), Color::rgba(0.2f, 0.5f, 1.0f, 0.4f));
    }
    Point top = at(c.line[0]), bottom = at(c.line[1]);
    if (same_x(top, bottom)) {
        // Across the line the middle of a pixel is wanted, along it the edges, so that the ends
        // are sharp too. The other end reuses the same x, which keeps the line straight.
        top = {on_pixel_middle(top.x, origin.x), on_pixel_edge(top.y, origin.y)};
        bottom = {top.x, on_pixel_edge(bottom.y, origin.y)};
    } else if (same_y(top, bottom)) {
        top = {on_pixel_edge(top.x, origin.x), on_pixel_middle(top.y, origin.y)};
        bottom = {on_pixel_edge(bottom.x, origin.x), top.y};
    }
    // White 3 wide under black 1 wide leaves a pixel of white on each side. Odd widths centred on
    // a pixel's middle cover whole pixels.
    f.stroke(Path::line(top, bottom), line(Color::White, 3));
    f.stroke(Path::line(top, bottom), line(Color::Black, 1));
}

// The rectangle selection being dragged (hidden while a transform floats),
// the lasso and the polygon selection's points.
void draw_selection_tools(ui::Frame& f, const CanvasProgram& p, const ViewMapping& S) {
    const float z = S.z, zw = S.zw;
    const Color blue = Color::rgba(0.0f, 0.6f, 1.0f, 1.0f);
    if (p.selection_drag && !p.transform_box) {
        const auto& d = *p.selection_drag;
        // A drag may run in any direction, so the corner comes from the smaller values and the
        // size from the absolute differences: (10, 20) to (4, 8) gives a box at (4, 8) of 6 by 12
        // image pixels.
        const Point tl = S(nan_min(d[0], d[2]), nan_min(d[1], d[3]));
        f.stroke(Path::make_rectangle(tl, {std::fabs(d[2] - d[0]) * z, std::fabs(d[3] - d[1]) * z}),
                 line(blue, 2 / zw));
    }
    if (p.lasso_points.size() >= 2) {
        std::vector<Point> pts;
        pts.reserve(p.lasso_points.size());
        for (auto [x, y] : p.lasso_points) pts.push_back(S(static_cast<float>(x), static_cast<float>(y)));
        // The lasso is drawn closed, with the line back to its start shown. The polygon below
        // stays open and has a dot on each point set so far.
        f.stroke(polyline(pts, true), line(blue, 1.5f / zw));
    }
    if (p.polygon_points.size() >= 2) {
        std::vector<Point> pts;
        pts.reserve(p.polygon_points.size());
        for (auto [x, y] : p.polygon_points) pts.push_back(S(static_cast<float>(x), static_cast<float>(y)));
        f.stroke(polyline(pts, false), line(blue, 1.5f / zw));
        for (Point q : pts) f.fill(Path::make_circle(q, 3 / zw), blue);
    }
}

// The selected shape's box: handles, rotation knob and the hints of a
// rotation or corner drag.
void draw_shape_box(ui::Frame& f, const Quad& b, const CanvasProgram& prog, TransformHandle hv,
                    const ViewMapping& S) {
    const float z = S.z, zw = S.zw;
    const Point c{(b[0] + b[2]) / 2, (b[1] + b[3]) / 2};
    const float w = std::fabs(b[2] - b[0]), h = std::fabs(b[3] - b[1]);
    const float th = prog.shape_angle;
    auto R = [&](float x, float y) { return rotate_about({x, y}, c, th); };
    // Turns a point of the unturned box about its centre and maps it to the widget. The places of
    // the outline, the handles and the knob go through this turn.
    auto SR = [&](float x, float y) {
        const Point q = R(x, y);
        return S(q.x, q.y);
    };
    const TransformHandle act = prog.active_shape_handle;
    const Color box_blue = Color::rgba(0.2f, 0.5f, 1.0f, 1.0f);
    // The knob stands 24 widget pixels above the top edge at ordinary zooms: at zoom 2 that is 12
    // image pixels, which the mapping doubles again. The floor keeps a zoom of zero from dividing.
    const Point K = R(c.x, b[1] - 24 / std::max(z, 0.0001f));
    const Point sK = S(K.x, K.y);
    // A box thinner than half an image pixel gets no outline or handles, but the hints further
    // down may still be drawn.
    if (w >= 0.5f && h >= 0.5f) {
        f.stroke(polyline({SR(b[0], b[1]), SR(b[2], b[1]), SR(b[2], b[3]), SR(b[0], b[3])}, true),
                 line(box_blue, 1.5f));
        const std::pair<TransformHandle, Point> handles[] = {
            {TransformHandle::TopLeft, {b[0], b[1]}},    {TransformHandle::TopRight, {b[2], b[1]}},
            {TransformHandle::BottomLeft, {b[0], b[3]}}, {TransformHandle::BottomRight, {b[2], b[3]}},
            {TransformHandle::Top, {c.x, b[1]}},         {TransformHandle::Bottom, {c.x, b[3]}},
            {TransformHandle::Left, {b[0], c.y}},        {TransformHandle::Right, {b[2], c.y}},
        };
        for (const auto& [handle, p] : handles) {
            const Point s = SR(p.x, p.y);
            // The hovered handle and the one being dragged are both filled blue. The hover comes
            // from the widget's state, the dragged one from the document tab, and they can differ
            // during a fast drag.
            f.fill(square(s, 8), (handle == hv || handle == act) ? box_blue : Color::White);
            f.stroke(square(s, 8), line(Color::Black, 1.5f));
        }
        f.stroke(Path::line(SR(c.x, b[1]), sK), line(Color::Black, 1.5f));
        // The knob's colours are the reverse of the handles': blue at rest, white when hovered or
        // dragged.
        const bool rot = hv == TransformHandle::Rotate || act == TransformHandle::Rotate;
        f.fill(Path::make_circle(sK, 4), rot ? Color::White : box_blue);
        f.stroke(Path::make_circle(sK, 4), line(Color::Black, 1.5f));
    }
    const Color yellow = Color::rgba(1.0f, 0.9f, 0.2f, 1.0f);
    if (hv == TransformHandle::Rotate) {
        std::vector<Point> arc;
        // The arc runs from -135 degrees to 0, over the top of the knob to its right side, where
        // the two short lines form an arrowhead pointing down, for a clockwise turn.
        for (int i = 0; i <= 16; ++i) {
            const float a = -3 * kPi / 4 + static_cast<float>(i) * 3 * kPi / 64;
            arc.push_back({sK.x + 9 * std::cos(a), sK.y + 9 * std::sin(a)});
        }
        const Point E = arc.back();
        f.stroke(polyline(arc, false), line(yellow, 1.5f));
        f.stroke(Path::line(E, {E.x - 3, E.y - 4}), line(yellow, 1.5f));
        f.stroke(Path::line(E, {E.x + 4, E.y - 3}), line(yellow, 1.5f));
    } else if (hv == TransformHandle::Inside) {
        const Point sc = S(c.x, c.y);
        // Each direction draws the whole shaft, 20 pixels long, and a crossbar at its own end. For
        // (0, -1) the end is 10 above the centre and the bar reaches 2.8 to the left and right of
        // it.
        for (Point d : {Point{0, -1}, Point{0, 1}, Point{-1, 0}, Point{1, 0}}) {
            const Point T{sc.x + 10 * d.x, sc.y + 10 * d.y};
            f.stroke(Path::line({sc.x - 10 * d.x, sc.y - 10 * d.y}, T), line(yellow, 1.5f));
            f.stroke(Path::line(T, {T.x + 2.8f * -d.y, T.y + 2.8f * d.x}), line(yellow, 1.5f));
            f.stroke(Path::line(T, {T.x + 2.8f * d.y, T.y + 2.8f * -d.x}), line(yellow, 1.5f));
        }
    }
    const Color cyan = Color::rgba(0.0f, 0.8f, 1.0f, 0.85f);
    if (prog.rotate_hint) {
        // The radius is 40 percent of the shorter side and at most 40 image pixels, so the arc
        // fits inside the box: a box of 200 by 50 gives 20.
        const float rad = std::min(std::min(w, h) * 0.4f, 40.0f);
        std::vector<Point> arc{S(c.x + rad, c.y)};
        for (int i = 1; i <= 48; ++i) {
            // The arc starts on the horizontal axis and sweeps rotate_angle in 48 steps; a
            // negative angle sweeps the other way.
            const float a = static_cast<float>(i) * prog.rotate_angle / 48;
            arc.push_back(S(c.x + rad * std::cos(a), c.y + rad * std::sin(a)));
        }
        const Point end = arc.back();
        f.stroke(polyline(arc, false), line(cyan, 2 / zw));
        f.stroke(Path::line(S(c.x, c.y), end), line(cyan, 1.5f / zw, {6, 4}));
        f.fill(Path::make_circle(end, 3), cyan);
    }
    if (prog.corner_hint) {
        // The arms are 12 widget pixels long from zoom 1 upwards and shrink with the picture below
        // that: at zoom 0.5 they are 6.
        const float arm = 12 * z / zw;
        const Color orange = Color::rgba(1.0f, 0.6f, 0.0f, 0.85f);
        for (Point corner : {Point{b[0], b[1]}, Point{b[2], b[1]}, Point{b[2], b[3]}, Point{b[0], b[3]}}) {
            const Point p = R(corner.x, corner.y);
            // The signs are taken from the turned corner, so the two arms point away from the
            // centre wherever the turn has carried it. The arms themselves stay level and upright.
            const float sx = std::signbit(p.x - c.x) ? -1.0f : 1.0f;
            const float sy = std::signbit(p.y - c.y) ? -1.0f : 1.0f;
            const Point s = S(p.x, p.y);
            f.stroke(polyline({{s.x + sx * arm, s.y}, s, {s.x, s.y + sy * arm}}, false), line(orange, 2 / zw));
        }
    }
}

void draw_gradient_line(ui::Frame& f, const Quad& g, const ViewMapping& S) {
    const float zw = S.zw;
    const Color c = Color::rgba(0.2f, 0.8f, 1.0f, 1.0f);
    // The drag is used unsorted, so the line keeps the slope it was drawn with. The end dots have
    // a fixed radius and do not thin out with the zoom.
    f.stroke(Path::line(S(g[0], g[1]), S(g[2], g[3])), line(c, 2 / zw));
    f.fill(Path::make_circle(S(g[0], g[1]), 3), c);
    f.fill(Path::make_circle(S(g[2], g[3]), 3), c);
}

void draw_transform_box(ui::Frame& f, const TransformBox& t, const ViewMapping& S) {
    const float z = S.z, zw = S.zw;
    // This box turns about its own centre, while the text box turns about its pivot.
    const Point c{t.x + t.width / 2, t.y + t.height / 2};
    auto SR = [&](float x, float y) {
        const Point q = rotate_about({x, y}, c, t.angle);
        return S(q.x, q.y);
    };
    f.stroke(polyline({SR(t.x, t.y), SR(t.x + t.width, t.y), SR(t.x + t.width, t.y + t.height),
                       SR(t.x, t.y + t.height)},
                      true),
             line(Color::rgba(0.5f, 0.5f, 1.0f, 1.0f), 1 / zw, {4, 4}));
    const float x1 = t.x + t.width, y1 = t.y + t.height;
    for (Point p : {Point{t.x, t.y}, Point{x1, t.y}, Point{t.x, y1}, Point{x1, y1}, Point{c.x, t.y},
                    Point{c.x, y1}, Point{t.x, c.y}, Point{x1, c.y}}) {
        const Point s = SR(p.x, p.y);
        f.fill(square(s, 8), Color::White);
        f.stroke(square(s, 8), line(Color::Black, 1));
    }
    // The knob stands 20 widget pixels above the top edge before the turn. The floor of 0.01 is
    // the smallest zoom the wheel can reach.
    const Point K = SR(c.x, t.y - 20 / std::max(z, 0.01f));
    f.fill(Path::make_circle(K, 4), Color::White);
    f.stroke(Path::make_circle(K, 4), line(Color::Black, 1));
    f.stroke(Path::line(SR(c.x, t.y), K), line(Color::Black, 1 / zw));
}

// The crop rectangle (x, y, width, height) over a shaded canvas, with its
// thirds and handles.
void draw_crop_frame(ui::Frame& f, const Quad& cr, std::uint32_t canvas_w, std::uint32_t canvas_h,
                     const ViewMapping& S) {
    const Point O = S.origin;
    const float z = S.z, zw = S.zw;
    const Point s = S(cr[0], cr[1]);
    const float sw = cr[2] * z, sh = cr[3] * z;
    const float cw = static_cast<float>(canvas_w) * z, ch = static_cast<float>(canvas_h) * z;
    const Color shade = Color::rgba(0, 0, 0, 0.5f);
    // A crop edge outside the canvas makes a width or height negative; such a band is dropped
    // instead of being drawn inside out.
    auto band = [&](float x, float y, float w, float h) {
        w = std::max(w, 0.0f);
        h = std::max(h, 0.0f);
        if (w > 0 && h > 0) f.fill(Path::make_rectangle({x, y}, {w, h}), shade);
    };
    // The bands above and below take the full width, those at the sides just the height of the
    // crop, so with the crop inside the canvas none overlap and the shade stays even. A crop of 50
    // by 40 at (20, 10) on a canvas of 100 by 80 gives 100 x 10, 100 x 30, 20 x 40 and 30 x 40.
    band(O.x, O.y, cw, s.y - O.y);
    band(O.x, s.y + sh, cw, O.y + ch - s.y - sh);
    band(O.x, s.y, s.x - O.x, sh);
    band(s.x + sw, s.y, O.x + cw - s.x - sw, sh);
    f.stroke(Path::make_rectangle(s, {sw, sh}), line(Color::White, 2 / zw));
    const Color thirds = Color::rgba(1, 1, 1, 0.5f);
    for (int k = 1; k <= 2; ++k) {
        const float x = s.x + static_cast<float>(k) * sw / 3, y = s.y + static_cast<float>(k) * sh / 3;
        f.stroke(Path::line({x, s.y}, {x, s.y + sh}), line(thirds, 1 / zw));
        f.stroke(Path::line({s.x, y}, {s.x + sw, y}), line(thirds, 1 / zw));
    }
    const float mx = s.x + sw / 2, my = s.y + sh / 2, x1 = s.x + sw, y1 = s.y + sh;
    for (Point p : {s, Point{x1, s.y}, Point{s.x, y1}, Point{x1, y1}, Point{mx, s.y}, Point{mx, y1},
                    Point{s.x, my}, Point{x1, my}}) {
        f.fill(square(p, 8 / zw), Color::White);
        f.stroke(square(p, 8 / zw), line(Color::Black, 1 / zw));
    }
}

}  // namespace

void CanvasProgram::draw_main_layer(ui::Frame& f, const State& state, const ui::Rect& bounds) const {
    const auto r = canvas_rect(bounds.width, bounds.height);
    // z is the plain zoom for positions, zw the same zoom held at 1 or more for line widths.
    const ViewMapping S{Point{r[0], r[1]}, zoom, std::max(zoom, 1.0f)};
    // The order here is the paint order: what comes later covers what came before, so the crop
    // shade lies over the rest of this layer.
    if (text_box) draw_text_box(f, *text_box, S);
    // The widget's place in the window is passed along so that the caret can be aligned to the
    // window's pixels.
    if (text_caret) draw_text_caret(f, *text_caret, S, Point{bounds.x, bounds.y});
    draw_selection_tools(f, *this, S);
    // draw_shape_preview dereferences shape_drag without a check of its own, so this condition is
    // its precondition.
    if (shape_drag) draw_shape_preview(f, bounds);
    // The dragged shape.
    if (pending_shape)
        draw_shape_overlay(f, *pending_shape, S.origin.x, S.origin.y, S.z,
                           line(Color::rgba(0.2f, 0.9f, 0.4f, 0.95f), std::max(2.5f / S.zw, 1.0f)));
    if (shape_box) draw_shape_box(f, *shape_box, *this, state.hovered_shape_handle, S);
    if (gradient_line) draw_gradient_line(f, *gradient_line, S);
    // The same test as in handle_pointer_event, so that the handles drawn are the ones that react.
    if (transform_box && !transform_box->pixels.empty() && transform_box->source_width != 0 &&
        transform_box->source_height != 0)
        draw_transform_box(f, *transform_box, S);
    // A crop of less than one image pixel on a side is not shown, nor is its shade.
    if (crop_rect && crop_visible && (*crop_rect)[2] >= 1 && (*crop_rect)[3] >= 1)
        draw_crop_frame(f, *crop_rect, canvas_width, canvas_height, S);
}

namespace {

// A shape tool's drag in widget pixels: its box, centre and radii, and the
// dashed stroke every outline of the preview takes.
struct DragSketch {
    ui::Frame& f;
    // A reference to the caller's quad, so a sketch must not outlive the drag it was made from.
    const Quad& d;
    ViewMapping S;
    ui::Stroke st;
    float lox, loy, hix, hiy;
    // In image pixels, like the four bounds above. The fields below are in widget pixels, so
    // formulas with w or h have to multiply by the zoom.
    float w, h;
    float left, top, right, bottom;
    Point C;
    float rx, ry, R;

    // Members are initialised in the order of their declaration, and the later ones are computed
    // from the earlier, so the fields must not be reordered. The radii have a floor of one image
    // pixel, so a press without movement still shows a small shape. R comes from the shorter side,
    // which keeps stars, polygons and gears regular.
    DragSketch(ui::Frame& frame, const Quad& drag, const ViewMapping& mapping)
        : f(frame), d(drag), S(mapping),
          st(line(Color::rgba(0.1f, 0.8f, 1.0f, 1.0f), 2 / std::max(mapping.z, 1.0f), {5, 5})),
          lox(nan_min(d[0], d[2])), loy(nan_min(d[1], d[3])), hix(nan_max(d[0], d[2])), hiy(nan_max(d[1], d[3])),
          w(hix - lox), h(hiy - loy), left(S(lox, loy).x), top(S(lox, loy).y), right(S(hix, hiy).x),
          bottom(S(hix, hiy).y), C(S((lox + hix) / 2, (loy + hiy) / 2)), rx(nan_max(w / 2, 1.0f) * S.z),
          ry(nan_max(h / 2, 1.0f) * S.z), R(nan_max(nan_min(w, h) / 2, 1.0f) * S.z) {}

    void path(const std::vector<Point>& pts, bool closed) const { f.stroke(polyline(pts, closed), st); }
    void ellipse(int n, Point c, float ex, float ey) const {
        std::vector<Point> pts;
        pts.reserve(static_cast<std::size_t>(n) + 1);
        // The last point repeats the first, so the outline meets even before it is closed.
        for (int i = 0; i <= n; ++i) {
            const float t = static_cast<float>(i) * 2 * kPi / static_cast<float>(n);
            pts.push_back({c.x + ex * std::cos(t), c.y + ey * std::sin(t)});
        }
        path(pts, true);
    }
    // Vertices around the centre from the top, alternating radii.
    void radial(int n, float r_even, float r_odd) const {
        std::vector<Point> pts;
        for (int i = 0; i < n; ++i) {
            // The quarter turn taken off puts vertex 0 at the top. Even vertices use the first
            // radius and odd ones the second; equal radii give a regular polygon.
            const float a = static_cast<float>(i) * 2 * kPi / static_cast<float>(n) - kPi / 2;
            const float rr = i % 2 == 0 ? r_even : r_odd;
            pts.push_back({C.x + rr * std::cos(a), C.y + rr * std::sin(a)});
        }
        path(pts, true);
    }
};

void sketch_arrow(const DragSketch& k) {
    const auto& d = k.d;
    const float z = k.S.z;
    const Point b = k.S(d[2], d[3]);
    k.path({k.S(d[0], d[1]), b}, false);
    // Measured in image coordinates; the uniform scale makes it the angle on screen as well.
    const float th = std::atan2(d[3] - d[1], d[2] - d[0]);
    for (float s : {1.0f, -1.0f}) {
        // The two barbs lie 30 degrees to either side of the shaft and run back from the tip. They
        // are 3 image pixels long, so they grow with the zoom.
        const float a = th + s * kPi / 6;
        k.path({b, {b.x - 3 * z * std::cos(a), b.y - 3 * z * std::sin(a)}}, false);
    }
}

void sketch_cylinder(const DragSketch& k) {
    // Each rim is an ellipse as wide as the box, with a vertical radius of a tenth of its height.
    // Their centres lie that far inside the box, so the rims touch its top and bottom, and the
    // sides join them at the level of the centres.
    const float ex = (k.right - k.left) / 2, ey = 0.1f * k.h * k.S.z;
    k.ellipse(36, {k.left + ex, k.top + ey}, ex, ey);
    k.ellipse(36, {k.left + ex, k.bottom - ey}, ex, ey);
    k.path({{k.left, k.top + ey}, {k.left, k.bottom - ey}}, false);
    k.path({{k.right, k.top + ey}, {k.right, k.bottom - ey}}, false);
}

void sketch_heart(const DragSketch& k) {
    const Point C = k.C;
    std::vector<Point> pts;
    for (int i = 0; i <= 48; ++i) {
        const float t = static_cast<float>(i) * 2 * kPi / 48;
        const float s = std::sin(t);
        // The familiar heart curve, whose X runs from -16 to 16, hence the division by 16. Y
        // points up and is subtracted. At t = 0 it is 5, the notch above the centre; at half a
        // turn it is -17, so the tip ends 17/16 of ry below the centre, slightly outside the box.
        const float X = 16 * s * s * s;
        const float Y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        pts.push_back({C.x + k.rx * X / 16, C.y - k.ry * Y / 16});
    }
    k.path(pts, true);
}

void sketch_crescent(const DragSketch& k) {
    // The arcs start at -36 degrees and sweep 252 degrees, which leaves the opening at the top.
    // The inner arc is 0.7 times the size and shifted right by 0.4 of the horizontal radius.
    constexpr float kStart = -0.6283185f, kSweep = 4.39823f;
    const Point C = k.C;
    const float rx = k.rx, ry = k.ry;
    const Point Ci{C.x + 0.4f * rx, C.y};
    auto outer = [&](float a) { return Point{C.x + rx * std::cos(a), C.y + ry * std::sin(a)}; };
    auto inner = [&](float a) { return Point{Ci.x + 0.7f * rx * std::cos(a), Ci.y + 0.7f * ry * std::sin(a)}; };
    const Point o0 = outer(kStart), i0 = inner(kStart);
    const Point o1 = outer(kStart + kSweep), i1 = inner(kStart + kSweep);
    // The gaps between the two arcs at their start and end. Blending them into the way back bends
    // the inner arc so that it meets the outer one in a point at both horns.
    const Point E0{o0.x - i0.x, o0.y - i0.y}, E1{o1.x - i1.x, o1.y - i1.y};
    std::vector<Point> pts;
    pts.reserve(98);
    for (int i = 0; i <= 48; ++i) pts.push_back(outer(kStart + static_cast<float>(i) * kSweep / 48));
    // Walks back from the end, which makes one continuous outline. At u = 1 the whole of E1 is
    // added and the point is o1; at u = 0 the whole of E0 is added and it is o0.
    for (int j = 48; j >= 0; --j) {
        const float u = static_cast<float>(j) / 48;
        const Point p = inner(kStart + u * kSweep);
        pts.push_back({p.x + (1 - u) * E0.x + u * E1.x, p.y + (1 - u) * E0.y + u * E1.y});
    }
    k.path(pts, true);
}

// The round shapes: circle, cylinder, heart, speech bubble and crescent.
void sketch_round(const DragSketch& k, ToolKind kind) {
    const Point C = k.C;
    const float rx = k.rx, ry = k.ry;
    switch (kind) {
    case ToolKind::VectorCircle: {
        // The number of segments grows with the size on screen: radii of 50 and 50 give 600, and
        // small circles have at least 32.
        const double nd = std::ceil(std::max(6.0 * std::max(static_cast<double>(rx) + ry, 1.0), 32.0));
        // NaN cannot be converted to int, and a huge zoom must not ask for an unbounded number of
        // points, so both are settled before the cast.
        const int n = std::isnan(nd) ? 32 : static_cast<int>(std::min(nd, 1.0e7));
        k.ellipse(n, C, rx, ry);
        break;
    }
    case ToolKind::VectorCylinder: sketch_cylinder(k); break;
    case ToolKind::VectorHeart: sketch_heart(k); break;
    case ToolKind::VectorBubble:
        k.ellipse(48, C, rx, ry);
        // The tail is a closed triangle of its own. Its tip lies 1.4 vertical radii below the
        // centre, so it reaches outside the dragged box.
        k.path({{C.x + 0.2f * rx, C.y + 0.8f * ry}, {C.x - 0.6f * rx, C.y + 1.4f * ry},
                {C.x - 0.6f * rx, C.y + 0.8f * ry}},
               true);
        break;
    default: sketch_crescent(k); break;
    }
}

// The straight-edged outlines about the centre: rhombus, cross, bolt and
// four-way arrow.
void sketch_angular(const DragSketch& k, ToolKind kind) {
    const Point C = k.C;
    const float left = k.left, top = k.top, right = k.right, bottom = k.bottom, w = k.w, h = k.h, z = k.S.z;
    switch (kind) {
    case ToolKind::VectorRhombus: k.path({{C.x, top}, {right, C.y}, {C.x, bottom}, {left, C.y}}, true); break;
    case ToolKind::VectorCross: {
        // Half the thickness of an arm, a quarter of the shorter side. A drag of 80 by 40 gives
        // 10, so the arms are 20 image pixels thick.
        const float t = nan_max(nan_min(w, h) / 4, 1.0f) * z;
        k.path({{C.x - t, top}, {C.x + t, top}, {C.x + t, C.y - t}, {right, C.y - t}, {right, C.y + t},
                {C.x + t, C.y + t}, {C.x + t, bottom}, {C.x - t, bottom}, {C.x - t, C.y + t}, {left, C.y + t},
                {left, C.y - t}, {C.x - t, C.y - t}},
               true);
        break;
    }
    case ToolKind::VectorBolt: {
        // Half the width of the flat top and bottom ends, with a floor of one image pixel. The
        // outline mixes points already in widget pixels with corners given in image pixels through
        // k.S.
        const float s = std::max(0.18f * w, 1.0f) * z;
        k.path({{C.x + s, top}, k.S(k.hix, k.loy + 0.28f * h), {C.x - s, C.y - 0.05f * h * z},
                {C.x + s, C.y + 0.05f * h * z}, k.S(k.lox, k.hiy - 0.28f * h), {C.x - s, bottom}},
               true);
        break;
    }
    default: {
        // tx and ty are half the thickness of the upright and level shafts, an eighth of the width
        // and height. hx and hy are how far the tips taper, 15 percent of each side; the tips
        // touch the middle of the box's sides.
        const float tx = nan_max(w / 8, 1.0f) * z, ty = nan_max(h / 8, 1.0f) * z;
        const float hx = 0.15f * w * z, hy = 0.15f * h * z;
        k.path({{C.x - tx, C.y - ty}, {C.x - tx, top + hy}, {C.x, top}, {C.x + tx, top + hy}, {C.x + tx, C.y - ty},
                {right - hx, C.y - ty}, {right, C.y}, {right - hx, C.y + ty}, {C.x + tx, C.y + ty},
                {C.x + tx, bottom - hy}, {C.x, bottom}, {C.x - tx, bottom - hy}, {C.x - tx, C.y + ty},
                {left + hx, C.y + ty}, {left, C.y}, {left + hx, C.y - ty}},
               true);
        break;
    }
    }
}

// A rectangle, its corners rounded by the rectangle tool's radius.
void sketch_rectangle(const DragSketch& k, float radius) {
    const float left = k.left, top = k.top, right = k.right, bottom = k.bottom;
    const float bw = right - left, bh = bottom - top;
    // Zero, a negative radius and NaN all give plain corners.
    if (!(radius > 0)) {
        k.f.stroke(Path::make_rectangle({left, top}, {bw, bh}), k.st);
        return;
    }
    // Limited to half the shorter side so that neighbouring corners do not overlap: a radius of 30
    // on a box of 100 by 40 at zoom 1 becomes 20.
    const float rr = nan_min(radius * k.S.z, nan_min(bw, bh) / 2);
    // The usual factor with which a cubic curve closely follows a quarter circle. It sets how far
    // each control point lies from the end of its arc.
    const float c = 0.5523f * rr;
    Path p;
    p.move_to({left + rr, top});
    p.line_to({right - rr, top});
    p.cubic_to({right - rr + c, top}, {right, top + rr - c}, {right, top + rr});
    p.line_to({right, bottom - rr});
    p.cubic_to({right, bottom - rr + c}, {right - rr + c, bottom}, {right - rr, bottom});
    p.line_to({left + rr, bottom});
    p.cubic_to({left + rr - c, bottom}, {left, bottom - rr + c}, {left, bottom - rr});
    p.line_to({left, top + rr});
    p.cubic_to({left, top + rr - c}, {left + rr - c, top}, {left + rr, top});
    p.close();
    k.f.stroke(std::move(p), k.st);
}

}  // namespace

void CanvasProgram::draw_shape_preview(ui::Frame& f, const ui::Rect& bounds) const {
    const auto r = canvas_rect(bounds.width, bounds.height);
    const DragSketch k(f, *shape_drag, ViewMapping{Point{r[0], r[1]}, zoom, std::max(zoom, 1.0f)});
    const auto kind = tool.kind;
    const auto idx = static_cast<int>(kind);
    // Relies on the shape tools standing together in the enumeration, from VectorLine to
    // VectorArrow4. A tool outside that range is treated as a rectangle, and since its kind is not
    // VectorRect, its corners stay square.
    const bool shape_tool = idx >= static_cast<int>(ToolKind::VectorLine) && idx <= static_cast<int>(ToolKind::VectorArrow4);
    switch (shape_tool ? kind : ToolKind::VectorRect) {
    case ToolKind::VectorLine: k.path({k.S(k.d[0], k.d[1]), k.S(k.d[2], k.d[3])}, false); break;
    case ToolKind::VectorArrow: sketch_arrow(k); break;
    case ToolKind::VectorCircle:
    case ToolKind::VectorCylinder:
    case ToolKind::VectorHeart:
    case ToolKind::VectorBubble:
    case ToolKind::VectorCrescent: sketch_round(k, kind); break;
    case ToolKind::VectorStar: {
        // Fewer than 4 points means a triangle-like star of 3. The cap bounds the work for an
        // extreme setting. Each point needs an outer and an inner vertex, so 5 points give 10.
        const int m = star_points >= 4 ? static_cast<int>(std::min<std::uint32_t>(star_points, 100000)) : 3;
        k.radial(2 * m, k.R, k.R / 2);
        break;
    }
    case ToolKind::VectorPolygon: {
        const int m = polygon_sides >= 4 ? static_cast<int>(std::min<std::uint32_t>(polygon_sides, 100000)) : 3;
        k.radial(m, k.R, k.R);
        break;
    }
    case ToolKind::VectorGear:
        // Sixteen alternating vertices make eight teeth; the small circle is the hole in the
        // middle.
        k.radial(16, 0.9f * k.R, 0.6f * k.R);
        k.ellipse(36, k.C, 0.25f * k.R, 0.25f * k.R);
        break;
    case ToolKind::VectorRhombus:
    case ToolKind::VectorCross:
    case ToolKind::VectorBolt:
    case ToolKind::VectorArrow4: sketch_angular(k, kind); break;
    // VectorRect, and every other tool with a drag: a plain rectangle.
    default: sketch_rectangle(k, kind == ToolKind::VectorRect ? rect_radius : 0.0f); break;
    }
}

void CanvasProgram::draw_clone_marker(ui::Frame& f, const ui::Rect& bounds, ui::Cursor cursor) const {
    const auto r = canvas_rect(bounds.width, bounds.height);
    const float z = zoom;
    auto S = [&](float x, float y) { return Point{x * z + r[0], y * z + r[1]}; };
    const Color teal = Color::rgba(0.25f, 0.9f, 0.95f, 1.0f);
    // clone_source is dereferenced unchecked; draw calls this only when it is set.
    const Point s = S(clone_source->first, clone_source->second);
    f.stroke(Path::make_circle(s, 7), line(teal, 1.5f));
    Path cross;
    cross.move_to({s.x - 10, s.y}).line_to({s.x + 10, s.y});
    cross.move_to({s.x, s.y - 10}).line_to({s.x, s.y + 10});
    f.stroke(std::move(cross), line(teal, 1));
    if (pointer_usable(cursor, bounds) && clone_offset) {
        const Point p{cursor.position()->x - bounds.x, cursor.position()->y - bounds.y};
        // The inverse of S: from the widget back to image coordinates. The signs and the offset
        // then follow the rule by which panel_input made clone_offset.
        float dx = (p.x - r[0]) / z, dy = (p.y - r[1]) / z;
        if (clone_settings.mirror_x) dx = -dx;
        if (clone_settings.mirror_y) dy = -dy;
        const float sx = dx + clone_offset->first, sy = dy + clone_offset->second;
        // The second marker is shown only where the sampled point lies on the canvas; beyond it
        // there is nothing to copy.
        if (sx >= 0 && sx < static_cast<float>(canvas_width) && sy >= 0 && sy < static_cast<float>(canvas_height)) {
            const Point ss = S(sx, sy);
            f.stroke(Path::make_circle(ss, 5), line(Color::rgba(1.0f, 0.75f, 0.2f, 1.0f), 1.5f));
            // The line ties the sampled point to the pointer while a stroke runs.
            if (stroke_active) f.stroke(Path::line(ss, p), line(Color::rgba(1.0f, 0.75f, 0.2f, 0.55f), 1));
        }
    }
}

std::uint64_t clone_preview_hash(std::span<const std::uint8_t> px, std::uint32_t width, std::uint32_t height,
                                 std::int32_t rx, std::int32_t ry, float size) {
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    // Half the side of the hashed square, from 1 to 256 pixels. A size of 40 gives 20, so 41
    // pixels a side, of which 6 are visited, 36 samples in all.
    const std::int64_t half = std::min<std::int64_t>(std::max<std::int64_t>(ceil_u32(size / 2), 1), 256);
    // Worked out in 64 bits, because round_i32 may return the largest 32-bit value and adding to
    // that would overflow. The square is then cut to the picture.
    const std::int64_t y_end = std::min<std::int64_t>(std::int64_t{ry} + half + 1, height);
    const std::int64_t x_end = std::min<std::int64_t>(std::int64_t{rx} + half + 1, width);
    for (std::int64_t y = std::max<std::int64_t>(std::int64_t{ry} - half, 0); y < y_end; y += 7) {
        for (std::int64_t x = std::max<std::int64_t>(std::int64_t{rx} - half, 0); x < x_end; x += 7) {
            const std::uint64_t i = (static_cast<std::uint64_t>(y) * width + static_cast<std::uint64_t>(x)) * 4;
            // The buffer may be shorter than the size given with it. Pixels past its end are left
            // out, and with an empty buffer the start value is returned.
            if (i + 4 > px.size()) continue;
            h = (h * kPrime + px[i]) * kPrime + px[i + 2];
        }
    }
    return h;
}

ui::RgbaPixels clone_preview_pixels(std::span<const std::uint8_t> px, std::uint32_t width, std::uint32_t height,
                                    std::int32_t rx, std::int32_t ry, const CloneAidSettings& cs) {
    const float size = std::max(cs.size, 1.0f);
    const std::uint32_t c = ceil_u32(size);
    // The image is between 2 and 256 pixels a side. A size of 40 gives 40; a size of 500 stops at
    // 256, and each preview pixel then stands for about 1.95 image pixels, which k holds.
    const std::uint32_t D = c < 3 ? 2 : std::min<std::uint32_t>(c, 256);
    ui::RgbaPixels out{D, D, std::vector<std::uint8_t>(static_cast<std::size_t>(D) * D * 4, 0)};
    // The centre of the image, which for an even side lies between two pixels: 19.5 for 40.
    const float m = static_cast<float>(D - 1) / 2;
    const float k = size / static_cast<float>(D);
    const float r = size / 2;
    const float sigma = std::clamp(cs.smooth, 0.0f, 1.0f);
    // Up to this radius the dab is opaque. With r = 20 and smooth at 0.5 it is 10; with smooth at
    // 0 it is 19, so one pixel of soft edge remains.
    const float inner = std::min((1 - sigma) * r, std::max(r - 1, 0.0f));
    const float fall = std::max(r - inner, 1.1920929e-7f);
    for (std::uint32_t j = 0; j < D; ++j) {
        for (std::uint32_t i = 0; i < D; ++i) {
            const float dx = (static_cast<float>(i) - m) * k, dy = (static_cast<float>(j) - m) * k;
            const float e = std::sqrt(dx * dx + dy * dy);
            float fo;
            if (e >= r) fo = 0;
            else if (e <= inner) fo = 1;
            else {
                const float t = std::clamp((e - inner) / fall, 0.0f, 1.0f);
                fo = t > 0.9f ? 1 - (3 - 2 * t) * t * t : 1 - t;
            }
            // The dab keeps its place and the sample is mirrored about the source point: with
            // mirror_x, the pixel 5 to the right of the centre shows the one 5 to the left of rx.
            const float sx = std::round((cs.mirror_x ? -dx : dx) + static_cast<float>(rx));
            const float sy = std::round((cs.mirror_y ? -dy : dy) + static_cast<float>(ry));
            // Checked before the conversion to unsigned, which would be undefined for negative or
            // non-finite values. Skipped pixels keep the zeros they were created with and stay
            // transparent.
            if (!std::isfinite(sx) || !std::isfinite(sy) || sx < 0 || sy < 0 || sx >= static_cast<float>(width) ||
                sy >= static_cast<float>(height))
                continue;
            const std::uint64_t si =
                (static_cast<std::uint64_t>(sy) * width + static_cast<std::uint64_t>(sx)) * 4;
            if (si + 4 > px.size()) continue;
            std::uint8_t* o = &out.bytes[(static_cast<std::size_t>(j) * D + i) * 4];
            o[0] = px[si];
            o[1] = px[si + 1];
            o[2] = px[si + 2];
            // The dab's coverage scales the alpha alone; the colour bytes are copied as they are.
            o[3] = static_cast<std::uint8_t>(std::clamp(std::round(fo * static_cast<float>(px[si + 3])), 0.0f, 255.0f));
        }
    }
    return out;
}

bool CanvasProgram::draw_clone_preview(ui::Frame& f, const State& state, const ui::Rect& bounds,
                                       ui::Cursor cursor) const {
    // The pointer test belongs here because cursor.position() is dereferenced below.
    if (tool.kind != ToolKind::CloneStamp || !clone_source || !clone_source_snapshot || !pointer_usable(cursor, bounds))
        return false;
    const auto r = canvas_rect(bounds.width, bounds.height);
    const Point p{cursor.position()->x - bounds.x, cursor.position()->y - bounds.y};
    // Without an offset the preview shows the surroundings of the source point itself, wherever
    // the pointer is.
    float sx = clone_source->first, sy = clone_source->second;
    if (clone_offset) {
        float dx = (p.x - r[0]) / zoom, dy = (p.y - r[1]) / zoom;
        if (clone_settings.mirror_x) dx = -dx;
        if (clone_settings.mirror_y) dy = -dy;
        sx = dx + clone_offset->first;
        sy = dy + clone_offset->second;
    }
    // Whole pixels make the key stable: movements within one image pixel lead to the same key and
    // reuse the image.
    const std::int32_t rx = round_i32(sx), ry = round_i32(sy);
    const float size = std::max(clone_settings.size, 1.0f);
    const auto& snap = *clone_source_snapshot;
    // The span is used only inside the callback. If there is no composite, an empty one is hashed,
    // and the image made from it is fully transparent.
    const std::uint64_t hash = snap.pixels ? snap.pixels->read([&](std::span<const std::uint8_t> px) {
        return clone_preview_hash(px, snap.width, snap.height, rx, ry, size);
    })
                                           : clone_preview_hash({}, snap.width, snap.height, rx, ry, size);
    const ClonePreviewKey key{rx, ry, ceil_u32(size),
                              static_cast<std::uint8_t>((clone_settings.mirror_x ? 1 : 0) | (clone_settings.mirror_y ? 2 : 0)),
                              hash};
    // Hashing a few samples each frame is much cheaper than building the image, so the image is
    // made again only for a new key or when none exists yet.
    if (!(*state.preview_key == key && *state.preview_image)) {
        auto pixels = snap.pixels ? snap.pixels->read([&](std::span<const std::uint8_t> px) {
            return clone_preview_pixels(px, snap.width, snap.height, rx, ry, clone_settings);
        })
                                  : clone_preview_pixels({}, snap.width, snap.height, rx, ry, clone_settings);
        *state.preview_image = ui::ImageHandle::from_rgba(pixels.width, pixels.height, std::move(pixels.bytes));
        *state.preview_key = key;
    }
    if (!*state.preview_image) return false;
    // The diameter on screen, at least 2 pixels. The image is stretched to it, so its own
    // resolution does not affect the size shown.
    const float side = 2 * std::max(clone_settings.size * zoom / 2, 1.0f);
    f.draw_image(**state.preview_image, ui::Rect{p.x - side / 2, p.y - side / 2, side, side}, 0.5f);
    return true;
}

bool CanvasProgram::draw_cursor_layer(ui::Frame& f, const State& state, const ui::Rect& bounds,
                                      ui::Cursor cursor) const {
    if (!pointer_usable(cursor, bounds)) return false;
    // Over a handle of the text box, the pointer shape from mouse_interaction says what a press
    // will do, and a ring or cross would hide the handle.
    if (text_box && state.hovered_text_handle != BoxHandle::None) return false;
    const auto r = canvas_rect(bounds.width, bounds.height);
    const float z = zoom, zw = std::max(z, 1.0f);
    const Point p{cursor.position()->x - bounds.x, cursor.position()->y - bounds.y};
    // The ring follows the smoothed point when there is one, while p stays the real pointer.
    const Point q = brush_point ? Point{brush_point->first * z + r[0], brush_point->second * z + r[1]} : p;
    const bool clone = tool.kind == ToolKind::CloneStamp;
    std::optional<float> d;
    if (paints_with_brush(tool.kind)) d = brush_size;
    else if (clone) d = clone_settings.size;
    if (d) {
        // A brush of 10 at zoom 4 has a ring of radius 20. The floor of one pixel keeps a tiny
        // brush visible.
        f.stroke(Path::make_circle(q, std::max(*d * z / 2, 1.0f)), line(Color::White, 1));
        // The fainter ring lies halfway through the fading edge: with a radius of 20 and smooth at
        // 0.5 the fade runs from 10 to 20 and the ring is at 15.
        if (clone)
            f.stroke(Path::make_circle(q, std::max(z * *d * (1 - clone_settings.smooth / 2) / 2, 1.0f)),
                     line(Color::rgba(1, 1, 1, 0.45f), 1));
    }
    // The cross is left out while the ring follows a smoothed point, as the two would then sit in
    // different places.
    if (!brush_point) {
        // Orange tells that a press with the clone stamp is about the source: none is set yet, or
        // one is being picked.
        const Color c = (clone && (!clone_source || clone_sampling)) ? Color::rgba(1.0f, 0.65f, 0.15f, 1.0f)
                                                                     : Color::White;
        f.stroke(Path::line({p.x - 10, p.y}, {p.x + 10, p.y}), line(c, 1 / zw));
        f.stroke(Path::line({p.x, p.y - 10}, {p.x, p.y + 10}), line(c, 1 / zw));
    }
    const Point g{p.x + 14, p.y - 12};
    // The black strokes are wider and a little longer than the coloured ones, which gives the mark
    // a dark rim on any picture.
    auto mark = [&](const std::vector<std::pair<Point, Point>>& under, const std::vector<std::pair<Point, Point>>& over,
                    Color c) {
        for (const auto& [a, b] : under) f.stroke(Path::line(a, b), line(Color::Black, 3));
        for (const auto& [a, b] : over) f.stroke(Path::line(a, b), line(c, 1.8f));
    };
    // These four give a stroke through g reaching k to each side: level, upright and the two
    // diagonals. They are combined into plus, minus and cross.
    auto h = [&](float k) { return std::pair{Point{g.x - k, g.y}, Point{g.x + k, g.y}}; };
    auto v = [&](float k) { return std::pair{Point{g.x, g.y - k}, Point{g.x, g.y + k}}; };
    auto d1 = [&](float k) { return std::pair{Point{g.x - k, g.y - k}, Point{g.x + k, g.y + k}}; };
    auto d2 = [&](float k) { return std::pair{Point{g.x - k, g.y + k}, Point{g.x + k, g.y - k}}; };
    switch (selection_mode) {
        case SelectionCombineMode::Add:
            mark({h(5), v(5)}, {h(4.5f), v(4.5f)}, Color::rgba(0.2f, 1.0f, 0.4f, 1.0f));
            break;
        case SelectionCombineMode::Subtract: mark({h(5)}, {h(4.5f)}, Color::rgba(1.0f, 0.25f, 0.25f, 1.0f)); break;
        case SelectionCombineMode::Intersect:
            mark({d1(4), d2(4)}, {d1(3.5f), d2(3.5f)}, Color::rgba(1.0f, 0.9f, 0.2f, 1.0f));
            break;
        default: break;
    }
    return true;
}

void draw_pressure_bar(ui::Frame& f, const ui::Rect& bounds, float fraction) {
    // std::clamp would let NaN through, so it is counted as no pressure.
    const float a = std::clamp(std::isnan(fraction) ? 0.0f : fraction, 0.0f, 1.0f);
    if (a >= 1) return;
    const float H = bounds.height;
    const auto track = Path::make_rectangle({8, H - 18}, {120, 10});
    f.fill(track, Color::rgba(0.15f, 0.15f, 0.15f, 0.8f));
    // A fill of half a pixel or less is skipped, so just the track remains. A pressure of 0.5
    // fills 60 of the 120 pixels, in the middle colour.
    if (120 * a > 0.5f) {
        const Color c = a < 0.3f   ? Color::rgba(0.86f, 0.31f, 0.31f, 1.0f)
                        : a < 0.7f ? Color::rgba(0.86f, 0.71f, 0.24f, 1.0f)
                                   : Color::rgba(0.31f, 0.78f, 0.47f, 1.0f);
        f.fill(Path::make_rectangle({8, H - 18}, {120 * a, 10}), c);
    }
    // Stroked last, so that the fill does not cover the inner half of the border.
    f.stroke(track, line(Color::rgba(0.3f, 0.3f, 0.3f, 0.8f), 1));
}

std::vector<ui::Geometry> CanvasProgram::draw(const State& state, ui::Renderer&, const ui::Rect& bounds,
                                              ui::Cursor cursor) const {
    // The layers are returned from the bottom up. Each has a frame of its own, so a part that
    // turns out not to be shown is simply dropped.
    std::vector<ui::Geometry> layers;
    const ui::Size size{bounds.width, bounds.height};
    if (has_main_layer()) {
        ui::Frame f(size);
        draw_main_layer(f, state, bounds);
        layers.push_back(std::move(f).into_geometry());
    }
    // The marker belongs to the clone tool; a source left over from earlier use is not shown with
    // other tools.
    if (tool.kind == ToolKind::CloneStamp && clone_source) {
        ui::Frame f(size);
        draw_clone_marker(f, bounds, cursor);
        layers.push_back(std::move(f).into_geometry());
    }
    {
        ui::Frame f(size);
        if (draw_clone_preview(f, state, bounds, cursor)) layers.push_back(std::move(f).into_geometry());
    }
    bool cursor_layer = false;
    {
        ui::Frame f(size);
        if (draw_cursor_layer(f, state, bounds, cursor)) {
            layers.push_back(std::move(f).into_geometry());
            cursor_layer = true;
        }
    }
    // Recorded only for frames that show the cursor outside a stroke and after a first pointer
    // move, since before that there is no time to measure from.
    if (cursor_layer && !stroke_active && state.last_move_at)
        ordra_canvas_core::perf::record_overlay_draw(state.move_count, *state.last_move_at);
    if (pen_pressure < 1) {
        ui::Frame f(size);
        draw_pressure_bar(f, bounds, pen_pressure);
        layers.push_back(std::move(f).into_geometry());
    }
    return layers;
}

}  // namespace mesk::ordra_gui::canvas
