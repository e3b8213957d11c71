#pragma once
// The media models the dab dispatcher and the stroke renderer hand their
// dabs to: procedural and grain marks, scattered nature scenes, watercolour,
// spray and the wet-paint model. They are built in their own sources and
// install themselves here; a style whose model is not installed paints
// nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "mesk/brush_engine/canvas.hpp"
#include "mesk/brush_engine/dab.hpp"

namespace mesk::brush_engine {

// The paint a wet brush carries along one stroke.
struct WetPigment {
    float weight = 1.0f;
    std::uint8_t r = 0, g = 0, b = 0;
};

struct WetBrushState {
    std::vector<WetPigment> pigments;  // 1 to 8 slots across the brush
    std::uint64_t seed = 0;
    float load = 1.0f;
    float deposit_rate = 0.0f;
    float distance = 0.0f;
    std::array<std::uint8_t, 3> brush_rgb{};
};

// One wet-paint step from the previous to the new point.
struct WetPaintStep {
    float x1 = 0.0f, y1 = 0.0f;  // new point
    float x0 = 0.0f, y0 = 0.0f;  // previous point
    float dab_size = 0.0f;
    float pressure = 1.0f;
    float hardness = 0.8f;
    // The share of its paint and smear the step lays: the brush's opacity.
    float opacity = 1.0f;
    float deposit = 1.0f;
    float smear = 0.0f;
    float pickup = 0.0f;
    float streak = 0.0f;
    float thickness = 0.0f;
    bool erase = false;
    // Moves the paint under it whether the wetness map holds it wet or not,
    // as a blender does on any picture.
    bool smears_dry = false;
};

struct MediaModels {
    // pixels, x, y, size, pressure, colour, opacity, hardness, erase
    using Standard = void (*)(const Canvas&, float, float, float, float, std::uint32_t, float, float, bool);
    // ... then grain scale and textured
    using Grain = void (*)(const Canvas&, float, float, float, float, std::uint32_t, float, float, bool, float, bool);
    // ... then angle, roundness, density
    using Star = void (*)(const Canvas&, float, float, float, float, std::uint32_t, float, float, bool, float, float,
                          float);
    // ... then colour variant, variant amount, density
    using Scatter = void (*)(const Canvas&, float, float, float, float, std::uint32_t, float, float, bool, bool,
                             float, float);
    // ... then density
    using Watercolor = void (*)(const Canvas&, float, float, float, float, std::uint32_t, float, float, bool, float);
    using Sketch = void (*)(const Canvas&, float, float, float, float, std::uint32_t, float, float, bool,
                            SketchContext&);
    // pixels, x, y, radius, particle size, particle count, pressure, colour, opacity, hardness, erase
    using Spray = void (*)(const Canvas&, float, float, float, float, std::uint32_t, float, std::uint32_t, float,
                           float, bool);
    // brush colour, deposit rate, slot count
    using WetStart = WetBrushState (*)(std::uint32_t, float, std::uint32_t);
    // pixels, wetness map, height map, step, state
    using WetPaint = void (*)(const Canvas&, std::optional<Bytes>&, Bytes*, const WetPaintStep&, WetBrushState&);

    Grain grain = nullptr;  // Noise, Texture, Pencil
    Standard charcoal = nullptr, rock = nullptr, wood = nullptr, hatch = nullptr, glow = nullptr,
             airbrush = nullptr, crayon = nullptr, clouds = nullptr, tree = nullptr;
    Star star = nullptr;
    Scatter leaf = nullptr, meadow = nullptr, dirt = nullptr;
    Watercolor watercolor = nullptr;
    Sketch sketch = nullptr;
    Spray spray = nullptr;
    WetStart wet_start = nullptr;
    WetPaint wet_paint = nullptr;
};

// The process-wide table; filled on the main thread before strokes run.
MediaModels& media_models();

}  // namespace mesk::brush_engine
