/*
 * Turns SVG text into the polygons that the node editor works on, and keeps the editor's text
 * fields in line with the selected node. open_svg tries the editor's own parser first and falls
 * back to the full SVG parser, whose tree is walked group by group while curves are cut into
 * straight pieces. The view box is then read from the text or taken from the document's size. The
 * remaining functions work on an opened document: selecting a node, formatting its coordinates and
 * snapping values to the grid.
 */
#include "dialogs/svg_editor/model.hpp"

#include "dialogs/svg_editor/state.hpp"

#include <mesk/svg/parse.hpp>
#include <mesk/vector/svg_render.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ranges>
#include <fmt/format.h>

namespace mesk::ordra_gui::panels::svg_editor {

namespace {

using mesk::vector::SvgNode;

// A grid step at or below this counts as no grid in snap(), which divides by the step.
constexpr float kEpsilon = 1.1920929e-7f;

// Appends one polygon for each subpath with at least three points; shorter ones are dropped.
// Points are gathered in the path's own coordinates and transformed at the end, which gives the
// same result as transforming the control points first, because SVG transforms are affine.
void flatten_one(const svg::Path& path, std::vector<std::vector<SvgNode>>& out, const svg::Document* doc) {
    const svg::Transform t = doc ? vector::view_box_space(*doc, path.abs_transform) : svg::Transform{};
    // out may already hold polygons of earlier paths; only those from this index on get this
    // path's transform.
    const std::size_t first = out.size();
    std::vector<SvgNode> cur;
    svg::Point last{0.0f, 0.0f};
    // Copies cur without emptying it, so MoveTo and Close reset it themselves after the call.
    auto flush = [&] {
        if (cur.size() >= 3) out.push_back(cur);
    };
    for (const svg::Segment& seg : path.segments) {
        switch (seg.kind) {
            case svg::SegmentKind::MoveTo:
                flush();
                cur.assign(1, SvgNode{seg.p[0].x, seg.p[0].y});
                last = seg.p[0];
                break;
            case svg::SegmentKind::LineTo:
                cur.push_back({seg.p[0].x, seg.p[0].y});
                last = seg.p[0];
                break;
            case svg::SegmentKind::QuadTo: {
                const svg::Point q = last, c = seg.p[0], p = seg.p[1];
                // Starts at 1 because the curve's start point is already in cur. From (0, 0)
                // through control (6, 12) to (12, 0), i = 6 gives t = 0.5 and the point (6, 6).
                for (int i = 1; i <= 12; ++i) {
                    const float t = static_cast<float>(i) / 12.0f;
                    const float u = 1.0f - t;
                    cur.push_back({u * u * q.x + 2.0f * u * t * c.x + t * t * p.x,
                                   u * u * q.y + 2.0f * u * t * c.y + t * t * p.y});
                }
                last = p;
                break;
            }
            case svg::SegmentKind::CubicTo: {
                const svg::Point q = last, c1 = seg.p[0], c2 = seg.p[1], p = seg.p[2];
                // Sixteen steps of 1/16, which a float holds exactly, so the last one has u = 0
                // and ends on p itself.
                for (int i = 1; i <= 16; ++i) {
                    const float t = static_cast<float>(i) * 0.0625f;
                    const float u = 1.0f - t;
                    const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
                    cur.push_back({a * q.x + b * c1.x + c * c2.x + d * p.x, a * q.y + b * c1.y + c * c2.y + d * p.y});
                }
                last = p;
                break;
            }
            case svg::SegmentKind::Close:
                flush();
                cur.clear();
                break;
        }
    }
    flush();
    for (auto& polygon : out | std::views::drop(first))
        for (SvgNode& n : polygon) {
            const svg::Point q = t.apply({n.x, n.y});
            n = {q.x, q.y};
        }
}

bool is_separator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// With the tree's document, each path's transforms apply as the shape draws them.
void flatten(const svg::Group& group, std::vector<std::vector<SvgNode>>& out, const svg::Document* doc) {
    // Walks depth first, so polygons come out in document order; children other than groups and
    // paths are skipped.
    for (const svg::Node& child : group.children) {
        if (const auto* g = std::get_if<svg::Group>(&child)) flatten(*g, out, doc);
        else if (const auto* p = std::get_if<svg::Path>(&child)) flatten_one(*p, out, doc);
    }
}

}  // namespace

void flatten_path(const svg::Group& group, std::vector<std::vector<SvgNode>>& out) { flatten(group, out, nullptr); }

// The whole text has to be one number: "12px", " 5", "+5" and the empty string all give nullopt,
// as does a value out of float range.
std::optional<float> parse_number(std::string_view text) {
    float v = 0.0f;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    // "inf" and "nan" read as numbers too, but no node or grid can stand there.
    if (r.ec != std::errc() || r.ptr != end || text.empty() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::array<float, 4> read_view_box(std::string_view text) {
    constexpr std::array<float, 4> kDefault{0.0f, 0.0f, 1.0f, 1.0f};
    std::string lower(text);
    // Lowers ASCII letters one for one, so a position found in the copy also fits the original
    // text.
    std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    const auto at = lower.find("viewbox");
    if (at == std::string::npos) return kDefault;
    auto pos = text.find('=', at + 7);
    if (pos == std::string_view::npos) return kDefault;
    ++pos;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r' ||
                                 text[pos] == '\f'))
        ++pos;
    if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\'')) return kDefault;
    const char quote = text[pos];
    const auto close = text.find(quote, pos + 1);
    if (close == std::string_view::npos) return kDefault;
    const std::string_view value = text.substr(pos + 1, close - pos - 1);
    std::vector<float> numbers;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && is_separator(value[i])) ++i;
        std::size_t j = i;
        while (j < value.size() && !is_separator(value[j])) ++j;
        // A token that isn't a number adds nothing: "0 0 24 24" gives four numbers, while "0 0
        // 24px 24" gives three and so the default.
        if (j > i)
            if (const auto v = parse_number(value.substr(i, j - i))) numbers.push_back(*v);
        i = j;
    }
    if (numbers.size() != 4) return kDefault;
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::expected<mesk::vector::SvgEditorDocument, std::string> open_svg(std::string_view text) {
    // An empty result counts as a failure here, so the full parser gets its turn on files the
    // first one finds no paths in.
    if (auto doc = mesk::vector::svg_editor::parse_svg(text); doc && !doc->paths.empty()) return std::move(*doc);
    auto tree = svg::parse(text);
    if (!tree) return std::unexpected(tree.error());
    mesk::vector::SvgEditorDocument doc;
    flatten(tree->root, doc.paths, &*tree);
    // Also reached when paths exist but none has three points, since flatten_one drops those.
    if (doc.paths.empty()) return std::unexpected(std::string("SVG does not contain an editable path"));
    // Without a view box the coordinates are document pixels, as the shape draws them.
    doc.view_box = vector::view_box_numbers(text) ? read_view_box(text)
                                                  : std::array<float, 4>{0.0f, 0.0f, tree->width, tree->height};
    return doc;
}

// Gives at most four decimals without trailing zeros: 1.5 goes from "1.5000" to "1.5", and 100
// from "100.0000" over "100." to "100". Removing the dot in a separate loop keeps the zeros before
// it.
std::string format_coordinate(float v) {
    std::string s = fmt::format("{:.4f}", v);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        while (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

void SvgEditorState::select_node(std::size_t path, std::size_t node) {
    // An index out of range leaves the selection and both fields as they were.
    if (path >= document.paths.size() || node >= document.paths[path].size()) return;
    selected_path = path;
    selected_node = node;
    x_text = format_coordinate(document.paths[path][node].x);
    y_text = format_coordinate(document.paths[path][node].y);
}

void SvgEditorState::refresh_node_fields() {
    // The node may have gone since it was selected, so both indices are checked; the fields are
    // cleared if either no longer fits.
    if (selected_node && selected_path < document.paths.size() && *selected_node < document.paths[selected_path].size()) {
        const SvgNode& n = document.paths[selected_path][*selected_node];
        x_text = format_coordinate(n.x);
        y_text = format_coordinate(n.y);
    } else {
        x_text.clear();
        y_text.clear();
    }
}

float SvgEditorState::snap(float v) const {
    if (!snap_to_grid || !std::isfinite(grid_size) || grid_size <= kEpsilon) return v;
    const float snapped = std::round(v / grid_size) * grid_size;
    // A fine grid and a far coordinate round past the largest float.
    return std::isfinite(snapped) ? snapped : v;
}

}  // namespace mesk::ordra_gui::panels::svg_editor

namespace mesk::ordra_gui::panels::svg_editor {

std::optional<SvgEditorState> sample_editor() {
    auto doc = open_svg(kSampleSvg);
    if (!doc) return std::nullopt;
    SvgEditorState state;
    state.svg_at_open = std::string(kSampleSvg);
    state.document = std::move(*doc);
    // Node 3 exists only if the first path has more than three nodes; otherwise the editor opens
    // with nothing selected here.
    if (!state.document.paths.empty() && state.document.paths[0].size() > 3) state.select_node(0, 3);
    // The text field and the number hold the same step, so both have to change together.
    state.grid_text = "5";
    state.grid_size = 5.0f;
    state.snap_to_grid = true;
    return state;
}

}  // namespace mesk::ordra_gui::panels::svg_editor
