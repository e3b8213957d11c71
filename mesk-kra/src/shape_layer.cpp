#include "mesk/kra/shape_layer.hpp"

#include "mesk/protocol/layer.hpp"
#include "mesk/support/large_buffer.hpp"
#include "mesk/svg/parse.hpp"
#include "mesk/vector/draw_meter.hpp"
#include "mesk/vector/fill.hpp"
#include "mesk/vector/path_boolean.hpp"
#include "mesk/vector/stroke.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mesk::kra::kra_import {

namespace {

constexpr int kCurveSteps = 16;

struct Target {
    protocol::Layer& layer;
    float sx;
    float sy;
};

std::uint32_t pack(const svg::Paint& paint) {
    const svg::Rgb& c = *paint.color;
    const auto a = static_cast<std::uint32_t>(std::lround(std::clamp(paint.opacity, 0.0f, 1.0f) * 255.0f));
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
           (static_cast<std::uint32_t>(c.b) << 16) | (a << 24);
}

// Each subpath flattened to canvas points.
std::vector<std::pair<std::vector<protocol::PointF>, bool>> flatten(const svg::Path& path, float sx, float sy) {
    std::vector<std::pair<std::vector<protocol::PointF>, bool>> out;
    auto map = [&](svg::Point p) {
        const svg::Point d = path.abs_transform.apply(p);
        return protocol::PointF{d.x * sx, d.y * sy};
    };
    svg::Point cur{}, start{};
    for (const auto& seg : path.segments) {
        switch (seg.kind) {
            case svg::SegmentKind::MoveTo:
                out.push_back({{map(seg.p[0])}, false});
                cur = start = seg.p[0];
                break;
            case svg::SegmentKind::LineTo:
                if (out.empty()) out.push_back({{map(cur)}, false});
                out.back().first.push_back(map(seg.p[0]));
                cur = seg.p[0];
                break;
            case svg::SegmentKind::QuadTo:
            case svg::SegmentKind::CubicTo: {
                if (out.empty()) out.push_back({{map(cur)}, false});
                const bool quad = seg.kind == svg::SegmentKind::QuadTo;
                for (int i = 1; i <= kCurveSteps; ++i) {
                    const float t = static_cast<float>(i) / kCurveSteps;
                    const float u = 1.0f - t;
                    svg::Point p;
                    if (quad) {
                        p = {u * u * cur.x + 2 * u * t * seg.p[0].x + t * t * seg.p[1].x,
                             u * u * cur.y + 2 * u * t * seg.p[0].y + t * t * seg.p[1].y};
                    } else {
                        p = {u * u * u * cur.x + 3 * u * u * t * seg.p[0].x + 3 * u * t * t * seg.p[1].x +
                                 t * t * t * seg.p[2].x,
                             u * u * u * cur.y + 3 * u * u * t * seg.p[0].y + 3 * u * t * t * seg.p[1].y +
                                 t * t * t * seg.p[2].y};
                    }
                    out.back().first.push_back(map(p));
                }
                cur = seg.end();
                break;
            }
            case svg::SegmentKind::Close:
                if (!out.empty()) out.back().second = true;
                cur = start;
                break;
        }
    }
    return out;
}

void draw(const svg::Group& group, const Target& t) {
    for (const auto& node : group.children) {
        if (const auto* g = std::get_if<svg::Group>(&node)) {
            draw(*g, t);
            continue;
        }
        const auto& path = std::get<svg::Path>(node);
        const auto parts = flatten(path, t.sx, t.sy);
        if (path.fill && path.fill->color)
            for (const auto& [pts, closed] : parts) vector::fill_polygon(t.layer, pts, pack(*path.fill));
        if (path.stroke && path.stroke->paint.color && path.stroke->width > 0.0f) {
            // The stroke width follows the transform's average scale.
            const auto& m = path.abs_transform;
            const float det = std::sqrt(std::abs(m.sx * m.sy - m.kx * m.ky));
            const float width = path.stroke->width * det * std::sqrt(t.sx * t.sy);
            const std::uint32_t color = pack(path.stroke->paint);
            for (const auto& [pts, closed] : parts) vector::stroke_polyline(t.layer, pts, closed, color, width);
        }
    }
}

}  // namespace

namespace {

// The parsed SVG with its view box fitted to the canvas, as shape
// coordinates are, and the pixels its shapes visit (weighed, not drawn).
struct Weighed {
    svg::Document doc;
    float sx = 1.0f, sy = 1.0f;
    DrawCost cost;
};

std::expected<Weighed, std::string> weigh_svg(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                              std::uint32_t height) {
    auto doc = svg::parse(bytes);
    if (!doc) return std::unexpected(fmt::format("SVG parse error: {}", doc.error()));
    if (width == 0 || height == 0 || width > 536'870'911u)
        return std::unexpected(fmt::format("Failed to create {}x{} pixmap", width, height));
    Weighed w{std::move(*doc)};
    w.sx = w.doc.width > 0.0f ? static_cast<float>(width) / w.doc.width : 1.0f;
    w.sy = w.doc.height > 0.0f ? static_cast<float>(height) / w.doc.height : 1.0f;
    protocol::Layer layer;
    layer.width = width;
    layer.height = height;
    vector::DrawMeter weigh(true);
    draw(w.doc.root, Target{layer, w.sx, w.sy});
    if (auto excess = weigh.excess(); !excess.empty()) return std::unexpected(std::move(excess));
    w.cost.visits = weigh.visits();
    w.cost.written_bytes = std::min(weigh.written_bytes(), std::uint64_t{width} * height * 4);
    return w;
}

}  // namespace

std::expected<DrawCost, std::string> svg_draw_cost(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                                   std::uint32_t height) {
    auto w = weigh_svg(bytes, width, height);
    if (!w) return std::unexpected(std::move(w.error()));
    return w->cost;
}

std::expected<PixelBytes, std::string> rasterize_svg(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                                     std::uint32_t height) {
    // Weighed before anything is drawn or allocated.
    auto w = weigh_svg(bytes, width, height);
    if (!w) return std::unexpected(std::move(w.error()));
    protocol::Layer layer;
    layer.width = width;
    layer.height = height;
    layer.pixels = large_buffer::make(static_cast<std::size_t>(width) * height * 4, 0);
    draw(w->doc.root, Target{layer, w->sx, w->sy});
    return std::move(layer.pixels);
}

}  // namespace mesk::kra::kra_import

#include "mesk/kra/xml_reader.hpp"
#include "mesk/support/number_text.hpp"
#include "mesk/support/text.hpp"
#include "text_lines.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <numbers>
#include <optional>

namespace mesk::kra::kra_import {

namespace {

float num(std::string_view s, float fallback = 0.0f) {
    return number_text::parse_f32(s).value_or(fallback);
}
float trimmed(std::string_view s, float fallback = 0.0f) { return num(text::trim(s), fallback); }

std::vector<std::string_view> split_ws(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        const std::size_t b = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

int hex_pair(std::string_view s, std::size_t at) {
    if (at + 2 > s.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + 2; ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return -1;
        v = v * 16 + d;
    }
    return v;
}

std::string attr_text(const XmlAttribute& a) {
    return text::is_valid_utf8(a.raw_value) ? std::string(a.raw_value) : std::string();
}

}  // namespace

float parse_svg_length(std::string_view value) {
    value = text::trim(value);
    std::size_t n = 0;
    while (n < value.size() && (value[n] == '-' || value[n] == '.' || (value[n] >= '0' && value[n] <= '9'))) ++n;
    return num(value.substr(0, n));
}

std::array<std::uint8_t, 4> parse_svg_color(std::string_view value) {
    value = text::trim(value);
    if (value.empty() || value == "none") return {0, 0, 0, 0};
    if (value.front() != '#' || value.size() < 7) return {0, 0, 0, 255};
    auto byte = [&](std::size_t at, int fallback) {
        const int v = hex_pair(value, at);
        return static_cast<std::uint8_t>(v < 0 ? fallback : v);
    };
    return {byte(1, 0), byte(3, 0), byte(5, 0), value.size() >= 9 ? byte(7, 255) : std::uint8_t{255}};
}

std::pair<float, float> read_svg_size(std::span<const std::uint8_t> bytes) {
    const std::string_view doc(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    XmlReader reader(doc);
    for (;;) {
        auto ev = reader.next();
        if (!ev || ev->kind == XmlEvent::Kind::Eof) return {0.0f, 0.0f};
        if (ev->kind != XmlEvent::Kind::Start && ev->kind != XmlEvent::Kind::Empty) continue;
        if (text::ascii_lower(ev->name) != "svg") continue;
        std::optional<std::string> w, h, vb;
        for (const auto& a : ev->attributes) {
            if (a.name == "width") w = attr_text(a);
            else if (a.name == "height") h = attr_text(a);
            else if (a.name == "viewBox") vb = attr_text(a);
        }
        if (vb) {
            const auto parts = split_ws(*vb);
            if (parts.size() >= 4) {
                const float vw = num(parts[2]), vh = num(parts[3]);
                if (vw > 0.0f && vh > 0.0f) return {vw, vh};
            }
        }
        if (w && h) {
            const float pw = parse_svg_length(*w), ph = parse_svg_length(*h);
            if (pw > 0.0f && ph > 0.0f) return {pw, ph};
        }
        return {0.0f, 0.0f};
    }
}

namespace {

// The loops of path data made of straight closed runs only ("M 0,0 L 4,0 L 4,4
// Z M ..."), as a figure with holes or separate pieces is written; none for
// any other data, which the shape reader does not hold.
std::optional<std::vector<std::vector<svg::Point>>> straight_loops(std::string_view d) {
    const auto segments = svg::read_path_data(d);
    if (!segments || segments->empty()) return std::nullopt;
    std::vector<std::vector<svg::Point>> loops;
    bool open = false;
    for (const svg::Segment& seg : *segments) {
        switch (seg.kind) {
            case svg::SegmentKind::MoveTo:
                if (open) return std::nullopt;
                loops.push_back({seg.p[0]});
                open = true;
                break;
            case svg::SegmentKind::LineTo:
                if (!open) return std::nullopt;
                loops.back().push_back(seg.p[0]);
                break;
            case svg::SegmentKind::Close:
                if (!open || loops.back().size() < 3) return std::nullopt;
                open = false;
                break;
            default: return std::nullopt;
        }
    }
    if (open) return std::nullopt;
    return loops;
}

// A path the shape reader holds: straight closed loops under either fill
// rule (none named is the non-zero rule).
bool is_loops_path(const std::string* d, const std::string* fill_rule) {
    return d && (!fill_rule || *fill_rule == "evenodd" || *fill_rule == "nonzero") && straight_loops(*d);
}

// The two ends of path data that is one straight segment ("M 0,0 L 9,0"), as
// Krita writes a line; nothing for any other data.
std::optional<std::array<float, 4>> straight_segment(std::string_view d) {
    const auto segments = svg::read_path_data(d);
    if (!segments || segments->size() != 2 || (*segments)[0].kind != svg::SegmentKind::MoveTo ||
        (*segments)[1].kind != svg::SegmentKind::LineTo)
        return std::nullopt;
    const svg::Point a = (*segments)[0].p[0], b = (*segments)[1].p[0];
    return std::array{a.x, a.y, b.x, b.y};
}

// Loops filled under the non-zero rule, where some run the same way round
// over others (a custom figure's): a figure of SVG content holding them as
// they are, in a view box of its own box, so it draws them as the file does.
protocol::shape::SvgShape loops_figure(const std::vector<std::vector<protocol::PointF>>& loops) {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& loop : loops)
        for (const auto& p : loop) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
    // The box is at least a pixel across, as the figure is drawn.
    const float w = std::max(x1 - x0, 1.0f), h = std::max(y1 - y0, 1.0f);
    const auto n = [](float v) { return number_text::format_f32_plain(v); };
    std::string d;
    for (const auto& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i)
            d += fmt::format("{}{} {},{}", d.empty() ? "" : " ", i == 0 ? 'M' : 'L', n(loop[i].x), n(loop[i].y));
        d += " Z";
    }
    protocol::shape::SvgShape s;
    s.kind = "custom";
    s.svg = fmt::format("<svg xmlns='http://www.w3.org/2000/svg' viewBox='{} {} {} {}'><path d='{}'/></svg>", n(x0),
                        n(y0), n(w), n(h), d);
    s.x1 = x0;
    s.y1 = y0;
    s.x2 = x0 + w;
    s.y2 = y0 + h;
    return s;
}

// A marker as the shape reader takes it: the corners of its first figure in
// its content's units, its reference point, its units and turn, and what its
// figures paint.
struct Marker {
    std::vector<svg::Point> pts;
    float ref_x = 0.0f, ref_y = 0.0f;
    bool stroke_units = true;    // SVG's default: content in stroke widths
    std::optional<float> angle;  // degrees; none: along the line
    bool reverse_at_start = false;
    bool outlined = false;  // a figure has an outline of some width
    float outline_width = 0.0f;
    bool fill = false;
    protocol::Color fill_color{0, 0, 0, 0};
};

bool is_marker_part(std::string_view name) { return name == "marker" || name == "defs"; }

float attr_number(const std::vector<XmlAttribute>& attrs, std::string_view name, float fallback) {
    const auto* a = find_attribute(attrs, name);
    return a ? trimmed(attr_text(*a), fallback) : fallback;
}

// The markers of the document by their id. A figure's corners are its first
// run of straight segments (a curve counts by its end), through the
// transforms inside the marker.
std::map<std::string, Marker> read_markers(std::string_view doc) {
    std::map<std::string, Marker> out;
    XmlReader reader(doc);
    Marker* open = nullptr;
    int depth = 0;
    std::vector<svg::Transform> groups;
    for (;;) {
        auto ev = reader.next();
        if (!ev || ev->kind == XmlEvent::Kind::Eof) break;
        const std::string name = text::is_valid_utf8(ev->name) ? text::ascii_lower(ev->name) : std::string();
        if (ev->kind == XmlEvent::Kind::End) {
            if (open && name == "g" && groups.size() > 1) groups.pop_back();
            if (open && name == "marker" && --depth == 0) open = nullptr;
            continue;
        }
        if (ev->kind != XmlEvent::Kind::Start && ev->kind != XmlEvent::Kind::Empty) continue;
        const auto& attrs = ev->attributes;
        const auto text_of = [&](std::string_view key) -> std::optional<std::string> {
            const auto* a = find_attribute(attrs, key);
            if (!a) return std::nullopt;
            return std::string(text::trim(attr_text(*a)));
        };
        if (name == "marker") {
            if (open) {
                if (ev->kind == XmlEvent::Kind::Start) ++depth;
                continue;
            }
            const auto id = text_of("id");
            if (!id || id->empty() || ev->kind == XmlEvent::Kind::Empty) continue;
            open = &out[*id];
            *open = Marker{};
            depth = 1;
            groups.assign(1, svg::Transform{});
            open->ref_x = attr_number(attrs, "refX", 0.0f);
            open->ref_y = attr_number(attrs, "refY", 0.0f);
            open->stroke_units = text_of("markerUnits").value_or("strokeWidth") != "userSpaceOnUse";
            const std::string orient = text_of("orient").value_or("0");
            if (orient == "auto-start-reverse") open->reverse_at_start = true;
            else if (orient != "auto") open->angle = trimmed(orient);
            continue;
        }
        if (!open) continue;
        const auto* own = find_attribute(attrs, "transform");
        const svg::Transform placed =
            own ? groups.back().then_inner(svg::parse_transform(attr_text(*own))) : groups.back();
        if (name == "g") {
            if (ev->kind == XmlEvent::Kind::Start) groups.push_back(placed);
            continue;
        }
        std::vector<svg::Point> pts;
        if (name == "path") {
            const auto d = text_of("d");
            if (!d) continue;
            const auto segments = svg::read_path_data(*d);
            if (!segments) continue;
            for (const svg::Segment& seg : *segments) {
                if (seg.kind == svg::SegmentKind::Close || (seg.kind == svg::SegmentKind::MoveTo && !pts.empty()))
                    break;
                pts.push_back(seg.end());
            }
        } else if (name == "polygon" || name == "polyline") {
            std::string list = text_of("points").value_or("");
            std::replace(list.begin(), list.end(), ',', ' ');
            const auto nums = split_ws(list);
            for (std::size_t i = 0; i + 1 < nums.size(); i += 2)
                pts.push_back({trimmed(nums[i]), trimmed(nums[i + 1])});
        } else {
            continue;
        }
        // A head is a few corners: a figure of thousands is not walked for
        // every line that names it.
        constexpr std::size_t kMostCorners = 256;
        if (open->pts.empty())
            for (std::size_t i = 0; i < std::min(pts.size(), kMostCorners); ++i)
                open->pts.push_back(placed.apply(pts[i]));
        const auto stroke = text_of("stroke");
        const float width = attr_number(attrs, "stroke-width", 1.0f);
        if (stroke && *stroke != "none" && width > 0.0f) {
            open->outlined = true;
            open->outline_width = width * std::sqrt(std::abs(placed.sx * placed.sy - placed.kx * placed.ky));
        }
        if (const auto fill = text_of("fill"); fill && *fill != "none") {
            open->fill = true;
            open->fill_color = parse_svg_color(*fill);
            const float alpha = attr_number(attrs, "fill-opacity", 1.0f);
            open->fill_color[3] = static_cast<std::uint8_t>(std::lround(
                static_cast<float>(open->fill_color[3]) * (std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f))));
        }
    }
    return out;
}

// The id a marker property names ("url(#id)"), or nothing.
std::optional<std::string> marker_id(std::string_view value) {
    value = text::trim(value);
    if (!value.starts_with("url(#") || !value.ends_with(")")) return std::nullopt;
    return std::string(text::trim(value.substr(5, value.size() - 6)));
}

// Where a shape's own coordinates land on the canvas: its element's transform
// inside those of its groups, then the scale to canvas pixels.
struct Placement {
    svg::Transform m;
    float scale_u() const { return std::hypot(m.sx, m.ky); }
    float scale_v() const { return std::hypot(m.kx, m.sy); }
    float det() const { return m.sx * m.sy - m.ky * m.kx; }
    // Turning and scaling along the axes only: a box with an angle holds it.
    bool keeps_boxes() const {
        return det() > 0.0f && std::abs(m.sx * m.kx + m.ky * m.sy) <= 1e-4f * scale_u() * scale_v();
    }
    float angle() const {
        const float a = std::atan2(m.ky, m.sx);
        return std::abs(a) < 1e-7f ? 0.0f : a;
    }
    protocol::PointF at(float x, float y) const {
        const svg::Point p = m.apply({x, y});
        return {p.x, p.y};
    }
};

// A box of the given size about a canvas centre, turned by the placement.
template <class S>
void place_box(S& s, const Placement& pl, float cx, float cy, float w, float h) {
    const auto c = pl.at(cx, cy);
    const float hw = 0.5f * w * pl.scale_u(), hh = 0.5f * h * pl.scale_v();
    s.x1 = c.x - hw;
    s.x2 = c.x + hw;
    s.y1 = c.y - hh;
    s.y2 = c.y + hh;
    s.angle = pl.angle();
}

}  // namespace

std::vector<protocol::VectorShape> parse_shape_layer_svg(std::span<const std::uint8_t> bytes, float sx, float sy) {
    namespace shape = protocol::shape;
    std::vector<protocol::VectorShape> out;
    const std::string_view doc(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto markers = read_markers(doc);
    XmlReader reader(doc);
    // The transforms of the open groups, outermost first, canvas scale included.
    std::vector<svg::Transform> groups{svg::Transform{sx, 0.0f, 0.0f, sy, 0.0f, 0.0f}};
    // Markers and definitions are drawn only where they are used.
    int hidden = 0;
    for (;;) {
        auto ev = reader.next();
        if (!ev) break;  // the reader cannot go on past a syntax error
        if (ev->kind == XmlEvent::Kind::Eof) break;
        const std::string name = text::is_valid_utf8(ev->name) ? text::ascii_lower(ev->name) : std::string();
        if (is_marker_part(name) && ev->kind != XmlEvent::Kind::Empty) {
            hidden += ev->kind == XmlEvent::Kind::Start ? 1 : -1;
            hidden = std::max(hidden, 0);
            continue;
        }
        if (hidden > 0) continue;
        if (ev->kind == XmlEvent::Kind::End) {
            if (name == "g" && groups.size() > 1) groups.pop_back();
            continue;
        }
        if (ev->kind != XmlEvent::Kind::Start && ev->kind != XmlEvent::Kind::Empty) continue;
        if (name == "g" && ev->kind == XmlEvent::Kind::Start) {
            svg::Transform own{};
            for (const auto& a : ev->attributes)
                if (a.name == "transform") own = svg::parse_transform(attr_text(a));
            groups.push_back(groups.back().then_inner(own));
            continue;
        }
        if (name != "line" && name != "rect" && name != "circle" && name != "ellipse" && name != "polygon" &&
            name != "polyline" && name != "path")
            continue;
        // A repeated name keeps its first value; names differing only in case: the later wins.
        std::map<std::string, std::string> at;
        std::vector<std::string_view> seen;
        for (const auto& a : ev->attributes) {
            if (std::find(seen.begin(), seen.end(), a.name) != seen.end()) continue;
            seen.push_back(a.name);
            const std::string key = text::is_valid_utf8(a.name) ? text::ascii_lower(a.name) : std::string();
            at[key] = attr_text(a);
        }
        auto get = [&](const char* k) -> const std::string* {
            auto it = at.find(k);
            return it == at.end() ? nullptr : &it->second;
        };
        auto val = [&](const char* k) { const auto* v = get(k); return v ? trimmed(*v) : 0.0f; };
        const auto* own = get("transform");
        const Placement pl{own ? groups.back().then_inner(svg::parse_transform(*own)) : groups.back()};
        // Opacities in 0..1; the stroke's and fill's become their colours' alphas.
        auto unit = [&](const char* k) {
            const auto* v = get(k);
            const float f = v ? trimmed(*v, 1.0f) : 1.0f;
            return std::isnan(f) ? 1.0f : std::clamp(f, 0.0f, 1.0f);
        };
        auto scaled = [&](std::uint8_t a, const char* k) {
            return static_cast<std::uint8_t>(std::lround(static_cast<float>(a) * unit(k)));
        };
        const float opacity = unit("opacity");
        const auto* sc = get("stroke");
        // Without `stroke` an element has no outline (SVG's default).
        protocol::Color stroke_color = sc ? parse_svg_color(*sc) : protocol::Color{0, 0, 0, 0};
        stroke_color[3] = scaled(stroke_color[3], "stroke-opacity");
        const auto* sw = get("stroke-width");
        // The stroke widens with the placement's average scale.
        const float stroke = (sw ? trimmed(*sw, 1.0f) : 1.0f) * std::sqrt(std::abs(pl.det()));
        const auto* fl = get("fill");
        const bool fill = fl && *fl != "none";
        protocol::Color fill_color = fl ? parse_svg_color(*fl) : protocol::Color{255, 255, 255, 255};
        fill_color[3] = scaled(fill_color[3], "fill-opacity");
        // A free path of the element's style: a box or ellipse the placement skews
        // or mirrors, a path of loops, a polygon or a polyline (open).
        auto outline = [&](std::vector<protocol::PointF> pts, bool closed = true) {
            shape::FreePath f;
            f.pts = std::move(pts);
            f.closed = closed;
            f.stroke = stroke;
            f.opacity = opacity;
            f.color = stroke_color;
            f.fill_color = fill_color;
            f.fill = fill;
            out.emplace_back(std::move(f));
        };
        // A path of one straight segment is a line (Krita writes lines so).
        const auto* d_text = name == "path" ? get("d") : nullptr;
        const auto segment = d_text ? straight_segment(*d_text) : std::nullopt;
        if (name == "line" || segment) {
            float x1 = segment ? (*segment)[0] : val("x1"), y1 = segment ? (*segment)[1] : val("y1");
            float x2 = segment ? (*segment)[2] : val("x2"), y2 = segment ? (*segment)[3] : val("y2");
            // Two ends placed as the line's: a turned line keeps its angle,
            // turned about its middle.
            const auto place_ends = [&](auto& l) {
                if (pl.keeps_boxes()) {
                    const auto c = pl.at(0.5f * (x1 + x2), 0.5f * (y1 + y2));
                    const float hx = 0.5f * (x2 - x1) * pl.scale_u(), hy = 0.5f * (y2 - y1) * pl.scale_v();
                    l.x1 = c.x - hx;
                    l.y1 = c.y - hy;
                    l.x2 = c.x + hx;
                    l.y2 = c.y + hy;
                    l.angle = pl.angle();
                } else {
                    const auto a = pl.at(x1, y1), b = pl.at(x2, y2);
                    l.x1 = a.x;
                    l.y1 = a.y;
                    l.x2 = b.x;
                    l.y2 = b.y;
                }
            };
            // The markers on its ends: arrow heads, turned along the line.
            const auto marker_at = [&](const char* key) -> const Marker* {
                const auto* v = get(key);
                const auto id = v ? marker_id(*v) : std::nullopt;
                const auto it = id ? markers.find(*id) : markers.end();
                return it != markers.end() && !it->second.pts.empty() ? &it->second : nullptr;
            };
            const Marker* head_start = marker_at("marker-start");
            const Marker* head_end = marker_at("marker-end");
            const float run = std::hypot(x2 - x1, y2 - y1);
            const float ux = run > 0.0f ? (x2 - x1) / run : 1.0f, uy = run > 0.0f ? (y2 - y1) / run : 0.0f;
            const float own_width = sw ? trimmed(*sw, 1.0f) : 1.0f;
            // A corner of a marker's figure where it lands beside the line's end.
            const auto landed = [&](const Marker& m, float ex, float ey, svg::Point p, bool at_start) {
                float c = ux, s = uy;
                if (m.angle) {
                    c = std::cos(*m.angle * std::numbers::pi_v<float> / 180.0f);
                    s = std::sin(*m.angle * std::numbers::pi_v<float> / 180.0f);
                } else if (at_start && m.reverse_at_start) {
                    c = -c, s = -s;
                }
                const float k = m.stroke_units ? own_width : 1.0f;
                const float lx = (p.x - m.ref_x) * k, ly = (p.y - m.ref_y) * k;
                return svg::Point{ex + lx * c - ly * s, ey + lx * s + ly * c};
            };
            if (head_end && !head_start && head_end->outlined && head_end->pts.size() >= 3) {
                // An outlined head on the end alone: the arrow kind, whose
                // shaft stops at the middle of its head's base. Its tip is the
                // figure's first corner; its size tells the thick head.
                const auto tip = landed(*head_end, x2, y2, head_end->pts[0], false);
                const auto corner = landed(*head_end, x2, y2, head_end->pts[1], false);
                shape::Arrow a;
                x2 = tip.x, y2 = tip.y;
                place_ends(a);
                const float width = head_end->outline_width * (head_end->stroke_units ? own_width : 1.0f);
                a.thick = std::hypot(tip.x - corner.x, tip.y - corner.y) > 6.45f * width;
                a.stroke = width * std::sqrt(std::abs(pl.det()));
                a.opacity = opacity;
                a.color = stroke_color;
                a.fill = head_end->fill;
                a.fill_color = head_end->fill_color;
                out.emplace_back(std::move(a));
                continue;
            }
            shape::Line l;
            // An arrow end reaches as far beyond the line's end as its head does.
            const auto reach = [&](const Marker& m, float ex, float ey, float out_x, float out_y, bool at_start) {
                float far = 0.0f;
                for (const auto& p : m.pts) {
                    const auto q = landed(m, ex, ey, p, at_start);
                    far = std::max(far, (q.x - ex) * out_x + (q.y - ey) * out_y);
                }
                return far;
            };
            if (head_start) {
                const float far = reach(*head_start, x1, y1, -ux, -uy, true);
                x1 -= ux * far, y1 -= uy * far;
            }
            if (head_end) {
                const float far = reach(*head_end, x2, y2, ux, uy, false);
                x2 += ux * far, y2 += uy * far;
            }
            place_ends(l);
            l.stroke = stroke;
            l.opacity = opacity;
            l.color = stroke_color;
            // The ends the file gives the line; without any, the editor's own round ones.
            if (const auto* cap = get("stroke-linecap")) {
                const std::string end = text::ascii_lower(text::trim(*cap));
                if (end == "butt") l.cap_start = l.cap_end = protocol::LineCap::Flat;
                else if (end == "square") l.cap_start = l.cap_end = protocol::LineCap::Square;
            }
            if (head_start) l.cap_start = protocol::LineCap::Arrow;
            if (head_end) l.cap_end = protocol::LineCap::Arrow;
            out.emplace_back(std::move(l));
        } else if (name == "rect") {
            const float x = val("x"), y = val("y"), w = val("width"), h = val("height");
            if (!(w > 0.0f) || !(h > 0.0f)) continue;
            if (!pl.keeps_boxes()) {
                outline({pl.at(x, y), pl.at(x + w, y), pl.at(x + w, y + h), pl.at(x, y + h)});
                continue;
            }
            shape::Rect r;
            place_box(r, pl, x + 0.5f * w, y + 0.5f * h, w, h);
            r.stroke = stroke;
            r.opacity = opacity;
            r.color = stroke_color;
            r.fill_color = fill_color;
            r.fill = fill;
            const auto* rx = get("rx");
            if (!rx) rx = get("ry");
            if (rx) {
                const float radius = trimmed(*rx) * pl.scale_u();
                if (radius > 0.0f && std::isfinite(radius)) r.radius = radius;
            }
            out.emplace_back(std::move(r));
        } else if (name == "circle" || name == "ellipse") {
            const float rx = name == "circle" ? val("r") : val("rx");
            const float ry = name == "circle" ? rx : val("ry");
            if (!(rx > 0.0f) || !(ry > 0.0f)) continue;
            const float cx = val("cx"), cy = val("cy");
            if (!pl.keeps_boxes()) {
                std::vector<protocol::PointF> pts;
                for (int i = 0; i < 64; ++i) {
                    const float t = static_cast<float>(i) * std::numbers::pi_v<float> / 32.0f;
                    pts.push_back(pl.at(cx + rx * std::cos(t), cy + ry * std::sin(t)));
                }
                outline(std::move(pts));
                continue;
            }
            shape::Circle c;
            place_box(c, pl, cx, cy, 2.0f * rx, 2.0f * ry);
            c.stroke = stroke;
            c.opacity = opacity;
            c.color = stroke_color;
            c.fill_color = fill_color;
            c.fill = fill;
            out.emplace_back(std::move(c));
        } else if (name == "path") {
            if (!is_loops_path(get("d"), get("fill-rule"))) continue;
            const auto read = straight_loops(*get("d"));
            std::vector<std::vector<protocol::PointF>> loops;
            for (const auto& loop : *read) {
                auto& placed = loops.emplace_back();
                for (const svg::Point& p : loop) placed.push_back(pl.at(p.x, p.y));
            }
            const auto* rule = get("fill-rule");
            if (loops.size() == 1 && (!rule || *rule != "evenodd")) {
                outline(std::move(loops.front()));  // one loop: a polygon
                continue;
            }
            if (!rule || *rule != "evenodd") {
                auto f = loops_figure(loops);
                f.stroke = stroke;
                f.opacity = opacity;
                f.color = stroke_color;
                f.fill_color = fill_color;
                f.fill = fill;
                out.emplace_back(std::move(f));
                continue;
            }
            // One free path of all the loops, joined as a path boolean joins them.
            auto joined = vector::joined_loops(loops);
            if (joined.size() < 3) continue;
            outline(std::move(joined));
        } else {
            const auto* pts = get("points");
            if (!pts) continue;
            // Coordinates in pairs, separated by commas, white space or both.
            std::string list = *pts;
            std::replace(list.begin(), list.end(), ',', ' ');
            const auto nums = split_ws(list);
            std::vector<protocol::PointF> placed;
            for (std::size_t i = 0; i + 1 < nums.size(); i += 2)
                placed.push_back(pl.at(trimmed(nums[i]), trimmed(nums[i + 1])));
            if (placed.size() < 2) continue;
            outline(std::move(placed), name == "polygon");
        }
    }
    return out;
}

bool svg_holds_only_shapes(std::span<const std::uint8_t> bytes) {
    const std::string_view doc(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto markers = read_markers(doc);
    XmlReader reader(doc);
    int in_marker = 0;
    for (;;) {
        auto ev = reader.next();
        if (!ev) return false;
        if (ev->kind == XmlEvent::Kind::Eof) return true;
        const std::string name = text::is_valid_utf8(ev->name) ? text::ascii_lower(ev->name) : std::string();
        if (name == "marker" && ev->kind != XmlEvent::Kind::Empty) {
            in_marker = std::max(in_marker + (ev->kind == XmlEvent::Kind::Start ? 1 : -1), 0);
            continue;
        }
        if (ev->kind != XmlEvent::Kind::Start && ev->kind != XmlEvent::Kind::Empty) continue;
        // A line's arrow heads: the figures of a marker the line names.
        if (in_marker > 0) {
            static constexpr std::string_view kHead[] = {"g",    "path",  "polygon", "polyline",
                                                         "defs", "title", "desc",    "metadata"};
            if (std::ranges::find(kHead, name) == std::end(kHead)) return false;
            for (const auto& a : ev->attributes)
                if (a.raw_value.find("url(") != std::string_view::npos) return false;
            continue;
        }
        // An empty "defs" is what Krita writes; what one could hold (gradients,
        // patterns) is refused as an element of its own.
        static constexpr std::string_view kRead[] = {"svg",     "g",       "defs",    "title",   "desc",    "metadata",
                                                     "line",    "rect",    "circle",  "ellipse", "polygon", "polyline"};
        const XmlAttribute* d = nullptr;
        const XmlAttribute* rule = nullptr;
        for (const auto& a : ev->attributes) {
            if (a.name == "d" && !d) d = &a;
            if (a.name == "fill-rule" && !rule) rule = &a;
        }
        const std::string d_text = d ? attr_text(*d) : std::string(), rule_text = rule ? attr_text(*rule) : "";
        // A line, or a path of one straight segment (a line as Krita writes it).
        if (name == "line" || (name == "path" && d && straight_segment(d_text))) {
            bool held = true;
            for (const auto& a : ev->attributes) {
                if (a.raw_value.find("url(") == std::string_view::npos) continue;
                const auto id =
                    a.name == "marker-start" || a.name == "marker-end" ? marker_id(attr_text(a)) : std::nullopt;
                const auto it = id ? markers.find(*id) : markers.end();
                held = held && it != markers.end() && !it->second.pts.empty();
            }
            if (!held) return false;
            continue;
        }
        if (name == "path") {
            if (!is_loops_path(d ? &d_text : nullptr, rule ? &rule_text : nullptr)) return false;
        } else if (std::ranges::find(kRead, name) == std::end(kRead)) {
            return false;
        }
        // A fill or stroke that names a paint server is not a colour the shapes hold.
        for (const auto& a : ev->attributes)
            if (a.raw_value.find("url(") != std::string_view::npos) return false;
    }
}

namespace {

// An attribute of one start tag, double-quoted, as written.
std::optional<std::string_view> tag_attribute(std::string_view tag, std::string_view name) {
    for (std::size_t from = 1;;) {
        const auto at = tag.substr(from).find(name);
        if (at == std::string_view::npos) return std::nullopt;
        const auto start = from + at;
        const char before = tag[start - 1];
        const std::string_view rest = tag.substr(start + name.size());
        if ((before == ' ' || before == '\t' || before == '\n' || before == '\r') && rest.starts_with("=\"")) {
            const auto end = rest.find('"', 2);
            if (end == std::string_view::npos) return std::nullopt;
            return rest.substr(2, end - 2);
        }
        from = start + name.size();
    }
}

std::string unescaped(std::string_view raw) { return xml_unescape(raw).value_or(std::string(raw)); }

// The lines of a text element's content. A tspan placed by its own x or y
// (or moved down by dy) after anything else starts a line, as SVG writers
// lay lines out; other markup only wraps characters.
std::vector<std::string> content_lines(std::string_view content) {
    std::vector<std::string> lines(1);
    bool before = false;
    for (std::size_t i = 0; i < content.size();) {
        if (content[i] != '<') {
            const auto end = std::min(content.find('<', i), content.size());
            lines.back() += unescaped(content.substr(i, end - i));
            before = before || end > i;
            i = end;
            continue;
        }
        const auto close = content.find('>', i);
        if (close == std::string_view::npos) break;
        const std::string_view tag = content.substr(i, close - i);
        const bool tspan =
            tag.starts_with("<tspan") && (tag.size() == 6 || std::isspace(static_cast<unsigned char>(tag[6])));
        if (tspan && (tag_attribute(tag, "x") || tag_attribute(tag, "y") || tag_attribute(tag, "dy"))) {
            if (before) lines.emplace_back();
            before = true;
        }
        i = close + 1;
    }
    return lines;
}

// What our own writer keeps beside the text (see kra_export::text_layer_svg).
struct OwnTextData {
    bool vertical = false;
    bool justify = false;
    std::optional<float> angle;
    std::optional<std::string> text;
    std::vector<protocol::TextEffect> effects;
};

std::optional<OwnTextData> own_text_data(std::string_view svg) {
    const auto at = svg.find("<mesk:text-layer");
    if (at == std::string_view::npos) return std::nullopt;
    XmlReader reader(svg.substr(at));
    OwnTextData own;
    const auto value = [](const XmlEvent& ev, std::string_view name) -> std::optional<std::string> {
        const auto* a = find_attribute(ev.attributes, name);
        if (!a || !text::is_valid_utf8(a->raw_value)) return std::nullopt;
        return unescaped(a->raw_value);
    };
    const auto number = [&](const XmlEvent& ev, std::string_view name) { return num(value(ev, name).value_or("")); };
    for (;;) {
        auto ev = reader.next();
        if (!ev || ev->kind == XmlEvent::Kind::Eof) break;
        if (ev->kind == XmlEvent::Kind::End && ev->name == "mesk:text-layer") break;
        if (ev->kind != XmlEvent::Kind::Start && ev->kind != XmlEvent::Kind::Empty) continue;
        namespace fx = protocol::text_effect;
        if (ev->name == "mesk:text-layer") {
            own.vertical = value(*ev, "orientation") == "vertical";
            own.justify = value(*ev, "alignment") == "justify";
            if (const auto a = value(*ev, "angle")) own.angle = number_text::parse_f32(*a);
            own.text = value(*ev, "text");
        } else if (ev->name == "mesk:rotation") {
            own.effects.emplace_back(std::in_place_type<fx::Rotation>, number(*ev, "angle"));
        } else if (ev->name == "mesk:warp") {
            own.effects.emplace_back(std::in_place_type<fx::Warp>, value(*ev, "kind").value_or(""),
                                     number(*ev, "amount"));
        } else if (ev->name == "mesk:extrude") {
            fx::Extrude3D e{number(*ev, "depth"), number(*ev, "angle"), {}};
            // The words are views into this string: it must outlive them.
            const std::string light_text = value(*ev, "light").value_or("");
            const auto light = split_ws(light_text);
            for (std::size_t k = 0; k < 3 && k < light.size(); ++k) e.light[k] = num(light[k]);
            own.effects.push_back(e);
        }
        if (ev->kind == XmlEvent::Kind::Empty && ev->name == "mesk:text-layer") break;
    }
    return own;
}

// A text placed by a matrix or a translation, as Krita saves a text it has
// moved or turned: its first baseline's start is where the transform takes
// the written x and y, its angle the matrix's turn, and its size grows with
// the matrix's scale.
void place_by_matrix(std::string_view transform, std::string_view x, std::string_view y, const TextAscent& ascent,
                     protocol::layer_data::Text& t) {
    const auto open = transform.find('(');
    const auto close = transform.find(')', open);
    if (close == std::string_view::npos) return;
    std::string list(transform.substr(open + 1, close - open - 1));
    std::replace(list.begin(), list.end(), ',', ' ');
    std::vector<double> v;
    for (const auto part : split_ws(list)) v.push_back(number_text::parse_f64(part).value_or(NAN));
    std::array<double, 6> m{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    if (transform.starts_with("matrix(")) {
        if (v.size() != 6) return;
        std::copy(v.begin(), v.end(), m.begin());
    } else {
        if (v.empty() || v.size() > 2) return;
        m[4] = v[0];
        m[5] = v.size() > 1 ? v[1] : 0.0;
    }
    const double bx = number_text::parse_f64(x).value_or(NAN), by = number_text::parse_f64(y).value_or(NAN);
    const double px = m[0] * bx + m[2] * by + m[4], py = m[1] * bx + m[3] * by + m[5];
    const double turn = std::hypot(m[0], m[1]);
    const double scale = std::sqrt(std::abs(m[0] * m[3] - m[1] * m[2]));
    if (!std::isfinite(px) || !std::isfinite(py) || !(turn > 0.0) || !std::isfinite(scale) || !(scale > 0.0)) return;
    if (scale != 1.0) t.size = static_cast<float>(static_cast<double>(t.size) * scale);
    const double c = m[0] / turn, s = m[1] / turn;
    const double below = ascent ? static_cast<double>(ascent(t.font, t.size)) : 0.0;
    const double up = std::isfinite(below) ? below : 0.0;
    t.x = static_cast<float>(px + s * up);
    t.y = static_cast<float>(py - c * up);
    t.angle = static_cast<float>(std::atan2(m[1], m[0]) * 180.0 / std::numbers::pi);
}

}  // namespace

std::optional<protocol::layer_data::Text> parse_text_elements(std::string_view svg, const TextAscent& ascent) {
    const auto open = svg.find("<text");
    const auto close = svg.find("</text>");
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    const auto gt = svg.substr(open, close - open).find('>');
    if (gt == std::string_view::npos) return std::nullopt;
    // The text element's own attributes: the root's view box ends in `x="`
    // too, and Krita writes one.
    const std::string_view tag = svg.substr(open, gt);
    const auto attribute = [&](std::string_view name) { return tag_attribute(tag, name); };
    const std::string_view content = svg.substr(open + gt + 1, close - open - gt - 1);
    auto x = attribute("x");
    auto y = attribute("y");
    if (!x && !y) {
        // Krita saves a text of several lines with its place on the lines
        // only: the first line's place is the text's.
        for (std::size_t at = content.find("<tspan"); at != std::string_view::npos;
             at = content.find("<tspan", at + 1)) {
            const std::string_view line_tag = content.substr(at, content.find('>', at) - at);
            x = tag_attribute(line_tag, "x");
            y = tag_attribute(line_tag, "y");
            if (x && y) break;
        }
    }
    const auto size = attribute("font-size");
    if (!x || !y || !size) return std::nullopt;
    protocol::layer_data::Text t;
    // Text and font are unescaped, so "&" does not grow on each save.
    const auto lines = content_lines(content);
    for (std::size_t k = 0; k < lines.size(); ++k) t.text += (k ? "\n" : "") + lines[k];
    t.font = unescaped(attribute("font-family").value_or("Arial"));
    t.size = num(*size, 12.0f);
    const std::string_view fill = attribute("fill").value_or("#000000");
    t.color = {0, 0, 0, 255};
    if (fill.size() == 7 && fill.front() == '#')
        for (int c = 0; c < 3; ++c) {
            const int v = hex_pair(fill, 1 + 2 * static_cast<std::size_t>(c));
            t.color[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(v < 0 ? 0 : v);
        }
    if (const auto opacity = attribute("fill-opacity")) {
        const float f = num(*opacity, 1.0f);
        t.color[3] = static_cast<std::uint8_t>(std::lround(255.0f * (std::isnan(f) ? 1.0f : std::clamp(f, 0.0f, 1.0f))));
    }
    t.x = num(*x);
    t.y = num(*y);
    if (ascent) {
        // In doubles, so the top our own writer shifted comes back exactly.
        const double below = static_cast<double>(ascent(t.font, t.size));
        if (const auto base = number_text::parse_f64(*y); base && std::isfinite(*base) && std::isfinite(below))
            t.y = static_cast<float>(*base - below);
    }
    if (const auto a = attribute("text-anchor")) {
        if (*a == "middle") t.alignment = protocol::TextAlignment::Center;
        if (*a == "end") t.alignment = protocol::TextAlignment::Right;
    }
    std::optional<double> turn;
    const auto tr = attribute("transform");
    if (tr && tr->size() >= 8 && tr->starts_with("rotate(")) {
        const auto parts = split_ws(tr->substr(7, tr->size() - 8));
        if (!parts.empty()) {
            t.angle = num(parts[0]);
            turn = number_text::parse_f64(parts[0]);
        }
    } else if (tr && (tr->starts_with("matrix(") || tr->starts_with("translate("))) {
        place_by_matrix(*tr, *x, *y, ascent, t);
        if (t.angle != 0.0f) turn = static_cast<double>(t.angle);
    }
    if (const auto own = own_text_data(svg)) {
        // The drawn turn holds the orientation and the rotation effects; the
        // angle written beside it counts only while the two still agree.
        t.orientation = own->vertical ? protocol::TextOrientation::Vertical : protocol::TextOrientation::Horizontal;
        if (own->justify && t.alignment == protocol::TextAlignment::Left)
            t.alignment = protocol::TextAlignment::Justify;
        t.effects = own->effects;
        // Summed in the writer's order, so the same angle gives the same turn.
        const auto turn_of = [&](double angle) {
            double sum = angle + (own->vertical ? 90.0 : 0.0);
            for (const auto& e : t.effects)
                if (const auto* r = std::get_if<protocol::text_effect::Rotation>(&e))
                    sum += static_cast<double>(r->angle);
            return sum;
        };
        const double drawn = turn.value_or(0.0);
        if (own->angle && turn_of(static_cast<double>(*own->angle)) == drawn) t.angle = *own->angle;
        else if (std::isfinite(drawn)) t.angle = static_cast<float>(drawn - turn_of(0.0));
        // The exact text, while its lines are still the ones drawn.
        if (own->text) {
            const auto written = text_lines::split(*own->text);
            bool same = written.size() == lines.size();
            const bool by_letters =
                t.alignment == protocol::TextAlignment::Center || t.alignment == protocol::TextAlignment::Right;
            // Our earlier files kept the spaces after the letters in the lines.
            for (std::size_t k = 0; same && k < lines.size(); ++k)
                same = text_lines::visible(text_lines::aligned_part(written[k], by_letters)) == lines[k] ||
                       text_lines::visible(written[k]) == lines[k];
            if (same) t.text = *own->text;
        }
    }
    return t;
}

}  // namespace mesk::kra::kra_import
