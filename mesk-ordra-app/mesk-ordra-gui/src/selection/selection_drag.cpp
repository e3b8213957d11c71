#include "selection/selection_drag.hpp"

#include <cmath>

namespace mesk::ordra_gui {

namespace {

// NaN lands on the lower bound.
float clamp_to(float v, float hi) { return std::fmin(std::fmax(v, 0.0f), hi); }

}  // namespace

void SelectionDrag::begin(float x, float y, std::uint32_t canvas_width, std::uint32_t canvas_height) {
    const float px = clamp_to(x, float(canvas_width)), py = clamp_to(y, float(canvas_height));
    canvas = std::pair{canvas_width, canvas_height};
    dragging = true;
    visible = true;
    start = std::pair{px, py};
    rect = SelectionRect{px, py, 0.0f, 0.0f};
}

void SelectionDrag::update(float x, float y) {
    if (!start) return;
    if (canvas) {
        x = clamp_to(x, float(canvas->first));
        y = clamp_to(y, float(canvas->second));
    }
    const auto [sx, sy] = *start;
    // fmin takes the pointer's coordinate when the press point's is NaN.
    rect = SelectionRect{std::fmin(x, sx), std::fmin(y, sy), std::abs(x - sx), std::abs(y - sy)};
}

}  // namespace mesk::ordra_gui
