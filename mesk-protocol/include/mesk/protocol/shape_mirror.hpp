#pragma once
// A vector shape mirrored as it is drawn.

#include "mesk/protocol/vector_shape.hpp"

namespace mesk::protocol {

// Mirrors the shape across the vertical line x = axis (`horizontal`) or the
// horizontal line y = axis: its points or corners are mirrored and its
// rotation set so that it draws the mirror image of what it drew.
void mirror_shape(VectorShape& shape, bool horizontal, float axis);

}  // namespace mesk::protocol
