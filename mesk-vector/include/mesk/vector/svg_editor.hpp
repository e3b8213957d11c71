#pragma once
// The SVG node editor's document: straight-line paths as chains of nodes in
// SVG user units, read from and written back to SVG text.

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/svg/tree.hpp"

namespace mesk::vector {

struct SvgNode {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const SvgNode&) const = default;
};

struct SvgEditorDocument {
    std::vector<std::vector<SvgNode>> paths;  // each closed: the last node joins the first
    std::array<float, 4> view_box{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height

    // Inserts the midpoint of the edge from node `node` to the next one (the
    // first after the last) after that node; nothing for indices out of range.
    void insert_midpoint(std::size_t path, std::size_t node);
    bool operator==(const SvgEditorDocument&) const = default;
};

namespace svg_editor {

// The document of straight-line SVG text; the parser's error text, or "SVG
// contains curves. Only straight-line paths are editable." for curves.
std::expected<SvgEditorDocument, std::string> parse_svg(std::string_view text);

// Appends the node chains of every path of the tree; the curve error text on
// the first curve met.
std::expected<void, std::string> collect_paths(const svg::Group& group, std::vector<std::vector<SvgNode>>& paths);

// One line of SVG text with one path element per path of two or more nodes.
std::string to_svg(const SvgEditorDocument& doc);

}  // namespace svg_editor
}  // namespace mesk::vector
