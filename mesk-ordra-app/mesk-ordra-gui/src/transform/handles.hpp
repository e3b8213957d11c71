#pragma once
// The box of a vector shape on the canvas: which handle lies under the
// pointer, and how dragging one of the eight resize handles changes the box.
// Canvas pixels, y downward; a positive angle (radians) turns clockwise on
// screen about the box centre.

#include <mesk/protocol/transform_handle.hpp>

namespace mesk::ordra_gui::transform {

using protocol::TransformHandle;

// (left, top, right, bottom).
struct BoxRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    friend bool operator==(const BoxRect&, const BoxRect&) = default;
};

// The edges a handle moves; Inside, Rotate and None move none.
struct HandleEdges {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    bool horizontal() const { return left || right; }
    bool vertical() const { return top || bottom; }
};
HandleEdges edges_of(TransformHandle handle);

// The angle in [-pi, pi); a non-finite angle gives 0.
float wrap_angle(float radians);

// The handle under (x, y): the rotate knob 24 screen pixels above the top
// edge, the eight handle squares (7 screen pixels around each point), then
// the inside. A box thinner than 1 px on an axis (a horizontal or vertical
// line) is grown to the handle radius on that axis, so it can still be
// grabbed. Non-finite input gives None.
TransformHandle hit_test_handle(BoxRect box, float angle, float x, float y, float zoom);

// The box after dragging `handle` by (dx, dy), given in the box's own
// unrotated frame. from_centre moves the opposite edge the other way;
// keep_aspect keeps the ratio of the box before the drag. A box never flips:
// a dragged edge stops 1 px before the opposite one. The size test applies to
// the axes the handle moves, so a line's box may stay 0 px on the other.
// Anything non-finite gives the box unchanged.
BoxRect resize_rect_from_handle(BoxRect box, TransformHandle handle, float dx, float dy, bool keep_aspect,
                                bool from_centre);

}  // namespace mesk::ordra_gui::transform
