#pragma once
// The generators that turn a few script numbers into paths, dots and bands.
// All of them are deterministic: offsets come from fixed hashes of the index.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "mesk/script/script_command.hpp"
#include "mesk/script/script_state.hpp"

namespace mesk::script::parser {

// One stroke for the whole path, or one per piece when the pressure ramps from
// its start value on the first piece to its end value on the last; a path of
// fewer than 16 segments is cut into at least 16 pieces.
std::vector<ScriptCommand> strokes_from_points(std::vector<Point> points, const ScriptState& state);

// Shifts each point by an index-derived offset of up to `amount` reference units.
void apply_wiggle(std::vector<Point>& points, float amount);

// steps + 1 points of the cubic curve p0 p1 p2 p3.
std::vector<Point> sample_bezier(Point p0, Point p1, Point p2, Point p3, std::uint64_t steps);

// `count` dots in the rectangle (x0, y0, w, h), in reference units.
std::vector<Point> scatter_points(std::uint64_t count, float x0, float y0, float w, float h);

struct Corners {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

// One FillRect per band between corners given in reference units; a colour
// stop that fails the colour check gives its bare message.
std::expected<std::vector<ScriptCommand>, std::string> gradient_bands(Corners corners,
                                                                       const std::vector<std::string>& stops,
                                                                       std::uint64_t bands,
                                                                       const ScriptState& state);

}  // namespace mesk::script::parser
