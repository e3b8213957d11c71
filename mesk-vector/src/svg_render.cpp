/*
 * Turns SVG text into polygons placed inside a target rectangle. render_svg parses the text, picks
 * a view box and a normalised target, and collect_svg_polygons hands both to walk in a Mapper.
 * walk recurses through the groups in document order and flattens each path's curves into point
 * lists appended to the shared output. On its way a point passes through the path's transform with
 * the root's transform undone, and then through the scaling from view box to target. The view box
 * is read from the raw text separately from the parsed document.
 */
#include "mesk/vector/svg_render.hpp"

#include <charconv>
#include <cmath>
#include <utility>

#include "mesk/support/text.hpp"
#include "mesk/svg/parse.hpp"

namespace mesk::vector {

using protocol::PointF;

namespace {

// Wider than the ASCII blanks skip_space accepts: a no-break space or an ideographic space also
// separates numbers, which is why the attribute value is split as code points and not as bytes.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A whole piece as an f32 (a leading plus sign allowed), or nothing.
std::optional<float> parse_f32(std::string_view piece) {
    // std::from_chars does not accept a leading plus sign, so it is removed here.
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty() || piece.starts_with('+') || piece.starts_with('-') && piece.size() > 1 && piece[1] == '+')
        return std::nullopt;
    float v = 0.0f;
    const auto r = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    // On overflow from_chars leaves v unchanged, so "1e50" would otherwise read as 0; it becomes
    // infinity with the sign of the text.
    if (r.ec == std::errc::result_out_of_range) {
        v = piece.starts_with('-') ? -INFINITY : INFINITY;
    } else if (r.ec != std::errc{}) {
        return std::nullopt;
    }
    // from_chars stops at the first character it cannot use, so "10px" parses as 10 but is refused
    // here because "px" is left over.
    if (r.ptr != piece.data() + piece.size()) return std::nullopt;
    return v;
}

// Maps a path point to the target. Each axis scales on its own, so the aspect ratio is not kept:
// with view box 0 0 10 20 and a 100 x 100 target at the origin, (5, 5) becomes (50, 25). v.w and
// v.h are divisors and must not be zero; render_svg's view boxes are at least 0.001 each way.
struct Mapper {
    TargetRect t;
    ViewBox v;
    svg::Transform user{};
    PointF operator()(svg::Point q) const {
        const svg::Point p = user.apply(q);
        return {(p.x - v.x) / v.w * t.w + t.x, (p.y - v.y) / v.h * t.h + t.y};
    }
};

void walk(const svg::Document& doc, const svg::Group& group, const Mapper& to_box, Polygons& out) {
    for (const auto& child : group.children) {
        if (const auto* g = std::get_if<svg::Group>(&child)) {
            // to_box goes down unchanged: no group transform is added here, since each path brings
            // its own abs_transform.
            walk(doc, *g, to_box, out);
            continue;
        }
        // A child that is not a Group must be a Path; std::get throws for any other alternative.
        const auto& path = std::get<svg::Path>(child);
        Mapper map = to_box;
        map.user = view_box_space(doc, path.abs_transform);
        std::vector<PointF> cur;
        for (const auto& seg : path.segments) {
            switch (seg.kind) {
                case svg::SegmentKind::MoveTo:
                    if (cur.size() >= 3) out.push_back(std::exchange(cur, {}));
                    cur.push_back(map(seg.p[0]));
                    break;
                case svg::SegmentKind::LineTo: cur.push_back(map(seg.p[0])); break;
                case svg::SegmentKind::QuadTo: {
                    if (cur.empty()) break;
                    // The control points are mapped before flattening. An affine map of a Bézier
                    // curve is the curve of its mapped control points, so the eight steps are
                    // taken directly in target space.
                    const PointF p0 = cur.back(), p1 = map(seg.p[0]), p2 = map(seg.p[1]);
                    // Starts at 1 because p0 is already in cur. At j = 8, t is exactly 1 and the
                    // point is the curve's end, from which the next segment continues. Halfway, at
                    // j = 4, the weights are 0.25, 0.5 and 0.25.
                    for (int j = 1; j <= 8; ++j) {
                        const float t = static_cast<float>(j) * 0.125f, mt = 1.0f - t;
                        const float a = mt * mt, b = 2.0f * mt * t, c = t * t;
                        cur.push_back({a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y});
                    }
                    break;
                }
                case svg::SegmentKind::CubicTo: {
                    if (cur.empty()) break;
                    const PointF p0 = cur.back(), p1 = map(seg.p[0]), p2 = map(seg.p[1]), p3 = map(seg.p[2]);
                    for (int j = 1; j <= 8; ++j) {
                        const float t = static_cast<float>(j) * 0.125f, mt = 1.0f - t;
                        // Cubic Bernstein weights, which sum to 1; at j = 4 they are 0.125, 0.375,
                        // 0.375 and 0.125.
                        const float a = mt * mt * mt, b = 3.0f * mt * mt * t, c = 3.0f * mt * t * t, d = t * t * t;
                        cur.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                       a * p0.y + b * p1.y + c * p2.y + d * p3.y});
                    }
                    break;
                }
                case svg::SegmentKind::Close:
                    if (cur.empty()) break;
                    // The first point is repeated to close the ring, so a closed triangle is
                    // stored as four points.
                    cur.push_back(cur.front());
                    if (cur.size() >= 3) out.push_back(std::exchange(cur, {}));
                    break;
            }
        }
        // Flushes a last sub-path that had no Close, closing it the same way.
        if (cur.size() >= 3) {
            cur.push_back(cur.front());
            out.push_back(std::move(cur));
        }
    }
}

}  // namespace

std::optional<std::array<float, 4>> view_box_numbers(std::string_view svg_text) {
    // The key is matched without regard to case. Offsets found in the lowered copy are used on
    // svg_text, so ascii_lower has to keep the byte length.
    const std::string lower = mesk::text::ascii_lower(svg_text);
    constexpr std::string_view key = "viewbox";
    const auto at = lower.find(key);
    if (at == std::string::npos) return std::nullopt;
    std::size_t pos = at + key.size();
    const auto skip_space = [&] {
        while (pos < svg_text.size() && (svg_text[pos] == ' ' || svg_text[pos] == '\t' || svg_text[pos] == '\n' ||
                                         svg_text[pos] == '\r'))
            ++pos;
    };
    skip_space();
    if (pos >= svg_text.size() || svg_text[pos] != '=') return std::nullopt;
    ++pos;
    skip_space();
    // XML allows either quote; the numbers may be separated by commas.
    if (pos >= svg_text.size() || (svg_text[pos] != '"' && svg_text[pos] != '\'')) return std::nullopt;
    const char quote = svg_text[pos];
    const auto start = pos + 1;
    // Only the same kind of quote that opened the value ends it.
    const auto end = svg_text.find(quote, start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::u32string value = mesk::text::to_utf32(mesk::text::trim(svg_text.substr(start, end - start)));
    std::vector<float> nums;
    std::u32string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        if (auto v = parse_f32(mesk::text::from_utf32(piece))) nums.push_back(*v);
        piece.clear();
    };
    for (char32_t c : value) {
        if (is_white_space(c) || c == U',') flush();
        else piece.push_back(c);
    }
    // The last number has no separator after it, so it is still waiting in piece.
    flush();
    if (nums.size() != 4) return std::nullopt;
    return std::array<float, 4>{nums[0], nums[1], nums[2], nums[3]};
}

ViewBox read_view_box(std::string_view svg_text) {
    const auto n = view_box_numbers(svg_text);
    if (!n) return {};
    // fmax keeps the sizes positive for Mapper's division, and also replaces a NaN size by 0.001.
    return {(*n)[0], (*n)[1], std::fmax((*n)[2], 0.001f), std::fmax((*n)[3], 0.001f)};
}

// Composes the inverse of the root's transform with the path's, leaving view box coordinates. If
// the root scales by 2 and shifts by 10, det is 4, inv.sx is 0.5 and inv.tx is -5, so 30 goes back
// to 10.
svg::Transform view_box_space(const svg::Document& doc, const svg::Transform& path_transform) {
    const svg::Transform& r = doc.root.abs_transform;
    const float det = r.sx * r.sy - r.kx * r.ky;
    // A root that cannot be inverted would give infinite or NaN coefficients, so the path's
    // transform is used as it is.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return path_transform;
    svg::Transform inv;
    inv.sx = r.sy / det;
    inv.kx = -r.kx / det;
    inv.ky = -r.ky / det;
    inv.sy = r.sx / det;
    inv.tx = -(inv.sx * r.tx + inv.kx * r.ty);
    inv.ty = -(inv.ky * r.tx + inv.sy * r.ty);
    return inv.then_inner(path_transform);
}

void collect_svg_polygons(const svg::Document& doc, const svg::Group& group, const TargetRect& target,
                          const ViewBox& view_box, Polygons& out) {
    walk(doc, group, Mapper{target, view_box}, out);
}

std::expected<Polygons, std::string> render_svg(std::string_view svg_text, float x1, float y1, float x2, float y2) {
    auto doc = svg::parse(svg_text);
    if (!doc) return std::unexpected(doc.error());
    // Without a view box the drawing's coordinates are document pixels.
    const ViewBox vb = view_box_numbers(svg_text) ? read_view_box(svg_text)
                                                  : ViewBox{0.0f, 0.0f, std::fmax(doc->width, 0.001f),
                                                            std::fmax(doc->height, 0.001f)};
    // The corners may come in either order. A side shorter than 1 is widened to 1, so a flat box
    // still gets an area.
    const TargetRect target{std::fmin(x1, x2), std::fmin(y1, y2), std::fmax(std::fabs(x2 - x1), 1.0f),
                            std::fmax(std::fabs(y2 - y1), 1.0f)};
    Polygons out;
    collect_svg_polygons(*doc, doc->root, target, vb, out);
    return out;
}

}  // namespace mesk::vector
