/*
 * Turns SVG markup into editable rings of straight-line nodes and back. parse_svg picks the view
 * box, then walks the group tree depth first and flattens it into one list of rings, with the
 * transforms already applied to the nodes. That is why to_svg can write plain paths without groups
 * or transforms. Only geometry makes the round trip: styling is not kept, and a single curve makes
 * the whole parse fail.
 */
#include "mesk/vector/svg_editor.hpp"

#include <charconv>

#include "mesk/svg/parse.hpp"
#include "mesk/vector/svg_render.hpp"

namespace mesk::vector {

// The ring counts as closed, so the last node pairs with node 0: in a ring of four, node 3 puts
// the new node at index 4, halfway back to the start. Indices out of range change nothing.
void SvgEditorDocument::insert_midpoint(std::size_t path, std::size_t node) {
    if (path >= paths.size()) return;
    auto& nodes = paths[path];
    if (node >= nodes.size()) return;
    const SvgNode a = nodes[node];
    const SvgNode b = nodes[node + 1 == nodes.size() ? 0 : node + 1];
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(node + 1),
                 SvgNode{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f});
}

namespace svg_editor {
namespace {

// Shortest text that reads back as the same f32, never in exponent form.
void append_number(std::string& out, float v) {
    // Fixed notation needs room: the largest float has 39 integer digits and the smallest about 45
    // decimals, so 64 bytes hold any finite value.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    out.append(buf, r.ptr);
}

}  // namespace

namespace {

// With the tree's document, each path's transforms apply, so the nodes lie
// where the shape draws them (in view box space).
std::expected<void, std::string> collect(const svg::Group& group, std::vector<std::vector<SvgNode>>& paths,
                                         const svg::Document* doc) {
    for (const auto& child : group.children) {
        if (const auto* g = std::get_if<svg::Group>(&child)) {
            if (auto r = collect(*g, paths, doc); !r) return r;
            continue;
        }
        const auto& path = std::get<svg::Path>(child);
        const svg::Transform t = doc ? vector::view_box_space(*doc, path.abs_transform) : svg::Transform{};
        const auto node = [&](svg::Point p) {
            const svg::Point q = t.apply(p);
            return SvgNode{q.x, q.y};
        };
        std::vector<SvgNode> cur;
        for (const auto& seg : path.segments) {
            switch (seg.kind) {
                case svg::SegmentKind::MoveTo:
                    // A new subpath ends the one before it even without a Close, and to_svg will
                    // write that one closed. Fewer than three nodes enclose no area and are
                    // dropped.
                    if (cur.size() >= 3) paths.push_back(cur);
                    cur.assign(1, node(seg.p[0]));
                    break;
                case svg::SegmentKind::LineTo: cur.push_back(node(seg.p[0])); break;
                case svg::SegmentKind::Close:
                    if (cur.size() >= 3) paths.push_back(cur);
                    // Emptied so that the next MoveTo or the check after the loop doesn't store
                    // the same ring twice.
                    cur.clear();
                    break;
                case svg::SegmentKind::QuadTo:
                case svg::SegmentKind::CubicTo:
                    // Rings gathered before the curve stay in paths; parse_svg discards them with
                    // its document.
                    return std::unexpected("SVG contains curves. Only straight-line paths are editable.");
            }
        }
        if (cur.size() >= 3) paths.push_back(std::move(cur));
    }
    return {};
}

}  // namespace

// Appends to paths without clearing it, and applies no path transforms.
std::expected<void, std::string> collect_paths(const svg::Group& group, std::vector<std::vector<SvgNode>>& paths) {
    return collect(group, paths, nullptr);
}

std::expected<SvgEditorDocument, std::string> parse_svg(std::string_view text) {
    auto tree = svg::parse(text);
    if (!tree) return std::unexpected(tree.error());
    SvgEditorDocument doc;
    // Without a view box the coordinates are document pixels, as the shape draws them.
    if (const auto vb = vector::view_box_numbers(text)) doc.view_box = *vb;
    else doc.view_box = {0.0f, 0.0f, tree->width, tree->height};
    if (auto r = collect(tree->root, doc.paths, &*tree); !r) return std::unexpected(r.error());
    return doc;
}

std::string to_svg(const SvgEditorDocument& doc) {
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
    for (std::size_t i = 0; i < 4; ++i) {
        if (i) out += ' ';
        append_number(out, doc.view_box[i]);
    }
    out += "\">";
    for (const auto& nodes : doc.paths) {
        if (nodes.size() < 2) continue;
        out += "<path d=\"";
        // Nodes (0,0), (10,0), (10,5) become "M 0,0 L 10,0 L 10,5 Z".
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            out += i == 0 ? "M " : " L ";
            append_number(out, nodes[i].x);
            out += ',';
            append_number(out, nodes[i].y);
        }
        out += " Z\"/>";
    }
    out += "</svg>";
    return out;
}

}  // namespace svg_editor
}  // namespace mesk::vector
