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
// regard to case and only in double quotes, separated by white space; nothing
// unless exactly four pieces read as numbers.
std::optional<std::array<float, 4>> view_box_numbers(std::string_view svg_text);

// The view box of view_box_numbers with its width and height at least 0.001;
// the unit square when there is none.
ViewBox read_view_box(std::string_view svg_text);

// Polygons of every path in document order, mapped from the view box onto the
// box (x1, y1)-(x2, y2); or the parser's error text.
std::expected<Polygons, std::string> render_svg(std::string_view svg_text, float x1, float y1, float x2, float y2);

struct TargetRect {
    float x = 0.0f, y = 0.0f, w = 1.0f, h = 1.0f;
};

// The tree walk behind render_svg: appends the polygons of `group` to `out`.
void collect_svg_polygons(const svg::Group& group, const TargetRect& target, const ViewBox& view_box,
                          Polygons& out);

}  // namespace mesk::vector
