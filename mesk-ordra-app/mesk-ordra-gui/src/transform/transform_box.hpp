#pragma once
// Floating pixels lifted from the document or pasted, with their placement:
// the user moves, scales and rotates the box by its handles, and the box is
// drawn back into a canvas-sized buffer for the preview and the apply.

#include "transform/box_handle.hpp"

#include <mesk/ordra_canvas_core/shared_composite.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mesk::ordra_gui {

using ordra_canvas_core::DirtyRect;

struct TransformBox {
    std::vector<std::uint8_t> pixels;  // RGBA8, straight alpha, source_width x source_height x 4
    float x = 0;                       // top-left corner of the unrotated box, canvas pixels
    float y = 0;
    float width = 0;                   // the pixels are stretched to this size
    float height = 0;
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    float angle = 0;                   // radians, about the box centre

    // A picture at its own size, centred on the canvas (the position may be
    // negative or end in .5). None unless both sides are non-zero and the
    // buffer holds exactly width x height x 4 bytes.
    static std::optional<TransformBox> centered(std::vector<std::uint8_t> pixels, std::uint32_t width,
                                                std::uint32_t height, std::uint32_t canvas_width,
                                                std::uint32_t canvas_height);

    // The handle under the canvas point: the rotate knob 20 screen pixels
    // above the top edge, then the eight handle squares (8 screen pixels
    // wide, around the rotated handle points), then the inside (Move).
    BoxHandle hit_test_handle(float px, float py, float zoom) const;
    // Moves the edges of `handle` by the canvas-space delta (dx, dy) in the
    // box's own frame; the edges not dragged keep their place on the canvas.
    // Returns the handle.
    BoxHandle resize_from_handle(BoxHandle handle, float dx, float dy);
    // Makes the placement usable: a finite position, a positive size of at
    // least 1, and with keep_aspect the source's aspect ratio (the smaller
    // side grows).
    void normalize(bool keep_aspect);
    // The canvas pixels the rotated box covers, end-exclusive and clipped to
    // the canvas; none when nothing is covered.
    std::optional<DirtyRect> canvas_bounds(std::uint32_t canvas_width, std::uint32_t canvas_height) const;

    // Draws the box over a canvas buffer (bilinear samples at each pixel
    // centre, straight-alpha source-over; a box at its own size and upright
    // lands on whole pixels) and returns the covered rectangle; nothing is
    // drawn when nothing is covered or the buffer is too short.
    static std::optional<DirtyRect> render_into(std::span<std::uint8_t> canvas, std::uint32_t canvas_width,
                                                std::uint32_t canvas_height, const TransformBox& box);
};

}  // namespace mesk::ordra_gui
