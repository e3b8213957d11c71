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
    for (const auto& shape : shapes) {
        if (const auto* l = std::get_if<sh::Line>(&shape)) {
            out += fmt::format("  <line x1='{}' y1='{}' x2='{}' y2='{}' {}{}{} />\n", n(l->x1), n(l->y1), n(l->x2),
                               n(l->y2), stroke_piece(l->color, l->stroke, line_cap(l->cap_start)),
                               opacity_piece(l->opacity, l->color, l->stroke, false, l->color),
                               turn_piece(l->angle, (l->x1 + l->x2) * 0.5f, (l->y1 + l->y2) * 0.5f));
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
