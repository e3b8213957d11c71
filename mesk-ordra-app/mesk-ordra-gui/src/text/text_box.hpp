#pragma once
// The frame of a text layer on the canvas: a rectangle around the text with
// eight square handles and a pivot (the rotate knob), all turned by the
// text's angle about the pivot. Rebuilt from the layer's text data whenever
// it is needed; nothing about it is cached.

#include "messages/types.hpp"
#include "transform/box_handle.hpp"

#include <mesk/protocol/transform_handle.hpp>

#include <cstdint>
#include <optional>
#include <utility>

namespace mesk::protocol::layer_data {
struct Text;
}

namespace mesk::ordra_gui {

struct TextBox {
    std::uint64_t layer_id = 0;
    float x = 0;  // top-left corner of the unrotated rectangle, canvas pixels
    float y = 0;
    float width = 1;  // each at least 1
    float height = 1;
    float pivot_x = 0;  // the point the rectangle turns about, where the rotate knob sits
    float pivot_y = 0;
    float angle = 0;  // radians (the text layer stores degrees)
    TextOrigin origin = TextOrigin::TopLeft;

    // The handle's canvas position: a point of the rectangle turned about the
    // pivot (None and Move give the centre, Rotate the pivot itself).
    std::pair<float, float> handle_position(BoxHandle handle) const;
    // The handle under a canvas point: the pivot (Rotate), then the handle
    // squares (8 screen pixels wide, axis-aligned on the canvas) except the
    // one the pivot covers, then the frame grown by half a handle (Move).
    BoxHandle hit_test(float x, float y, float zoom) const;
};

// A drag on a handle of a text layer's frame, as taken at the press.
struct TextBoxDrag {
    TextBox box;                  // the frame when the drag began
    std::uint64_t layer_id = 0;
    float handle_offset_x = 0;    // the grabbed handle's position minus the box pivot
    float handle_offset_y = 0;
    float press_x = 0;
    float press_y = 0;
    float text_size = 0;          // the layer's text data at the press
    float text_x = 0;
    float text_y = 0;
    float text_angle = 0;         // degrees
    float zoom = 1;
    BoxHandle handle = BoxHandle::None;
    // The Rotate handle turns the text only once the pointer left the pivot:
    // then `rotating` is set and the pointer's angle there (radians) is kept.
    bool rotating = false;
    float start_pointer_angle = 0;
};

// The text box handles travel in messages in the shape tools' numbering.
protocol::TransformHandle to_transform_handle(BoxHandle handle);
BoxHandle to_box_handle(protocol::TransformHandle handle);

namespace canvas {

// The frame of a text layer from its text data and the pivot choice. Without
// a usable rendered size (either side below 1) the frame is sized from the
// font size (at least 16): twice as wide as high.
TextBox text_box_bounds(std::uint64_t layer_id, protocol::layer_data::Text text, TextOrigin origin);

// The font size after dragging a handle: the size scaled by how far the
// handle moved along its direction from the pivot, clamped to 4..200. A
// handle within one screen pixel of the pivot does not scale. Absent for
// non-finite input or results.
std::optional<float> scaled_text_size(float size, float handle_dx, float handle_dy, float drag_dx, float drag_dy,
                                      float zoom);

}  // namespace canvas

}  // namespace mesk::ordra_gui
