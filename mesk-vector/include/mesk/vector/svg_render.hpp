#pragma once
// The SVG text of an SVG shape as outline polygons fitted to the shape's box.
// Only geometry is read; the shape's own colours and stroke apply.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/protocol/vector_shape.hpp"
#include "mesk/svg/tree.hpp"

namespace mesk::vector {

using Polygons = std::vector<std::vector<protocol::PointF>>;

struct ViewBox {
    float x = 0.0f, y = 0.0f, w = 1.0f, h = 1.0f;
};

// The four numbers of the first view box attribute in the text, found without
// regard to case, in double or single quotes, separated by white space or
// commas; nothing unless exactly four pieces read as numbers.
std::optional<std::array<float, 4>> view_box_numbers(std::string_view svg_text);

// The view box of view_box_numbers with its width and height at least 0.001;
// the unit square when there is none.
ViewBox read_view_box(std::string_view svg_text);

// Takes a path's own coordinates into the user space of the root element (the
// space of its view box): the path's transforms apply, the viewport mapping the
// parser adds to every node is undone.
svg::Transform view_box_space(const svg::Document& doc, const svg::Transform& path_transform);

// Polygons of every path in document order, its transforms applied, mapped
// from the view box (without one, from the document's size) onto the box
// (x1, y1)-(x2, y2); or the parser's error text.
std::expected<Polygons, std::string> render_svg(std::string_view svg_text, float x1, float y1, float x2, float y2);

struct TargetRect {
    float x = 0.0f, y = 0.0f, w = 1.0f, h = 1.0f;
};

// The tree walk behind render_svg: appends the polygons of `group` to `out`,
// each path taken into view box space by view_box_space of `doc`.
void collect_svg_polygons(const svg::Document& doc, const svg::Group& group, const TargetRect& target,
                          const ViewBox& view_box, Polygons& out);

}  // namespace mesk::vector
