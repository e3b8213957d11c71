#pragma once
// The canvas shader: a screen-space checkerboard, the composite over it and
// the selection overlay (tint inside, marching ants on the border). The GLSL
// text runs on the GPU; shade_fragment is the same arithmetic for the
// software path, so both paths draw the same picture.

#include <mesk/ordra_canvas_core/canvas_transform.hpp>

#include <array>
#include <cstdint>
#include <string_view>

namespace mesk::ordra_canvas_core::canvas_shader {

// Dashes of 8 canvas pixels, gaps of 4. The ants travel 12 canvas pixels per
// second: the outline phase wraps every 2 s (anim_time runs 0..2), and 24 px
// is two whole dash cycles, so the wrap lands on the same pattern and the
// outline never jumps.
inline constexpr float kDashLength = 8.0f;
inline constexpr float kDashCycle = 12.0f;
inline constexpr float kAntSpeed = 12.0f;
inline constexpr float kAnimPeriod = 2.0f;
// Selection overlay values above this (of 1) are the outline, whose ants
// move; the rest of the overlay stands still.
inline constexpr float kOutlineLevel = 0.75f;

// Below 100 % one screen pixel covers several canvas pixels. It shows their
// average (weighted by alpha), each canvas pixel weighted by how much of the
// screen pixel's footprint it covers, so that lines thinner than a screen
// pixel stay visible and every line keeps the same strength wherever it
// falls. Footprints wider than kMaxAreaFootprint canvas pixels take n x n
// samples spread over them instead. At 100 % and above a pixel shows the
// one canvas pixel under it: a footprint within kFootprintSlack of one
// pixel counts as one, so the rounding of the GPU's derivatives never blurs
// a picture shown at 100 %.
inline constexpr int kMaxFootprintSamples = 8;
inline constexpr float kMaxAreaFootprint = 8.0f;
inline constexpr float kFootprintSlack = 1e-3f;
// The samples per side for a footprint of `canvas_pixels` canvas pixels per
// screen pixel: 1 up to one pixel, at most kMaxFootprintSamples.
int footprint_samples(float canvas_pixels);

extern const std::string_view kVertexShader;
extern const std::string_view kFragmentShader;

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba checker_color(float screen_x, float screen_y, float checker_size);

// The area average of the canvas pixels under a footprint `footprint`
// canvas pixels wide centred on (x, y), for footprints up to
// kMaxAreaFootprint: straight alpha in 0..1. `rgba` holds w x h straight
// RGBA8 pixels; the part of the footprint outside the canvas is left out.
Rgba area_average(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h, float x, float y, float footprint);

// One fragment: `composite` is the straight-alpha sample in 0..1, `mask` the
// selection sample in 0..1 (ignored without a selection), canvas_x/y the
// continuous canvas position.
Rgba shade_fragment(const Uniforms& u, float screen_x, float screen_y, float canvas_x, float canvas_y, Rgba composite,
                    float mask);

}  // namespace mesk::ordra_canvas_core::canvas_shader
