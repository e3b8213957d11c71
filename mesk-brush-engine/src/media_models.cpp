/*
 * Keeps one shared table that pairs each media slot with its default rendering function. It is
 * built on first use and handed out by mutable reference, so a slot replaced by one caller stays
 * replaced for later callers.
 */
#include "mesk/brush_engine/media_models.hpp"

#include "mesk/brush_engine/nature_dabs.hpp"
#include "mesk/brush_engine/procedural_dabs.hpp"
#include "mesk/brush_engine/spray.hpp"
#include "mesk/brush_engine/wet_paint.hpp"

namespace mesk::brush_engine {

namespace {

MediaModels built_in_models() {
    MediaModels m;
    m.grain = stamp_grain_dab;
    m.airbrush = render_airbrush_dab;
    m.glow = render_glow_dab;
    m.clouds = render_clouds_dab;
    m.wood = render_wood_dab;
    m.hatch = render_hatch_dab;
    m.crayon = render_crayon_dab;
    m.charcoal = render_charcoal_dab;
    m.sketch = render_sketch_dab;
    m.star = render_star_dab;
    m.leaf = render_leaf_dab;
    m.meadow = render_meadow_dab;
    m.dirt = render_dirt_dab;
    m.rock = render_rock_dab;
    m.tree = render_tree_dab;
    m.watercolor = render_watercolor_dab;
    m.spray = stamp_spray;
    m.wet_start = new_wet_brush_state;
    m.wet_paint = render_wet_paint;
    return m;
}

}  // namespace

MediaModels& media_models() {
    // The language makes this first construction thread-safe; callers that change slots afterwards
    // must do their own synchronising.
    static MediaModels models = built_in_models();
    return models;
}

}  // namespace mesk::brush_engine
