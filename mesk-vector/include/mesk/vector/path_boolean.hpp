#pragma once
// Union, intersection, difference and exclusive or of two polygons, giving one
// polygon (never holes or separate pieces). Convex pairs intersect by clipping;
// the other cases gather the kept vertices and the outline crossings and order
// them by angle around their mean point.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "mesk/protocol/vector_shape.hpp"

namespace mesk::vector {

enum class PathBooleanOp : std::uint8_t { Union = 0, Intersect = 1, Subtract = 2, Xor = 3 };

// "Union", "Intersect", "Subtract" or "Xor".
std::string_view path_boolean_name(PathBooleanOp op);

// The combined polygon: empty, or at least three points. Subtract is a minus b.
std::vector<protocol::PointF> path_boolean(PathBooleanOp op, std::span<const protocol::PointF> a,
                                           std::span<const protocol::PointF> b);

// The loops of a closed outline that joins several of them by cuts running
// there and back along one edge (as path_boolean gives a figure with holes or
// separate pieces), each on its own and without the cuts, so that they can be
// outlined one by one. An outline without such a cut is its only loop; loops
// of fewer than three points are left out.
std::vector<std::vector<protocol::PointF>> outline_loops(std::span<const protocol::PointF> outline);

// The loops joined into one outline as path_boolean joins them, each by a cut
// there and back to the nearest corner of those joined before it, largest
// first; what outline_loops takes apart again. Loops of fewer than three
// points or without area are left out; empty when none is left.
std::vector<protocol::PointF> joined_loops(std::span<const std::vector<protocol::PointF>> loops);

}  // namespace mesk::vector
