#pragma once
// The rectangle drag of the rectangle-selection and crop tools: begun at the
// press, updated on each move, its press point dropped at the release while
// the rectangle stays for the tool that uses it.

#include <cstdint>
#include <optional>
#include <utility>

namespace mesk::ordra_gui {

// (x, y, width, height) in canvas pixels.
struct SelectionRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const SelectionRect&, const SelectionRect&) = default;
};

struct SelectionDrag {
    std::optional<SelectionRect> rect;                                 // absent until a drag begins
    std::optional<std::pair<float, float>> start;                      // the clamped press point, while held
    std::optional<std::pair<std::uint32_t, std::uint32_t>> canvas;     // for clamping
    bool dragging = false;
    bool visible = false;

    // Starts at (x, y) clamped to the canvas, with an empty rectangle there.
    void begin(float x, float y, std::uint32_t canvas_width, std::uint32_t canvas_height);
    // The rectangle between the press point and (x, y), clamped to the
    // canvas; nothing without a press point.
    void update(float x, float y);
};

// The size in pixels of the selection a rectangle drag from `a` to `b` makes
// on a canvas of `canvas_width` × `canvas_height`: both corner pixels
// included, clipped to the canvas; 0 × 0 when it selects nothing (a click, a
// drag along one line, or one wholly off the canvas).
std::pair<std::uint32_t, std::uint32_t> selected_rect_size(std::pair<float, float> a, std::pair<float, float> b,
                                                           std::uint32_t canvas_width, std::uint32_t canvas_height);

}  // namespace mesk::ordra_gui
