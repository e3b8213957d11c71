#include "tools/brush_controls.hpp"

#include <fmt/format.h>
#include <mesk/brush_engine/wet_paint.hpp>

namespace mesk::ordra_gui {

namespace {

using brush_engine::BrushStyle;
using C = BrushControl;

std::string name_of(BrushStyle style) {
    return std::string(brush_engine::brush_type_name(brush_engine::brush_type_for_style(style)));
}

// The styles whose marks have a tip the angle turns and the roundness
// squashes (Bristle turns its fan but has no roundness).
bool has_tip_shape(BrushStyle s) {
    switch (s) {
        case BrushStyle::Star:
        case BrushStyle::Pen:
        case BrushStyle::Calligraphy:
        case BrushStyle::Marker:
        case BrushStyle::InkPen: return true;
        default: return brush_engine::stamps_tip_dabs(s);
    }
}

// The styles whose marks or grain the density sets.
bool has_density(BrushStyle s) {
    switch (s) {
        case BrushStyle::Star:
        case BrushStyle::Noise:
        case BrushStyle::Texture:
        case BrushStyle::Leaf:
        case BrushStyle::Meadow:
        case BrushStyle::Dirt:
        case BrushStyle::Watercolor: return true;
        default: return false;
    }
}

bool paints_wet(BrushStyle s, const brush_engine::BrushParams& b) {
    if (brush_engine::stamps_tip_dabs(s)) return false;
    return brush_engine::always_paints_wet(s) || (brush_engine::is_wet_brush(s) && b.wetness_deposit > 0.0f);
}

// The thick-paint tips stamped as dabs (Hairy to Flat Brush) smear the
// colour under them and pick it up, dry as their paint is.
bool smears_dabs(BrushStyle s) { return brush_engine::stamps_tip_dabs(s) && brush_engine::lays_thick_paint(s); }

// Why a wet-paint control means nothing to those tips: they smudge and pick
// up the picture as it is, carry one colour across the tip, and mix it by
// their smudge and pickup alone.
std::string smears_dry_only(BrushStyle s, BrushControl c) {
    const std::string name = name_of(s);
    if (c == BrushControl::StreakPreservation) return fmt::format("{} carries one colour across its tip", name);
    if (c == BrushControl::ColorMix) return fmt::format("{} mixes by its Smudge and Pickup Rate", name);
    return fmt::format("{} smudges dry: it leaves no wet paint", name);
}

// A watercolour that is not wet lays dabs in the colour under them mixed with
// the brush colour: Smudge takes more of the picture along, Color Mix lays
// more of the brush colour, and neither moves anything once the other has
// left no brush colour to mix.
bool dry_watercolor(BrushStyle s, const brush_engine::BrushParams& b) {
    return s == BrushStyle::Watercolor && !paints_wet(s, b);
}

// Bristle with neither a wet deposit nor a pickup draws its hairs as lines
// along the stroke, not as dabs.
bool draws_bristle_lines(BrushStyle s, const brush_engine::BrushParams& b) {
    return s == BrushStyle::Bristle && !(b.wetness_deposit > 0.0f) && !(b.pickup_rate > 0.0f);
}

// Why the controls that place, turn, shape or thin single marks change
// nothing: the stroke is laid as one continuous band, wet or of bristle lines.
std::optional<std::string> continuous_stroke(BrushStyle s, const brush_engine::BrushParams& b) {
    if (paints_wet(s, b)) return fmt::format("{} lays wet paint as one continuous stroke", name_of(s));
    if (draws_bristle_lines(s, b)) return std::string("Bristle draws its hairs along the stroke");
    return std::nullopt;
}

// A blender moves the paint under it and lays none of its own: the colour
// controls have nothing to colour.
std::string lays_no_paint(BrushStyle s) { return fmt::format("{} lays no paint of its own", name_of(s)); }

}  // namespace

std::optional<std::string> idle_brush_control(BrushStyle s, BrushControl c, const brush_engine::BrushParams& b) {
    const bool own_dabs = brush_engine::stamps_tip_dabs(s);
    const std::string name = name_of(s);
    switch (c) {
        case C::Flow:
            if (own_dabs) return std::nullopt;
            return continuous_stroke(s, b);
        case C::Smudge:
        case C::PickupRate:
            if (smears_dabs(s)) return std::nullopt;
            if (c == C::Smudge && dry_watercolor(s, b)) {
                if (!(b.color_rate > 0.0f)) return std::string("Raise Color Mix to mix in the brush colour");
                return std::nullopt;
            }
            if (paints_wet(s, b)) return std::nullopt;
            if (own_dabs || !brush_engine::is_wet_brush(s)) return fmt::format("{} lays dry paint only", name);
            return std::string("Raise Wetness Deposit to paint wet");
        case C::PigmentMix:
            if (smears_dabs(s)) {
                if (brush_engine::dab_smear(s, b) > 0.0f) return std::nullopt;
                return std::string("Raise Smudge or Pickup Rate to mix paint");
            }
            [[fallthrough]];
        case C::ColorMix:
        case C::StreakPreservation:
            if (s == BrushStyle::Blender) return lays_no_paint(s);
            if (c == C::ColorMix && dry_watercolor(s, b)) {
                if (!(b.smudge_rate < 1.0f)) return std::string("Lower Smudge to mix in the brush colour");
                return std::nullopt;
            }
            [[fallthrough]];
        case C::DryingTime:
        case C::DryLayer:
            if (paints_wet(s, b)) return std::nullopt;
            if (smears_dabs(s)) return smears_dry_only(s, c);
            if (own_dabs || !brush_engine::is_wet_brush(s)) return fmt::format("{} lays dry paint only", name);
            return std::string("Raise Wetness Deposit to paint wet");
        case C::WetnessDeposit:
            if (smears_dabs(s)) return smears_dry_only(s, c);
            if (own_dabs || !brush_engine::is_wet_brush(s)) return fmt::format("{} lays dry paint only", name);
            if (s == BrushStyle::Blender) return lays_no_paint(s);
            return std::nullopt;
        case C::PaintThickness:
        case C::ImpastoDepth:
        case C::ImpastoAngle:
        case C::ImpastoAltitude:
            if (own_dabs || !brush_engine::lays_thick_paint(s))
                return fmt::format("{} lays flat paint with no relief", name);
            if (!paints_wet(s, b)) return std::string("Raise Wetness Deposit to build up paint");
            if (c != C::PaintThickness && !(b.paint_thickness > 0.0f))
                return std::string("Raise Paint Thickness to build up relief");
            return std::nullopt;
        case C::Angle:
        case C::DrawingAngle:
        case C::RotationRandom:
            if (auto why = continuous_stroke(s, b)) return why;
            if (has_tip_shape(s) || s == BrushStyle::Bristle) return std::nullopt;
            return fmt::format("{} marks have no tip to turn", name);
        case C::Roundness:
            if (has_tip_shape(s)) return std::nullopt;
            return fmt::format("{} marks have no tip to squash", name);
        case C::Density:
            if (auto why = continuous_stroke(s, b); why && has_density(s)) return why;
            if (has_density(s)) return std::nullopt;
            return fmt::format("{} has no marks or grain to thin", name);
        case C::Jitter:
        case C::Scatter: return continuous_stroke(s, b);
        case C::ColorVariant:
        case C::CyclicColor:
            if (s == BrushStyle::Blender) return lays_no_paint(s);
            return std::nullopt;
        case C::Hardness: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace mesk::ordra_gui
