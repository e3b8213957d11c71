#include "mesk/kra/shape_svg.hpp"

#include "mesk/kra/xml_reader.hpp"
#include "mesk/support/number_text.hpp"
#include "mesk/vector/path_boolean.hpp"
#include "mesk/vector/rasterize.hpp"
#include "text_lines.hpp"

#include <fmt/format.h>

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace mesk::kra::kra_export {

namespace {

constexpr std::string_view kSvgNs = "http://www.w3.org/2000/svg";
constexpr std::string_view kKritaNs = "http://krita.org/namespaces/svg/krita";

std::string n(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return number_text::format_f32_plain(v);
}
std::string colour(const protocol::Color& c) { return fmt::format("#{:02x}{:02x}{:02x}", c[0], c[1], c[2]); }
std::string fill_piece(bool fill, const protocol::Color& c) {
    return fill ? fmt::format("fill='{}'", colour(c)) : std::string("fill='none'");
}
// A shape draws no outline when its stroke is invisible or has no width;
// SVG spells that stroke='none' (an element without `stroke` has none too).
bool stroked(const protocol::Color& color, float width) { return color[3] != 0 && width > 0.0f; }
// The editor's outlines are stamped round: round joins, and round ends
// unless a line's cap says otherwise.
std::string stroke_piece(const protocol::Color& color, float width, std::string_view cap = "round") {
    return stroked(color, width)
               ? fmt::format("stroke='{}' stroke-width='{}' stroke-linecap='{}' stroke-linejoin='round'", colour(color),
                             n(width), cap)
               : std::string("stroke='none'");
}
// SVG's end of a line for the line's cap; an arrow head has none of its own.
std::string_view line_cap(protocol::LineCap cap) {
    switch (cap) {
        case protocol::LineCap::Round: return "round";
        case protocol::LineCap::Square: return "square";
        default: return "butt";
    }
}
// Opacity attributes, only where they differ from opaque: the shape's own
// opacity and the alphas of its stroke and fill colours.
std::string opacity_piece(float opacity, const protocol::Color& stroke, float stroke_width, bool fill,
                          const protocol::Color& fill_color) {
    std::string out;
    if (opacity != 1.0f) out += fmt::format(" opacity='{}'", n(opacity));
    if (stroked(stroke, stroke_width) && stroke[3] != 255)
        out += fmt::format(" stroke-opacity='{}'", n(static_cast<float>(stroke[3]) / 255.0f));
    if (fill && fill_color[3] != 255)
        out += fmt::format(" fill-opacity='{}'", n(static_cast<float>(fill_color[3]) / 255.0f));
    return out;
}

float smaller(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::min(a, b);
}
float either(float a, float b) { return std::isnan(a) ? b : a; }

// A turned shape's rotation about its box centre. The shape keeps its angle in
// radians; SVG's rotate takes degrees.
std::string turn_piece(float angle, float cx, float cy) {
    if (angle == 0.0f || !std::isfinite(angle)) return {};
    return fmt::format(" transform='rotate({} {} {})'", n(angle * 180.0f / std::numbers::pi_v<float>), n(cx), n(cy));
}

// Free paths are written as polygons (closed) or polylines (open), the
// elements the shape reader reads back.
std::string poly_line(std::span<const protocol::PointF> pts, bool closed, bool fill, const protocol::Color& fill_color,
                      const protocol::Color& color, float stroke, float opacity) {
    std::string list;
    for (const auto& p : pts) list += fmt::format("{}{},{}", list.empty() ? "" : " ", n(p.x), n(p.y));
    return fmt::format("  <{} points='{}' {} {}{} />\n", closed ? "polygon" : "polyline", list,
                       fill_piece(fill, fill_color), stroke_piece(color, stroke),
                       opacity_piece(opacity, color, stroke, fill, fill_color));
}

// Arrow heads are markers, as Krita keeps the ends of a line: each sits on an
// end of its line, turned along it (orient auto), in the line's own units,
// its content the head as the editor draws it. The head is given relative to
// that end: a frame at the end, its x axis along the line.
struct Frame {
    protocol::PointF at;
    float c = 1.0f, s = 0.0f;
};

// A marker of one closed head, its reference point on the line's end, drawn
// once for each paint in turn. The content lies in the marker's box (some
// readers clip to it), with room for the head's own outline.
std::string head_marker(std::string_view id, const Frame& f, std::span<const protocol::PointF> head,
                        std::span<const std::string> paints, float outline) {
    std::vector<protocol::PointF> local;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    for (const auto& p : head) {
        const float dx = p.x - f.at.x, dy = p.y - f.at.y;
        const protocol::PointF q{dx * f.c + dy * f.s, -dx * f.s + dy * f.c};
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        local.push_back(q);
    }
    const float margin = (std::isfinite(outline) ? std::max(outline, 0.0f) : 0.0f) + 1.0f;
    std::string d;
    for (std::size_t i = 0; i < local.size(); ++i)
        d += fmt::format("{}{} {},{}", i == 0 ? "" : " ", i == 0 ? 'M' : 'L', n(local[i].x - x0 + margin),
                         n(local[i].y - y0 + margin));
    std::string content;
    for (const auto& paint : paints) content += fmt::format("<path d='{} Z' {} />", d, paint);
    return fmt::format(
        "<marker id='{}' markerUnits='userSpaceOnUse' orient='auto' refX='{}' refY='{}' "
        "markerWidth='{}' markerHeight='{}' overflow='visible'>{}</marker>",
        id, n(margin - x0), n(margin - y0), n(x1 - x0 + 2.0f * margin), n(y1 - y0 + 2.0f * margin), content);
}

// A line's arrow end as the editor draws it (its head is 5.4 widths long at
// most the line's length, its base half a width wider than 30 degrees): the
// tip, and the base's corners.
std::array<protocol::PointF, 3> line_head(protocol::PointF tip, float ux, float uy, float head, float width) {
    const float spread = head * std::tan(std::numbers::pi_v<float> / 6.0f) + width * 0.5f;
    const protocol::PointF base{tip.x - ux * head, tip.y - uy * head};
    return {tip, protocol::PointF{base.x - uy * spread, base.y + ux * spread},
            protocol::PointF{base.x + uy * spread, base.y - ux * spread}};
}

// A line; its arrow ends as markers on a line that stops at their bases, as
// the editor's stroke does (where two heads overlap, it runs between their
// bases the other way). A line too short for the markers to turn along
// reliably is lengthened inside the heads.
std::string line_element(const protocol::shape::Line& l, std::size_t index) {
    using protocol::LineCap;
    const bool arrow_start = l.cap_start == LineCap::Arrow, arrow_end = l.cap_end == LineCap::Arrow;
    // The line's own ends: those of its other end where one end is an arrow
    // head; round between two heads, as the editor's stroke is.
    const LineCap own = arrow_start && arrow_end ? LineCap::Round : arrow_start ? l.cap_end : l.cap_start;
    const std::string line_style = fmt::format("{}{}{}", stroke_piece(l.color, l.stroke, line_cap(own)),
                                               opacity_piece(l.opacity, l.color, l.stroke, false, l.color),
                                               turn_piece(l.angle, (l.x1 + l.x2) * 0.5f, (l.y1 + l.y2) * 0.5f));
    const float length = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
    if ((!arrow_start && !arrow_end) || !(l.stroke > 0.0f) || !std::isfinite(l.stroke) || !(length > 0.0f) ||
        !std::isfinite(length))
        return fmt::format("  <line x1='{}' y1='{}' x2='{}' y2='{}' {} />\n", n(l.x1), n(l.y1), n(l.x2), n(l.y2),
                           line_style);
    const float ux = (l.x2 - l.x1) / length, uy = (l.y2 - l.y1) / length;
    const float head_start = arrow_start ? std::min(l.stroke * 1.8f * 3.0f, length) : 0.0f;
    const float head_end = arrow_end ? std::min(l.stroke * 1.8f * 3.0f, length) : 0.0f;
    // A point along the line; its own ends exactly.
    const auto along = [&](float t) {
        if (t == 0.0f) return protocol::PointF{l.x1, l.y1};
        if (t == length) return protocol::PointF{l.x2, l.y2};
        return protocol::PointF{l.x1 + ux * t, l.y1 + uy * t};
    };
    float t0 = head_start, t1 = length - head_end;
    if (t1 < t0) std::swap(t0, t1);
    constexpr float kShortest = 0.5f;
    if (t1 - t0 < kShortest) {
        if (arrow_start && arrow_end) {
            const float mid = (t0 + t1) * 0.5f;
            t0 = mid - kShortest * 0.5f, t1 = mid + kShortest * 0.5f;
        } else if (arrow_end) {
            t1 = t0 + std::min(kShortest, length);
        } else {
            t0 = t1 - std::min(kShortest, length);
        }
    }
    const protocol::PointF from = along(t0), to = along(t1);
    // The heads are filled with the line's colour and have no outline.
    std::array<std::string, 1> paint{fmt::format("fill='{}' stroke='none'", colour(l.color))};
    if (l.color[3] != 255) paint[0] += fmt::format(" fill-opacity='{}'", n(static_cast<float>(l.color[3]) / 255.0f));
    std::string markers, refs;
    if (arrow_start) {
        const auto head = line_head({l.x1, l.y1}, -ux, -uy, head_start, l.stroke);
        const std::string id = fmt::format("arrow{}-start", index);
        markers += head_marker(id, Frame{from, ux, uy}, head, paint, 0.0f);
        refs += fmt::format(" marker-start='url(#{})'", id);
    }
    if (arrow_end) {
        const auto head = line_head({l.x2, l.y2}, ux, uy, head_end, l.stroke);
        const std::string id = fmt::format("arrow{}-end", index);
        markers += head_marker(id, Frame{to, ux, uy}, head, paint, 0.0f);
        refs += fmt::format(" marker-end='url(#{})'", id);
    }
    return fmt::format("  <defs>{}</defs>\n  <line x1='{}' y1='{}' x2='{}' y2='{}' {}{} />\n", markers, n(from.x),
                       n(from.y), n(to.x), n(to.y), line_style, refs);
}

// The arrow kind: a shaft up to the middle of its head's base and the head,
// outlined and filled as the editor draws it, as the shaft's end marker.
std::string arrow_element(const protocol::shape::Arrow& a, std::size_t index) {
    const float len = a.stroke * (a.thick ? 2.5f : 1.8f) * 3.0f;
    const float phi = std::atan2(a.y2 - a.y1, a.x2 - a.x1);
    const float spread = std::numbers::pi_v<float> / 6.0f;
    const protocol::PointF tip{a.x2, a.y2};
    const protocol::PointF w1{tip.x - len * std::cos(phi + spread), tip.y - len * std::sin(phi + spread)};
    const protocol::PointF w2{tip.x - len * std::cos(phi - spread), tip.y - len * std::sin(phi - spread)};
    const protocol::PointF mid{(w1.x + w2.x) * 0.5f, (w1.y + w2.y) * 0.5f};
    // The marker turns along the shaft; a shaft without length points the
    // way the head does.
    const float sx = mid.x - a.x1, sy = mid.y - a.y1, shaft = std::hypot(sx, sy);
    const Frame frame = shaft > 0.0f && std::isfinite(shaft) ? Frame{mid, sx / shaft, sy / shaft}
                                                             : Frame{mid, std::cos(phi), std::sin(phi)};
    // The head's outline, then its fill over the outline's inner half, as the
    // editor draws them. The outline always says its width, also where it
    // cannot be seen: the head's size follows it.
    std::vector<std::string> paint{
        fmt::format("fill='none' stroke='{}' stroke-width='{}' stroke-linejoin='round'", colour(a.color), n(a.stroke))};
    if (a.color[3] != 255) paint[0] += fmt::format(" stroke-opacity='{}'", n(static_cast<float>(a.color[3]) / 255.0f));
    if (a.fill) {
        paint.push_back(fmt::format("{} stroke='none'", fill_piece(a.fill, a.fill_color)));
        if (a.fill_color[3] != 255)
            paint.back() += fmt::format(" fill-opacity='{}'", n(static_cast<float>(a.fill_color[3]) / 255.0f));
    }
    const std::string id = fmt::format("arrow{}-head", index);
    const std::array head{tip, w1, w2};
    return fmt::format("  <defs>{}</defs>\n  <line x1='{}' y1='{}' x2='{}' y2='{}' {}{}{} marker-end='url(#{})' />\n",
                       head_marker(id, frame, head, paint, a.stroke), n(a.x1), n(a.y1), n(mid.x), n(mid.y),
                       stroke_piece(a.color, a.stroke), opacity_piece(a.opacity, a.color, a.stroke, false, a.color),
                       turn_piece(a.angle, (a.x1 + a.x2) * 0.5f, (a.y1 + a.y2) * 0.5f), id);
}

// SVG has no cylinder: it is written as drawn, a group of its filled body,
// its two rims and its two sides, turned together.
std::string cylinder_element(const protocol::shape::Cylinder& c) {
    const float minx = smaller(c.x1, c.x2), miny = smaller(c.y1, c.y2);
    const float w = std::abs(c.x2 - c.x1), h = std::abs(c.y2 - c.y1);
    const float cx = minx + w * 0.5f, a = w * 0.5f, ry = h * 0.1f;
    const float maxx = minx + w, maxy = miny + h;
    const std::string style = fmt::format("{}{}", stroke_piece(c.color, c.stroke),
                                          opacity_piece(c.opacity, c.color, c.stroke, false, c.color));
    std::string out = fmt::format("  <g{}>\n", turn_piece(c.angle, cx, miny + h * 0.5f));
    const auto top = vector::ellipse_outline(cx, miny + ry, a, ry);
    const auto bottom = vector::ellipse_outline(cx, maxy - ry, a, ry);
    if (c.fill && !top.empty()) {
        // The solid seen from the side, as the editor fills it.
        const std::size_t half = top.size() / 2;
        std::vector<protocol::PointF> body(top.begin() + static_cast<std::ptrdiff_t>(half), top.end());
        body.push_back(top.front());
        body.insert(body.end(), bottom.begin(), bottom.begin() + static_cast<std::ptrdiff_t>(half + 1));
        out += "  " + poly_line(body, true, true, c.fill_color, protocol::Color{}, 0.0f, c.opacity);
    }
    for (const float centre : {miny + ry, maxy - ry}) {
        if (a > 0.0f && ry > 0.0f)
            out += fmt::format("    <ellipse cx='{}' cy='{}' rx='{}' ry='{}' fill='none' {} />\n", n(cx), n(centre),
                               n(a), n(ry), style);
        else
            out += "  " + poly_line(vector::ellipse_outline(cx, centre, a, ry), true, false, c.fill_color, c.color,
                                    c.stroke, c.opacity);
    }
    for (const float x : {minx, maxx})
        out += fmt::format("    <line x1='{}' y1='{}' x2='{}' y2='{}' {} />\n", n(x), n(miny + ry), n(x), n(maxy - ry),
                           style);
    return out + "  </g>\n";
}

// A figure with holes or separate pieces (a path boolean's) as one path of
// its loops under the even-odd rule: a polygon would outline the cuts that
// join them.
std::string loops_path(const std::vector<std::vector<protocol::PointF>>& loops, const protocol::shape::FreePath& f) {
    std::string d;
    for (const auto& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i)
            d += fmt::format("{}{} {},{}", d.empty() ? "" : " ", i == 0 ? 'M' : 'L', n(loop[i].x), n(loop[i].y));
        d += " Z";
    }
    return fmt::format("  <path d='{}' fill-rule='evenodd' {} {}{} />\n", d, fill_piece(f.fill, f.fill_color),
                       stroke_piece(f.color, f.stroke),
                       opacity_piece(f.opacity, f.color, f.stroke, f.fill, f.fill_color));
}

// Whether loops fill alike under the even-odd and the non-zero rule: no two
// cross, and inside each the windings of the loops around it add up to one
// turn at most (a hole runs the other way round). Figures too large to check
// are taken as not alike.
bool same_under_either_rule(const std::vector<vector::Outline>& loops) {
    using P = protocol::PointF;
    std::size_t edges = 0;
    for (const auto& loop : loops) edges += loop.size();
    if (edges > 4096) return false;
    const auto cross = [](P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    // Edges of no length (a loop's closing point repeated) meet nothing: the
    // edges beside them do.
    const auto meet = [&](P a, P b, P c, P d) {
        if (a == b || c == d) return false;
        const float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
        return ((d1 > 0) != (d2 > 0) || d1 == 0 || d2 == 0) && ((d3 > 0) != (d4 > 0) || d3 == 0 || d4 == 0);
    };
    const auto area = [](const vector::Outline& l) {
        double a = 0;
        for (std::size_t i = 0; i < l.size(); ++i) {
            const P p = l[i], q = l[(i + 1) % l.size()];
            a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
        }
        return a;
    };
    const auto inside = [](P p, const vector::Outline& l) {
        bool in = false;
        for (std::size_t i = 0, j = l.size() - 1; i < l.size(); j = i++)
            if ((l[i].y > p.y) != (l[j].y > p.y) &&
                p.x < (l[j].x - l[i].x) * (p.y - l[i].y) / (l[j].y - l[i].y) + l[i].x)
                in = !in;
        return in;
    };
    for (std::size_t a = 0; a < loops.size(); ++a) {
        if (loops[a].size() < 3) return false;
        for (std::size_t b = a + 1; b < loops.size(); ++b)
            for (std::size_t i = 0; i < loops[a].size(); ++i)
                for (std::size_t j = 0; j < loops[b].size(); ++j)
                    if (meet(loops[a][i], loops[a][(i + 1) % loops[a].size()], loops[b][j],
                             loops[b][(j + 1) % loops[b].size()]))
                        return false;
    }
    for (std::size_t a = 0; a < loops.size(); ++a) {
        int winding = area(loops[a]) > 0 ? 1 : -1;
        for (std::size_t b = 0; b < loops.size(); ++b)
            if (b != a && inside(loops[a].front(), loops[b])) winding += area(loops[b]) > 0 ? 1 : -1;
        if (winding > 1 || winding < -1) return false;
    }
    return true;
}

// A figure drawn from SVG content (the shape tools' figures): its loops as
// they are drawn. One loop is a polygon, which the shape reader reads back,
// and so are several that fill alike under the even-odd rule (a ring, the
// gear's hole), as a path of them; others fill under the non-zero rule.
std::string svg_content(const protocol::shape::SvgShape& s) {
    const auto loops = vector::svg_shape_loops(s);
    if (loops.size() == 1) return poly_line(loops.front(), true, s.fill, s.fill_color, s.color, s.stroke, s.opacity);
    std::string d;
    for (const auto& loop : loops) {
        if (loop.empty()) continue;
        for (std::size_t i = 0; i < loop.size(); ++i)
            d += fmt::format("{}{} {},{}", d.empty() ? "" : " ", i == 0 ? 'M' : 'L', n(loop[i].x), n(loop[i].y));
        d += " Z";
    }
    if (d.empty()) return {};
    return fmt::format("  <path d='{}' fill-rule='{}' {} {}{} />\n", d,
                       same_under_either_rule(loops) ? "evenodd" : "nonzero", fill_piece(s.fill, s.fill_color),
                       stroke_piece(s.color, s.stroke),
                       opacity_piece(s.opacity, s.color, s.stroke, s.fill, s.fill_color));
}

// Kinds without an SVG element of their own: the outline the rasteriser
// draws as a polygon, turned by the shape's angle about its box centre.
std::string outline_path(const protocol::VectorShape& shape) {
    return std::visit(
        [&](const auto& s) -> std::string {
            if constexpr (requires { s.fill_color; s.angle; s.x1; }) {
                auto outline = vector::shape_outline(shape);
                if (outline.empty()) return {};
                const float cx = (s.x1 + s.x2) * 0.5f, cy = (s.y1 + s.y2) * 0.5f;
                const float ca = std::cos(s.angle), sa = std::sin(s.angle);
                if (s.angle != 0.0f)
                    for (auto& p : outline) {
                        const float dx = p.x - cx, dy = p.y - cy;
                        p = {cx + dx * ca - dy * sa, cy + dx * sa + dy * ca};
                    }
                return poly_line(outline, true, s.fill, s.fill_color, s.color, s.stroke, s.opacity);
            } else {
                return {};
            }
        },
        static_cast<const protocol::VectorShape::variant&>(shape));
}

// A side in points at the resolution the document declares (72 when it
// declares none that can be used).
std::string points(std::uint32_t px, float resolution_ppi) {
    const float ppi = std::isfinite(resolution_ppi) && resolution_ppi >= 1.0f ? resolution_ppi : 72.0f;
    return n(static_cast<float>(static_cast<double>(px) * 72.0 / static_cast<double>(ppi)));
}

}  // namespace

std::string shapes_to_svg(std::span<const protocol::VectorShape> shapes, std::uint32_t width, std::uint32_t height,
                          float resolution_ppi) {
    namespace sh = protocol::shape;
    // The size in points at the resolution the document declares, with a view
    // box in pixels: other programs place the shapes on the canvas from the
    // point size, and the shapes keep their pixel coordinates.
    std::string out = fmt::format("<?xml version='1.0' standalone='no'?>\n<svg width='{}pt' height='{}pt' "
                                  "viewBox='0 0 {} {}' xmlns='{}'>\n",
                                  points(width, resolution_ppi), points(height, resolution_ppi), width, height, kSvgNs);
    for (std::size_t index = 0; index < shapes.size(); ++index) {
        const auto& shape = shapes[index];
        if (const auto* l = std::get_if<sh::Line>(&shape)) {
            out += line_element(*l, index);
        } else if (const auto* arrow = std::get_if<sh::Arrow>(&shape)) {
            out += arrow_element(*arrow, index);
        } else if (const auto* cylinder = std::get_if<sh::Cylinder>(&shape)) {
            out += cylinder_element(*cylinder);
        } else if (const auto* r = std::get_if<sh::Rect>(&shape)) {
            // Rounded corners as SVG's corner radii; the drawing clamps both alike.
            const std::string corners =
                r->radius > 0.0f && std::isfinite(r->radius) ? fmt::format(" rx='{0}' ry='{0}'", n(r->radius)) : "";
            out += fmt::format("  <rect x='{}' y='{}' width='{}' height='{}'{} {} {}{}{} />\n",
                               n(smaller(r->x1, r->x2)), n(smaller(r->y1, r->y2)), n(std::abs(r->x2 - r->x1)),
                               n(std::abs(r->y2 - r->y1)), corners, fill_piece(r->fill, r->fill_color),
                               stroke_piece(r->color, r->stroke),
                               opacity_piece(r->opacity, r->color, r->stroke, r->fill, r->fill_color),
                               turn_piece(r->angle, (r->x1 + r->x2) * 0.5f, (r->y1 + r->y2) * 0.5f));
        } else if (const auto* c = std::get_if<sh::Circle>(&shape)) {
            // The box's own extents: a Circle is drawn as the ellipse its box holds.
            const float w = std::abs(c->x2 - c->x1), h = std::abs(c->y2 - c->y1);
            const float cx = (c->x1 + c->x2) * 0.5f, cy = (c->y1 + c->y2) * 0.5f;
            out += fmt::format("  <ellipse cx='{}' cy='{}' rx='{}' ry='{}' {} {}{}{} />\n", n(cx), n(cy),
                               n(0.5f * either(w, h)), n(0.5f * either(h, w)), fill_piece(c->fill, c->fill_color),
                               stroke_piece(c->color, c->stroke),
                               opacity_piece(c->opacity, c->color, c->stroke, c->fill, c->fill_color),
                               turn_piece(c->angle, cx, cy));
        } else if (const auto* f = std::get_if<sh::FreePath>(&shape)) {
            const auto loops = f->closed ? vector::outline_loops(f->pts) : std::vector<std::vector<protocol::PointF>>{};
            if (loops.size() > 1) out += loops_path(loops, *f);
            else out += poly_line(f->pts, f->closed, f->fill, f->fill_color, f->color, f->stroke, f->opacity);
        } else if (const auto* svg = std::get_if<sh::SvgShape>(&shape)) {
            out += svg_content(*svg);
        } else {
            out += outline_path(shape);
        }
    }
    out += "</svg>";
    return out;
}

namespace {

// Our own namespace, for what a text layer holds that SVG text cannot show.
constexpr std::string_view kMeskNs = "urn:mesk:svg";

// A text for an attribute value: escaped, with the white space that attribute
// values lose written as character references. Control characters, which XML
// cannot hold, are left out.
std::string attribute_text(std::string_view text) {
    std::string out;
    for (const char c : xml_escape(text)) {
        if (c == '\t') out += "&#9;";
        else if (c == '\n') out += "&#10;";
        else if (c == '\r') out += "&#13;";
        else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    }
    return out;
}

std::string effect_element(const protocol::TextEffect& effect) {
    namespace fx = protocol::text_effect;
    if (const auto* r = std::get_if<fx::Rotation>(&effect))
        return fmt::format("<mesk:rotation angle=\"{}\"/>", n(r->angle));
    if (const auto* w = std::get_if<fx::Warp>(&effect))
        return fmt::format("<mesk:warp kind=\"{}\" amount=\"{}\"/>", attribute_text(w->kind), n(w->amount));
    const auto& e = std::get<fx::Extrude3D>(effect);
    return fmt::format("<mesk:extrude depth=\"{}\" angle=\"{}\" light=\"{} {} {}\"/>", n(e.depth), n(e.angle),
                       n(e.light[0]), n(e.light[1]), n(e.light[2]));
}

}  // namespace

std::string text_layer_svg(const protocol::layer_data::Text& t, std::uint32_t width, std::uint32_t height,
                           float resolution_ppi, const protocol::TextMetrics& metrics) {
    // Baselines as doubles: the sum of floats is exact there, so a reader
    // taking the same ascent away gets the text's top back exactly.
    const float ascent = metrics.ascent;
    const bool shifted = std::isfinite(t.y) && std::isfinite(ascent) && ascent != 0.0f;
    const double line_height = metrics.line_height > 0.0f && std::isfinite(metrics.line_height)
                                   ? static_cast<double>(metrics.line_height)
                                   : 1.2 * static_cast<double>(std::isfinite(t.size) ? t.size : 0.0f);
    const auto baseline = [&](std::size_t line) {
        if (!std::isfinite(t.y) || (line == 0 && !shifted)) return n(t.y);
        return fmt::format("{}", static_cast<double>(t.y) + (shifted ? static_cast<double>(ascent) : 0.0) +
                                     static_cast<double>(line) * line_height);
    };
    std::string_view anchor;
    if (t.alignment == protocol::TextAlignment::Center) anchor = " text-anchor=\"middle\"";
    if (t.alignment == protocol::TextAlignment::Right) anchor = " text-anchor=\"end\"";

    // The whole turn the editor draws the text with: its angle, its rotation
    // effects, and a quarter turn for vertical text, whose lines the editor
    // draws turned down the page.
    const bool vertical = t.orientation == protocol::TextOrientation::Vertical;
    bool turned = vertical;
    double total = static_cast<double>(t.angle) + (vertical ? 90.0 : 0.0);
    for (const auto& e : t.effects)
        if (const auto* r = std::get_if<protocol::text_effect::Rotation>(&e)) {
            total += static_cast<double>(r->angle);
            turned = true;
        }
    // Double quotes, so the text reader finds the attributes again.
    std::string rotation;
    if (!turned && (t.angle != 0.0f || std::isnan(t.angle)))
        rotation = fmt::format(" transform=\"rotate({} {} {})\"", n(t.angle), n(t.x), n(t.y));
    if (turned && total != 0.0)
        rotation =
            fmt::format(" transform=\"rotate({} {} {})\"",
                        std::isfinite(total) ? fmt::format("{}", total) : n(static_cast<float>(total)), n(t.x), n(t.y));
    // The colour's alpha as SVG's fill opacity, only where it is not opaque:
    // a see-through or invisible text stays so when the file is read back.
    std::string fill_opacity;
    if (t.color[3] != 255) fill_opacity = fmt::format(" fill-opacity=\"{}\"", n(static_cast<float>(t.color[3]) / 255.0f));

    // One line as the text's content; several as one positioned tspan each,
    // on the baselines the editor draws them on. Each line starts a chunk of
    // its own at the anchor, so the text's anchor aligns every line on its
    // own, as the editor draws them.
    // Spaces after the letters of a centred or right-aligned line are left
    // out (the exact text is kept in our own element).
    const bool by_letters =
        t.alignment == protocol::TextAlignment::Center || t.alignment == protocol::TextAlignment::Right;
    const auto lines = text_lines::split(t.text);
    std::string content, joined;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string shown = text_lines::visible(text_lines::aligned_part(lines[k], by_letters));
        joined += (k ? "\n" : "") + shown;
        if (lines.size() == 1) {
            content = xml_escape(shown);
            break;
        }
        content += fmt::format("<tspan x=\"{}\" y=\"{}\">{}</tspan>", n(t.x), baseline(k), xml_escape(shown));
    }

    // What SVG text cannot show, in an element of our own beside the text;
    // other programs pass it over.
    std::string own;
    if (vertical) own += " orientation=\"vertical\"";
    if (t.alignment == protocol::TextAlignment::Justify) own += " alignment=\"justify\"";
    if (turned) own += fmt::format(" angle=\"{}\"", n(t.angle));
    if (joined != t.text) own += fmt::format(" text=\"{}\"", attribute_text(t.text));
    std::string effects;
    for (const auto& e : t.effects) effects += effect_element(e);
    std::string extra, ns;
    if (!own.empty() || !effects.empty()) {
        extra = fmt::format("<mesk:text-layer{}>{}</mesk:text-layer>", own, effects);
        ns = fmt::format(" xmlns:mesk=\"{}\"", kMeskNs);
    }
    // Sized in points with a view box in pixels, as the shape layers are:
    // other programs then read the text's size and place in pixels too.
    return fmt::format(
        "<svg xmlns=\"{}\" xmlns:krita=\"{}\"{} width=\"{}pt\" height=\"{}pt\" viewBox=\"0 0 {} {}\"><text "
        "krita:textVersion=\"2\" x=\"{}\" y=\"{}\" font-family=\"{}\" font-size=\"{}\" "
        "fill=\"{}\"{}{}{}>{}</text>{}</svg>",
        kSvgNs, kKritaNs, ns, points(width, resolution_ppi), points(height, resolution_ppi), width, height, n(t.x),
        baseline(0), xml_escape(t.font), n(t.size), colour(t.color), fill_opacity, anchor, rotation, content, extra);
}

}  // namespace mesk::kra::kra_export
