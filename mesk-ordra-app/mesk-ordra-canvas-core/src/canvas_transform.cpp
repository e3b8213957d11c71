#include <mesk/ordra_canvas_core/canvas_transform.hpp>

#include <algorithm>
#include <cmath>

namespace mesk::ordra_canvas_core::shader_canvas {

namespace {

// Half the free space, down to a whole pixel: an odd free space would put the
// canvas half a pixel off the pixel grid, where every screen pixel samples
// exactly on a boundary between two canvas pixels and the GPU and software
// paths round it differently.
float centring(float free_space) { return std::floor(free_space * 0.5f); }

}  // namespace

Vec2 centred_origin(float bw, float bh, std::uint32_t w, std::uint32_t h, float zoom) {
    const float sw = zoom * static_cast<float>(w);
    const float sh = zoom * static_cast<float>(h);
    return {centring(bw - sw), centring(bh - sh)};
}

Vec2 clamped_origin(float bw, float bh, std::uint32_t w, std::uint32_t h, float zoom, Vec2 pan) {
    const float sw = zoom * static_cast<float>(w);
    const float sh = zoom * static_cast<float>(h);
    const float ox = centring(bw - sw) + pan.x;
    const float oy = centring(bh - sh) + pan.y;
    const float low_x = -std::max(0.75f * sw, 0.0f);
    const float high_x = std::max(bw - 0.25f * sw, 0.0f);
    const float low_y = -std::max(0.75f * sh, 0.0f);
    const float high_y = std::max(bh - 0.25f * sh, 0.0f);
    // max then min rather than std::clamp: the bounds never cross, but a NaN
    // pan must not trip clamp's precondition.
    return {std::min(std::max(ox, low_x), high_x), std::min(std::max(oy, low_y), high_y)};
}

Vec2 screen_to_canvas(Vec2 p, float bw, float bh, std::uint32_t w, std::uint32_t h, float zoom, Vec2 pan) {
    Vec2 o = clamped_origin(bw, bh, w, h, zoom, pan);
    return {(p.x - o.x) / zoom, (p.y - o.y) / zoom};
}

Uniforms compute_uniforms(std::uint32_t w, std::uint32_t h, float zoom, Vec2 pan, float bw, float bh, float anim_time,
                          bool has_selection, bool quick_mask, float backdrop) {
    Uniforms u;
    u.backdrop = backdrop >= 0 ? std::min(backdrop, 1.0f) : kCheckerBackdrop;
    u.canvas_w = static_cast<float>(w);
    u.canvas_h = static_cast<float>(h);
    u.viewport_w = bw;
    u.viewport_h = bh;
    u.checker_size = kCheckerSize;
    u.anim_time = anim_time;
    u.has_selection = has_selection ? 1.0f : 0.0f;
    u.quick_mask = quick_mask ? 1.0f : 0.0f;
    const bool has_area = std::isfinite(bw) && std::isfinite(bh) && bw > 0 && bh > 0;
    if (!has_area) {
        // Nothing can be drawn; keep the block finite.
        u.viewport_w = std::isfinite(bw) ? std::max(bw, 0.0f) : 0.0f;
        u.viewport_h = std::isfinite(bh) ? std::max(bh, 0.0f) : 0.0f;
        u.scale_x = u.scale_y = u.translate_x = u.translate_y = 0;
        return u;
    }
    Vec2 o = clamped_origin(bw, bh, w, h, zoom, pan);
    u.scale_x = 2.0f * zoom * static_cast<float>(w) / bw;
    u.scale_y = -2.0f * zoom * static_cast<float>(h) / bh;
    u.translate_x = 2.0f * o.x / bw - 1.0f;
    u.translate_y = 1.0f - 2.0f * o.y / bh;
    return u;
}

}  // namespace mesk::ordra_canvas_core::shader_canvas
