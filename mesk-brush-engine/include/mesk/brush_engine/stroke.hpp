#pragma once
// The entry of the brush engine: paints one piece of a stroke, a polyline of
// points with pen pressure, into an RGBA8 buffer. Chooses the bristle fan,
// the wet-paint model or spaced dabs by style and wetness. Holds no state of
// its own: what lasts along a stroke lives in the caller's buffers.

#include <cstdint>
#include <optional>
#include <span>

#include "mesk/brush_engine/canvas.hpp"
#include "mesk/brush_engine/dab.hpp"
#include "mesk/brush_engine/media_models.hpp"

namespace mesk::brush_engine {

struct PressurePoint {
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 1.0f;
};

// The brush and the stroke's own buffers for one render_stroke call.
struct StrokeRequest {
    std::uint32_t style = 0;  // BrushStyle index; callers pass 1 and 4..31
    float size = 10.0f;
    float hardness = 0.8f;
    std::uint32_t color = 0xFF000000u;
    float opacity = 1.0f;  // also the stroke's coverage cap
    float spacing = 0.25f;
    bool erase = false;
    SketchContext* sketch_context = nullptr;
    float spray_particle_size = 2.0f;
    std::uint32_t spray_density = 100;
    StrokeBuffers stroke{};  // coverage and stroke-start pixels
    bool color_variant = false;
    float variant_amount = 0.0f;
    float density = 1.0f;
    float jitter_amount = 0.0f;
    float scatter_amount = 0.0f;
    float angle = 0.0f;
    float roundness = 1.0f;
    float rotation_random = 0.0f;
    bool drawing_angle = false;
    bool stroke_start = false;  // the first point is the stroke's first point
    float smudge_rate = 0.0f;
    float color_rate = 1.0f;
    float paint_thickness = 0.0f;
    Bytes* heightmap = nullptr;
    float ink_depletion = 0.3f;
    std::optional<Bytes>* wetness_map = nullptr;  // the wet model may create it
    std::optional<WetBrushState>* wet_state = nullptr;
    float wetness_deposit = 0.0f;
    float pickup_rate = 0.0f;
    float pigment_mix = 0.0f;
    float streak_preservation = 0.0f;
};

void render_stroke(const Canvas& canvas, std::span<const PressurePoint> points, const StrokeRequest& request);

}  // namespace mesk::brush_engine
