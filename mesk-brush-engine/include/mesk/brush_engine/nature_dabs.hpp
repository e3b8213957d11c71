#pragma once
// Dab models that scatter small scenes around the dab: dirt streaks, leaves,
// grass blades, a tree, rocks and stars; and the watercolour wash.

#include <cstdint>

#include "mesk/brush_engine/canvas.hpp"

namespace mesk::brush_engine {

void render_dirt_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase, bool color_variant, float variant_amount,
                     float density);
void render_leaf_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase, bool color_variant, float variant_amount,
                     float density);
void render_meadow_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                       float opacity, float hardness, bool erase, bool color_variant, float variant_amount,
                       float density);
void render_tree_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase);
void render_rock_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase);
// Deterministic for a position: the same (x, y) always draws the same stars.
void render_star_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                     float opacity, float hardness, bool erase, float angle, float roundness, float density);

void render_watercolor_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                           float opacity, float hardness, bool erase, float density);

// Hue (degrees), saturation and lightness of an RGB colour, and back.
struct Hsl {
    float h = 0.0f, s = 0.0f, l = 0.0f;
};
Hsl rgb_to_hsl(std::uint8_t r, std::uint8_t g, std::uint8_t b);
std::uint32_t hsl_to_rgb(const Hsl& hsl, std::uint8_t alpha);

}  // namespace mesk::brush_engine
