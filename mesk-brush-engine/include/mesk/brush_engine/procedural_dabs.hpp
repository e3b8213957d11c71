#pragma once
// Dab models that imitate a medium by composing small marks: paper grain,
// airbrush, glow, clouds, wood, hatching, crayon, charcoal and sketch.

#include <cstdint>

#include "mesk/brush_engine/canvas.hpp"
#include "mesk/brush_engine/dab.hpp"

namespace mesk::brush_engine {

// The grain seed of a dab position: the same (x, y) always gives the same grain.
std::uint32_t position_hash(float x, float y);

// One round dab with paper grain; `textured` chooses woven over speckled grain.
void stamp_grain_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase, float grain_scale, bool textured);

void render_airbrush_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                         float opacity, float hardness, bool erase);
void render_glow_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase);
void render_clouds_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                       float opacity, float hardness, bool erase);
void render_wood_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase);
void render_hatch_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                      float opacity, float hardness, bool erase);
void render_crayon_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                       float opacity, float hardness, bool erase);
void render_charcoal_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                         float opacity, float hardness, bool erase);
// Keeps the stroke's two most recent points in `context` and joins them.
void render_sketch_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                       float opacity, float hardness, bool erase, SketchContext& context);

}  // namespace mesk::brush_engine
