#pragma once
// How SVG text becomes the node editor's document of closed straight-line
// paths, and how its coordinates are written in the fields.

#include <mesk/vector/svg_editor.hpp>
#include <mesk/svg/tree.hpp>

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui::panels::svg_editor {

// The straight-line reader first; for text it refuses (curves) or that gives
// no path, the SVG library's tree flattened into polygons with the view box
// read by `read_view_box`. Errors: the library's text, or "SVG does not
// contain an editable path".
std::expected<mesk::vector::SvgEditorDocument, std::string> open_svg(std::string_view text);

// Appends every polygon of three or more points found below `group`, in
// order: quadratic segments as 12 points, cubic ones as 16, no transform.
void flatten_path(const svg::Group& group, std::vector<std::vector<mesk::vector::SvgNode>>& out);

// The viewBox attribute in any letter case, quoted with ' or ", its numbers
// split at commas and white space; (0, 0, 1, 1) unless exactly four numbers.
std::array<float, 4> read_view_box(std::string_view text);

// Four decimals without trailing zeros or point: "94", "12.5", "0.3333", "-0".
std::string format_coordinate(float v);

// The whole text as a finite number in plain decimal syntax; nothing otherwise.
std::optional<float> parse_number(std::string_view text);

}  // namespace mesk::ordra_gui::panels::svg_editor

namespace mesk::ordra_gui::panels::svg_editor {

struct SvgEditorState;

// The arrow the start-up screenshot of the editor opens on.
inline constexpr std::string_view kSampleSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
    "<path d=\"M 8 50 L 58 50 L 58 22 L 94 50 L 58 78 L 58 62 L 8 62 Z\"/></svg>";

// The editor on the sample: its tip (node 3) selected, grid 5, snapping on.
std::optional<SvgEditorState> sample_editor();

}  // namespace mesk::ordra_gui::panels::svg_editor
