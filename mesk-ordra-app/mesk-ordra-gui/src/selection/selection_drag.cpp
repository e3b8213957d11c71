#include "selection/selection_drag.hpp"

#include <algorithm>
#include <cmath>

#include <mesk/support/numeric.hpp>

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

std::pair<std::uint32_t, std::uint32_t> selected_rect_size(std::pair<float, float> a, std::pair<float, float> b,
                                                           std::uint32_t canvas_width, std::uint32_t canvas_height) {
    // As the rectangle selection commits it: corners truncated to whole
    // pixels (a NaN corner takes the other one), then clipped.
    const std::uint32_t x0 = saturating_cast<std::uint32_t>(std::fmin(a.first, b.first));
    const std::uint32_t x1 = saturating_cast<std::uint32_t>(std::fmax(a.first, b.first));
    const std::uint32_t y0 = saturating_cast<std::uint32_t>(std::fmin(a.second, b.second));
    const std::uint32_t y1 = saturating_cast<std::uint32_t>(std::fmax(a.second, b.second));
    if (x1 <= x0 || y1 <= y0 || x0 >= canvas_width || y0 >= canvas_height) return {0, 0};
    return {std::min(x1, canvas_width - 1) - x0 + 1, std::min(y1, canvas_height - 1) - y0 + 1};
}

}  // namespace mesk::ordra_gui
