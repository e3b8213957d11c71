#pragma once
// The entry of the brush engine: paints one piece of a stroke, a polyline of
// points with pen pressure, into an RGBA8 buffer. Chooses the bristle fan,
// the wet-paint model or spaced dabs by style and wetness. Holds no state of
// its own: what lasts along a stroke lives in the caller's buffers.

#include <cstdint>
#include <optional>
#include <span>

#include "mesk/brush_engine/brush_params.hpp"
#include "mesk/brush_engine/canvas.hpp"
#include "mesk/brush_engine/dab.hpp"
#include "mesk/brush_engine/media_models.hpp"

namespace mesk::brush_engine {

struct PressurePoint {
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 1.0f;
};

// The brush (its opacity is also the stroke's coverage cap) and the stroke's
// own buffers for one render_stroke call.
struct StrokeRequest : BrushParams {
    std::uint32_t style = 0;  // BrushStyle index; callers pass 1 and 4..31
    std::uint32_t color = 0xFF000000u;
    bool erase = false;
    SketchContext* sketch_context = nullptr;
    StrokeBuffers stroke{};  // coverage and stroke-start pixels
    bool stroke_start = false;  // the first point is the stroke's first point
    Bytes* heightmap = nullptr;
    std::optional<Bytes>* wetness_map = nullptr;  // the wet model may create it
    std::optional<WetBrushState>* wet_state = nullptr;
};

void render_stroke(const Canvas& canvas, std::span<const PressurePoint> points, const StrokeRequest& request);

}  // namespace mesk::brush_engine
