#pragma once
// The wet-paint model: a brush that carries a running-out load of paint,
// picks up the colours it drags through, smears wet paint forward and keeps
// the layer's wetness and height maps.

#include <cstdint>
#include <optional>

#include "mesk/brush_engine/brush_style.hpp"
#include "mesk/brush_engine/canvas.hpp"
#include "mesk/brush_engine/media_models.hpp"

namespace mesk::brush_engine {

// A fresh brush state for a stroke: `slot_count` pigment slots (1 to 8)
// spread a couple of levels around the brush colour.
WetBrushState new_wet_brush_state(std::uint32_t color, float deposit_rate, std::uint32_t slot_count);

// One step from (x0, y0) to (x1, y1). Creates the wetness map when the brush
// deposits wetness and the layer has none yet.
void render_wet_paint(const Canvas& canvas, std::optional<Bytes>& wetness, Bytes* height, const WetPaintStep& step,
                      WetBrushState& state);

// How strongly a brush moves the paint under it, from its smudge term and its
// pickup rate: each adds to what the other leaves, so neither stops counting
// once the other is set. A pickup rate that is not a number leaves the smudge
// term as it is.
float smear_strength(float smudge_term, float pickup_rate);

// The smear of a thick-paint tip stamped as dabs (Hairy to Flat Brush): the
// smear the wet model would give it, 0 for every other style and for a brush
// that neither smudges nor picks up.
float dab_smear(BrushStyle style, const BrushParams& brush);

// The colour a dab of a smearing brush lays at pressure `pressure`, with
// `under` the colour of the picture beneath it (none over transparent
// pixels): the dab takes on that colour by the smear, and the brush picks it
// up into the paint it carries (`brush_rgb`) by `pigment_mix` of the smear,
// as the wet model's pickup does, so the stroke drags it along.
// R | G << 8 | B << 16.
std::uint32_t smeared_dab_color(WetBrushState& state, std::optional<std::uint32_t> under, float smear,
                                float pigment_mix, float pressure);

}  // namespace mesk::brush_engine
