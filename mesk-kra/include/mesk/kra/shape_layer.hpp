#pragma once
// Shape layers read from the SVG content a KRA archive keeps for them.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "mesk/support/pixel_bytes.hpp"

namespace mesk::kra::kra_import {

// The SVG drawn into a width x height straight RGBA buffer, its view box
// fitted to the canvas the same way shape coordinates are read.
std::expected<PixelBytes, std::string> rasterize_svg(std::span<const std::uint8_t> svg,
                                                                    std::uint32_t width, std::uint32_t height);
// What rasterize_svg's shapes would cost, weighed without drawing or
// allocating: the pixels they visit, and the bytes of the pages they may
// write in the layer (at most the whole layer). The same errors.
struct DrawCost {
    std::uint64_t visits = 0;
    std::uint64_t written_bytes = 0;
};
std::expected<DrawCost, std::string> svg_draw_cost(std::span<const std::uint8_t> svg, std::uint32_t width,
                                                   std::uint32_t height);

}  // namespace mesk::kra::kra_import

#include "mesk/protocol/layer_data.hpp"
#include "mesk/protocol/vector_shape.hpp"

#include <array>
#include <functional>
#include <optional>
#include <string_view>

namespace mesk::kra::kra_import {

// The SVG's size: the view box's width and height, else its width and height
// attributes; (0, 0) when neither gives a positive size.
std::pair<float, float> read_svg_size(std::span<const std::uint8_t> svg);
float parse_svg_length(std::string_view value);
std::array<std::uint8_t, 4> parse_svg_color(std::string_view value);
// Lines, rects, circles, ellipses, polygons, polylines and paths of straight
// loops as vector shapes, scaled from SVG units to canvas pixels. A line's
// marker ends are arrow ends; an outlined head on its end alone makes it the
// arrow kind.
std::vector<protocol::VectorShape> parse_shape_layer_svg(std::span<const std::uint8_t> svg, float scale_x,
                                                         float scale_y);
// True when every element of the SVG is one parse_shape_layer_svg reads (or a
// group or note around them) and no paint names a paint server: the shapes
// then draw all the file holds.
bool svg_holds_only_shapes(std::span<const std::uint8_t> svg);
// How far below a text's top its first baseline lies, for a font name and a
// size in pixels (text::text_ascent over the fonts the document draws with).
using TextAscent = std::function<float(std::string_view font, float size)>;
// The first text element as a text layer record, or nothing. SVG places text
// by its baseline: with `ascent` the record's y is the top the editor places
// it by, else the baseline as written.
std::optional<protocol::layer_data::Text> parse_text_elements(std::string_view svg, const TextAscent& ascent = {});

}  // namespace mesk::kra::kra_import
