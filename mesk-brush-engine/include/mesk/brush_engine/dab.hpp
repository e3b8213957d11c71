#pragma once
// One dab of a stroke: the dispatch to the model of its style, the round and
// tip stamps, the stroke-level coverage compositing, and the canvas colour
// sample some models pick up.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "mesk/brush_engine/canvas.hpp"
#include "mesk/brush_engine/tip_mask.hpp"

namespace mesk::brush_engine {

// The Sketch model's recent points (at most two kept).
using SketchContext = std::vector<std::array<float, 2>>;

// The stroke's buffers that make it composite once over its starting pixels.
struct StrokeBuffers {
    Bytes* coverage = nullptr;             // one byte per pixel, 0 at stroke start
    const Bytes* before = nullptr;         // the layer's pixels at stroke start
};

struct Dab {
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;       // diameter before pressure
    float pressure = 1.0f;
    std::uint32_t color = 0;
    float opacity = 1.0f;
    std::uint32_t style = 0;  // BrushStyle index
    bool erase = false;
    SketchContext* sketch_context = nullptr;
    float spray_particle_size = 2.0f;
    std::uint32_t spray_density = 100;
    float hardness = 0.8f;
    float coverage_cap = 1.0f;
    bool color_variant = false;
    float variant_amount = 0.0f;
    float density = 1.0f;
    float angle = 0.0f;
    float roundness = 1.0f;
};

// Paints one dab of the styles Square and Star..Bristle.
void render_dab(const Canvas& canvas, const Dab& dab, StrokeBuffers stroke);

// How a round or pictured tip is turned and squashed: the dab's long axis
// lies at `angle` (radians), its short axis is `roundness` of it (0.01..1).
struct DabShape {
    float angle = 0.0f;
    float roundness = 1.0f;
    // The shape of a tip's controls: a roundness of 0 or below (never set),
    // or not a number, keeps the tip round; anything else is held to 0.01..1.
    static DabShape of(float angle, float roundness);
    bool is_round_upright() const { return angle == 0.0f && roundness == 1.0f; }
};

// A soft round dab, or the tip's image scaled to the dab. The caller
// guarantees a usable canvas and a non-zero size.
void stamp_round_dab(const Canvas& canvas, float x, float y, float size, float hardness, std::uint32_t color,
                     float opacity, bool erase, const TipMask* tip = nullptr, DabShape shape = {});
// As stamp_round_dab, but the stroke's coverage rises towards the cap and the
// colour is laid once over the stroke-start pixels. Falls back to
// stamp_round_dab when a stroke buffer is missing or short.
void stamp_tip_dab(const Canvas& canvas, float x, float y, float size, float hardness, std::uint32_t color,
                   float opacity, bool erase, StrokeBuffers stroke, float coverage_cap, const TipMask* tip = nullptr,
                   DabShape shape = {});
// The alpha-weighted mean colour (R | G << 8 | B << 16) of the 5 x 5 window
// around (x, y); nothing when the window is transparent.
std::optional<std::uint32_t> sample_canvas_color(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                 std::uint32_t height, float x, float y);

}  // namespace mesk::brush_engine
