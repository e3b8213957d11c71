#pragma once
// Drawing primitives shared by the dab models, and the models built on them
// alone: the square dab and the bristle fan.

#include <algorithm>
#include <cstdint>

#include "mesk/brush_engine/canvas.hpp"

namespace mesk::brush_engine {

// The hardness a brush starts with. A model whose marks have an edge of its
// own draws that edge as built at this hardness.
inline constexpr float kModelHardness = 0.8f;
// The edge of a model's mark, built as `base`, at the brush's hardness: base
// at kModelHardness, fully soft at 0 and fully hard at 1, linear between.
float edge_hardness(float base, float hardness);

// The opacity of a stamp of a model whose every dab lays a small share of
// the brush's opacity: at least one level of the 8-bit alpha with the
// colour's own alpha taken in too, so that a faint brush lays a faint coat
// that builds up where its dabs overlap instead of rounding to nothing at
// every dab, whether the faintness is the opacity's or the colour's. The
// stroke still holds the coat to the brush's opacity.
inline float at_least_one_level(float opacity, std::uint32_t color) {
    const float color_alpha = static_cast<float>(color >> 24) / 255.0f;
    if (!(opacity > 0.0f) || !(color_alpha > 0.0f)) return opacity;
    return std::max(opacity, 1.0f / 255.0f / color_alpha);
}

// Round stamps whose diameter runs linearly from w0 to w1 along the line.
void stamp_tapered_line(const Canvas& canvas, float x0, float y0, float x1, float y1, float w0, float w1,
                        std::uint32_t color, float opacity, bool erase, float hardness = 0.9f);
// One rotated elliptical soft dab; roundness is the minor/major axis ratio.
void stamp_ellipse_dab(const Canvas& canvas, float x, float y, float size, float hardness, float angle,
                       float roundness, std::uint32_t color, float opacity, bool erase);
// A square dab with a linear falloff of the Chebyshev distance.
void render_square_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                       float opacity, float hardness, bool erase);
// A fan of short tapered bristle lines across the angle.
void render_bristle_dab(const Canvas& canvas, float x, float y, float size, float pressure, std::uint32_t color,
                        float opacity, float angle, bool erase, float hardness = kModelHardness);

}  // namespace mesk::brush_engine
