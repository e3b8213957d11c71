#pragma once
// Where the canvas is drawn in its widget, and the uniform block that tells
// the canvas shader the same thing.

#include <cstdint>

namespace mesk::ordra_canvas_core {

struct Vec2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// The shader's uniform block: sixteen f32, 64 bytes, in this order.
struct Uniforms {
    float scale_x = 1;
    float scale_y = 1;
    float translate_x = 0;
    float translate_y = 0;
    float canvas_w = 0;
    float canvas_h = 0;
    float viewport_w = 800;
    float viewport_h = 600;
    float checker_size = 20;
    float anim_time = 0;
    float has_selection = 0;
    float quick_mask = 0;
    // What shows through transparent pixels: the checkerboard, or at 0 and
    // above a solid grey of that level (0 black, 1 white).
    float backdrop = -1;
    float padding[3] = {0, 0, 0};
};
static_assert(sizeof(Uniforms) == 64);

inline constexpr float kCheckerSize = 20.0f;
inline constexpr float kCheckerBackdrop = -1.0f;

namespace shader_canvas {

// The drawn top-left corner of the canvas in widget pixels: the centred
// position (half the free space, down to a whole pixel)
// moved by the pan, clamped so that at least a quarter of the
// scaled canvas stays inside the widget on each axis.
Vec2 clamped_origin(float widget_w, float widget_h, std::uint32_t canvas_w, std::uint32_t canvas_h, float zoom,
                    Vec2 pan);
// The centred origin without pan, on whole pixels.
Vec2 centred_origin(float widget_w, float widget_h, std::uint32_t canvas_w, std::uint32_t canvas_h, float zoom);
// Widget point (relative to the widget) to fractional canvas pixels; the
// exact inverse of what is drawn.
Vec2 screen_to_canvas(Vec2 p, float widget_w, float widget_h, std::uint32_t canvas_w, std::uint32_t canvas_h,
                      float zoom, Vec2 pan);

// The uniforms of one frame. A widget without area (or with a size that is
// not finite) gets a zero transform rather than dividing by zero, so every
// value stays finite.
Uniforms compute_uniforms(std::uint32_t canvas_w, std::uint32_t canvas_h, float zoom, Vec2 pan, float bounds_w,
                          float bounds_h, float anim_time, bool has_selection, bool quick_mask,
                          float backdrop = kCheckerBackdrop);

}  // namespace shader_canvas
}  // namespace mesk::ordra_canvas_core
