/*
 * Builds the codecs bottom-up, so each one stands below the pieces it names. Record entries in
 * mesk::json tie members to keys; the TaggedOf aliases in mesk::native::codecs then join a table
 * of variant names to the bodies of those records, and ListOf wraps the results. Text effects and
 * shapes are variants that sit inside layer data, so their aliases must come before the Text and
 * Vector entries, which is why the two namespaces alternate. T in a field list is the record being
 * declared, and the macros that hold fields need T to have that meaning where they are used.
 */
#pragma once
// How the records a layer carries (content, shapes, text effects, styles,
// effects, adjustments) are read from and written to the native header. Each
// record's fields are declared once here and drive both directions.

#include <string>
#include <string_view>

#include "mesk/native/names.hpp"
#include "mesk/protocol/adjustment.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_data.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/json.hpp"
#include "value_codecs.hpp"

namespace mesk::json {

namespace nc = mesk::native::codecs;
namespace np = mesk::protocol;

// --- small records -----------------------------------------------------------

MESK_JSON_RECORD(np::ContourCurve, "struct ContourCurve", field<&T::points, nc::ContourPointsCodec>("points"));

// Field order matters as well as the keys, because a body may be an array instead of an object.
// There the position picks the field: color_stops is element 0 and gradient_type element 5, and
// inserting a field shifts those after it. The two stop lists name an element codec; the other
// four fields use the codec of their own type.
MESK_JSON_RECORD(np::GradientDef, "struct GradientDef",
                 field<&T::color_stops, ListOf<nc::ColorStopCodec>>("color_stops"),
                 field<&T::transparency_stops, ListOf<nc::TransparencyStopCodec>>("transparency_stops"),
                 field<&T::midpoint>("midpoint"), field<&T::angle>("angle"), field<&T::scale>("scale"),
                 field<&T::gradient_type>("gradient_type"));

// --- layer styles --------------------------------------------------------------

#define MESK_STYLE_FORM(Kind, ...) MESK_JSON_RECORD(np::style::Kind, "struct variant LayerStyle::" #Kind, __VA_ARGS__);

// The wrapper macro supplies the semicolon, so these entries end without one, and it puts the
// variant name into both the type and the text. The records resemble the layer effects below but
// do not share their layout: opacity is element 1 of DropShadow here and element 3 in the effect,
// InnerShadow and InnerGlow have spread where the effects have choke, and BevelEmboss leaves
// direction, style and technique to their default codecs where the effect names UnitEnum tables.
// No style field has an Absent rule.
MESK_STYLE_FORM(DropShadow, field<&T::enabled>("enabled"), field<&T::opacity>("opacity"), field<&T::angle>("angle"),
                field<&T::distance>("distance"), field<&T::spread>("spread"), field<&T::size>("size"),
                field<&T::color>("color"), field<&T::blend_mode>("blend_mode"))
MESK_STYLE_FORM(InnerShadow, field<&T::enabled>("enabled"), field<&T::opacity>("opacity"), field<&T::angle>("angle"),
                field<&T::distance>("distance"), field<&T::spread>("spread"), field<&T::size>("size"),
                field<&T::color>("color"), field<&T::blend_mode>("blend_mode"))
MESK_STYLE_FORM(OuterGlow, field<&T::enabled>("enabled"), field<&T::opacity>("opacity"), field<&T::spread>("spread"),
                field<&T::size>("size"), field<&T::color>("color"), field<&T::blend_mode>("blend_mode"))
MESK_STYLE_FORM(InnerGlow, field<&T::enabled>("enabled"), field<&T::opacity>("opacity"), field<&T::spread>("spread"),
                field<&T::size>("size"), field<&T::color>("color"), field<&T::blend_mode>("blend_mode"))
MESK_STYLE_FORM(BevelEmboss, field<&T::enabled>("enabled"), field<&T::depth>("depth"), field<&T::size>("size"),
                field<&T::angle>("angle"), field<&T::altitude>("altitude"),
                field<&T::highlight_opacity>("highlight_opacity"), field<&T::shadow_opacity>("shadow_opacity"),
                field<&T::direction>("direction"), field<&T::style>("style"), field<&T::technique>("technique"),
                field<&T::soften>("soften"), field<&T::highlight_blend_mode>("highlight_blend_mode"),
                field<&T::highlight_color>("highlight_color"), field<&T::shadow_blend_mode>("shadow_blend_mode"),
                field<&T::shadow_color>("shadow_color"), field<&T::contour>("contour"))
MESK_STYLE_FORM(Satin, field<&T::enabled>("enabled"), field<&T::opacity>("opacity"), field<&T::angle>("angle"),
                field<&T::distance>("distance"), field<&T::size>("size"), field<&T::color>("color"),
                field<&T::invert>("invert"))
MESK_STYLE_FORM(ColorOverlay, field<&T::enabled>("enabled"), field<&T::opacity>("opacity"),
                field<&T::color>("color"), field<&T::blend_mode>("blend_mode"))
MESK_STYLE_FORM(GradientOverlay, field<&T::enabled>("enabled"), field<&T::opacity>("opacity"),
                field<&T::blend_mode>("blend_mode"), field<&T::angle>("angle"), field<&T::scale>("scale"),
                field<&T::gradient_type>("gradient_type"))
MESK_STYLE_FORM(PatternOverlay, field<&T::enabled>("enabled"), field<&T::opacity>("opacity"),
                field<&T::blend_mode>("blend_mode"), field<&T::scale>("scale"),
                field<&T::pattern_name>("pattern_name"))
MESK_STYLE_FORM(Stroke, field<&T::enabled>("enabled"), field<&T::size>("size"), field<&T::position>("position"),
                field<&T::opacity>("opacity"), field<&T::color>("color"), field<&T::blend_mode>("blend_mode"))
#undef MESK_STYLE_FORM

// --- layer effects -------------------------------------------------------------

// The contour is none when its key is missing from an object body, but its
// element is required in an array body.
#define MESK_CONTOUR field<&T::contour>("contour", Absent::NoneIfMissingKey)

#define MESK_EFFECT_FORM(Kind, ...) \
    MESK_JSON_RECORD(np::effect::Kind, "struct variant LayerEffect::" #Kind, __VA_ARGS__);

MESK_EFFECT_FORM(DropShadow, field<&T::enabled>("enabled"), field<&T::blend_mode>("blend_mode"),
                 field<&T::color>("color"), field<&T::opacity>("opacity"), field<&T::angle>("angle"),
                 field<&T::distance>("distance"), field<&T::spread>("spread"), field<&T::size>("size"),
                 field<&T::noise>("noise"), MESK_CONTOUR)
MESK_EFFECT_FORM(InnerShadow, field<&T::enabled>("enabled"), field<&T::blend_mode>("blend_mode"),
                 field<&T::color>("color"), field<&T::opacity>("opacity"), field<&T::angle>("angle"),
                 field<&T::distance>("distance"), field<&T::choke>("choke"), field<&T::size>("size"),
                 field<&T::noise>("noise"), MESK_CONTOUR)
MESK_EFFECT_FORM(OuterGlow, field<&T::enabled>("enabled"), field<&T::blend_mode>("blend_mode"),
                 field<&T::color>("color"), field<&T::opacity>("opacity"), field<&T::spread>("spread"),
                 field<&T::size>("size"), field<&T::noise>("noise"), MESK_CONTOUR)
MESK_EFFECT_FORM(InnerGlow, field<&T::enabled>("enabled"), field<&T::blend_mode>("blend_mode"),
                 field<&T::color>("color"), field<&T::opacity>("opacity"), field<&T::choke>("choke"),
                 field<&T::size>("size"), field<&T::noise>("noise"), MESK_CONTOUR, field<&T::source>("source"))
MESK_EFFECT_FORM(BevelEmboss, field<&T::enabled>("enabled"),
                 field<&T::style, UnitEnum<mesk::native::kBevelStyleNames>>("style"),
                 field<&T::technique, UnitEnum<mesk::native::kBevelTechniqueNames>>("technique"),
                 field<&T::depth>("depth"),
                 field<&T::direction, UnitEnum<mesk::native::kBevelDirectionNames>>("direction"),
                 field<&T::size>("size"), field<&T::soften>("soften"), field<&T::angle>("angle"),
                 field<&T::altitude>("altitude"), field<&T::highlight_blend>("highlight_blend"),
                 field<&T::highlight_color>("highlight_color"), field<&T::highlight_opacity>("highlight_opacity"),
                 field<&T::shadow_blend>("shadow_blend"), field<&T::shadow_color>("shadow_color"),
                 field<&T::shadow_opacity>("shadow_opacity"), MESK_CONTOUR)
MESK_EFFECT_FORM(Satin, field<&T::enabled>("enabled"), field<&T::blend_mode>("blend_mode"),
                 field<&T::color>("color"), field<&T::opacity>("opacity"), field<&T::angle>("angle"),
                 field<&T::distance>("distance"), field<&T::size>("size"), field<&T::invert>("invert"), MESK_CONTOUR)
MESK_EFFECT_FORM(ColorOverlay, field<&T::enabled>("enabled"), field<&T::blend_mode>("blend_mode"),
                 field<&T::color>("color"), field<&T::opacity>("opacity"))
MESK_EFFECT_FORM(GradientOverlay, field<&T::enabled>("enabled"), field<&T::blend_mode>("blend_mode"),
                 field<&T::opacity>("opacity"), field<&T::angle>("angle"), field<&T::scale>("scale"),
                 field<&T::gradient>("gradient"), field<&T::reverse>("reverse", Absent::Default),
                 field<&T::align>("align", Absent::Default), field<&T::dither>("dither", Absent::Default))
MESK_EFFECT_FORM(PatternOverlay, field<&T::enabled>("enabled"), field<&T::blend_mode>("blend_mode"),
                 field<&T::opacity>("opacity"), field<&T::scale>("scale"), field<&T::pattern_id>("pattern_id"),
                 field<&T::pattern_name>("pattern_name", Absent::Default),
                 field<&T::phase_x>("phase_x", Absent::Default), field<&T::phase_y>("phase_y", Absent::Default))
MESK_EFFECT_FORM(Stroke, field<&T::enabled>("enabled"),
                 field<&T::position, UnitEnum<mesk::native::kStrokePositionNames>>("position"),
                 field<&T::fill_type, UnitEnum<mesk::native::kStrokeFillTypeNames>>("fill_type"),
                 field<&T::blend_mode>("blend_mode"), field<&T::opacity>("opacity"), field<&T::size>("size"),
                 field<&T::color>("color"), field<&T::angle>("angle", Absent::Default),
                 field<&T::scale>("scale", Absent::Default), field<&T::gradient>("gradient", Absent::Default),
                 field<&T::reverse>("reverse", Absent::Default), field<&T::align>("align", Absent::Default),
                 field<&T::dither>("dither", Absent::Default))
#undef MESK_EFFECT_FORM
#undef MESK_CONTOUR

// --- adjustments ---------------------------------------------------------------

MESK_JSON_RECORD(np::adjustment::Curves, "struct variant Adjustment::Curves", field<&T::lut_r>("lut_r"),
                 field<&T::lut_g>("lut_g"), field<&T::lut_b>("lut_b"));
// Has the same three keys as Curves, so the body cannot tell the two apart; the variant name
// handled by AdjustmentCodec does that.
MESK_JSON_RECORD(np::adjustment::GradientMap, "struct variant Adjustment::GradientMap", field<&T::lut_r>("lut_r"),
                 field<&T::lut_g>("lut_g"), field<&T::lut_b>("lut_b"));
MESK_JSON_RECORD(np::adjustment::HueSaturation, "struct variant Adjustment::HueSaturation", field<&T::hue>("hue"),
                 field<&T::saturation>("saturation"), field<&T::lightness>("lightness"));
// A further adjustment needs at least three things in step: a record entry here, a name in
// kAdjustmentNames and a Body in AdjustmentCodec. The four bodies there follow the order of the
// entries here.
MESK_JSON_RECORD(np::adjustment::BrightnessContrast, "struct variant Adjustment::BrightnessContrast",
                 field<&T::brightness>("brightness"), field<&T::contrast>("contrast"));

// --- text ------------------------------------------------------------------------

MESK_JSON_RECORD(np::text_effect::Rotation, "struct variant TextEffect::Rotation", field<&T::angle>("angle"));
// kind is a field inside the body and is separate from the variant name, which selects Warp itself
// through TextEffectCodec.
MESK_JSON_RECORD(np::text_effect::Warp, "struct variant TextEffect::Warp", field<&T::kind>("kind"),
                 field<&T::amount>("amount"));
// TextEffectCodec below takes this body with the other two text effects, and the effects list of
// Text takes that codec in turn. Moving an entry below its user would break this chain.
MESK_JSON_RECORD(np::text_effect::Extrude3D, "struct variant TextEffect::Extrude3D", field<&T::depth>("depth"),
                 field<&T::angle>("angle"), field<&T::light>("light"));

}  // namespace mesk::json

namespace mesk::native::codecs {

using TextEffectCodec =
    json::TaggedOf<p::TextEffect, kTextEffectNames, Body<p::text_effect::Rotation>, Body<p::text_effect::Warp>,
                   Body<p::text_effect::Extrude3D>>;

}  // namespace mesk::native::codecs

namespace mesk::json {

// Elements 0 to 5, text to y, have no Absent rule; the eight after them are marked
// Absent::Default, so a body with just the first six can be read. alignment and orientation go
// through name tables, and effects runs each entry through TextEffectCodec.
MESK_JSON_RECORD(np::layer_data::Text, "struct variant LayerData::Text", field<&T::text>("text"),
                 field<&T::font>("font"), field<&T::size>("size"), field<&T::color>("color"), field<&T::x>("x"),
                 field<&T::y>("y"), field<&T::angle>("angle", Absent::Default),
                 field<&T::alignment, UnitEnum<mesk::native::kTextAlignmentNames>>("alignment", Absent::Default),
                 field<&T::orientation, UnitEnum<mesk::native::kTextOrientationNames>>("orientation", Absent::Default),
                 field<&T::effects, ListOf<nc::TextEffectCodec>>("effects", Absent::Default),
                 field<&T::offset_x>("offset_x", Absent::Default), field<&T::offset_y>("offset_y", Absent::Default),
                 field<&T::unrotated_w>("unrotated_w", Absent::Default),
                 field<&T::unrotated_h>("unrotated_h", Absent::Default));

// --- vector shapes -------------------------------------------------------------

namespace shape_fields {

// Stands in for a missing fill_color with opaque white. It is a template so that MESK_SHAPE_FILL
// can pass its address for each record type that has a fill_color.
template <class T>
void white_fill(T& v) {
    v.fill_color = {255, 255, 255, 255};
}

// name, x1, y1, x2, y2 (every kind but FreePath starts with these).
#define MESK_SHAPE_HEAD                                                                           \
    field<&T::name>("name", Absent::Default), field<&T::x1>("x1"), field<&T::y1>("y1"),          \
        field<&T::x2>("x2"), field<&T::y2>("y2")
// An absent fill_color becomes white whatever the member's own initialiser says, while fill has no
// such fallback. A body with fill set and no fill_color thus reads as a white fill.
#define MESK_SHAPE_FILL \
    field<&T::fill_color>("fill_color", Absent::Default, &shape_fields::white_fill<T>), field<&T::fill>("fill")
// Not always the end of a record: Arrow, Star and Polygon list more fields after it. Both fields
// use nc::F32One instead of the codec of their own type.
#define MESK_SHAPE_TAIL                                                                           \
    field<&T::opacity, nc::F32One>("opacity", Absent::Default),                                   \
        field<&T::hardness, nc::F32One>("hardness", Absent::Default)

// Builds at run time what the other entries spell out as literals, for kinds whose name comes from
// a table: expecting("Line") would give "struct variant VectorShape::Line".
inline std::string expecting(std::string_view kind) { return "struct variant VectorShape::" + std::string(kind); }

}  // namespace shape_fields

// Has no fill fields. The caps go through nc::LineCapCodec and sit between angle and opacity,
// which puts opacity at element 10 of an array body.
MESK_JSON_RECORD(np::shape::Line, "struct variant VectorShape::Line", MESK_SHAPE_HEAD, field<&T::stroke>("stroke"),
                 field<&T::color>("color"), field<&T::angle>("angle", Absent::Default),
                 field<&T::cap_start, nc::LineCapCodec>("cap_start", Absent::Default),
                 field<&T::cap_end, nc::LineCapCodec>("cap_end", Absent::Default), MESK_SHAPE_TAIL);

// The same list as BoxFigure with radius added before angle. radius has no Absent rule, so unlike
// angle it has no fallback here.
MESK_JSON_RECORD(np::shape::Rect, "struct variant VectorShape::Rect", MESK_SHAPE_HEAD, field<&T::stroke>("stroke"),
                 field<&T::color>("color"), MESK_SHAPE_FILL, field<&T::radius>("radius"),
                 field<&T::angle>("angle", Absent::Default), MESK_SHAPE_TAIL);

// One specialisation serves every K: the kinds share the field list and differ only in the name
// put in the text. A change to the list therefore changes all of them at once.
template <np::ShapeKind K>
struct Record<np::shape::BoxFigure<K>> {
    // The statics are built on the first call and kept until exit, so the returned reference stays
    // valid. Each K is its own instantiation with its own set.
    static const RecordForm<np::shape::BoxFigure<K>>& form() {
        using namespace shape_fields;
        using T = np::shape::BoxFigure<K>;
        static const Field<T> f[] = {MESK_SHAPE_HEAD,
                                     field<&T::stroke>("stroke"),
                                     field<&T::color>("color"),
                                     MESK_SHAPE_FILL,
                                     field<&T::angle>("angle", Absent::Default),
                                     MESK_SHAPE_TAIL};
        // The value of K is the index into the name table, so the order of np::ShapeKind and of
        // kShapeKindNames must agree: a kind with value 2 takes the third name. VectorShapeCodec
        // uses the same table.
        static const std::string text = expecting(mesk::native::kShapeKindNames[static_cast<std::size_t>(K)]);
        // Comes after text and f because it takes both. They are static too, so they last as long
        // as s does, whether it copies them or refers to them.
        static const RecordForm<T> s{text, f};
        return s;
    }
};

// The BoxFigure list with thick added at the end, so the elements before it keep the same
// positions in both.
MESK_JSON_RECORD(np::shape::Arrow, "struct variant VectorShape::Arrow", MESK_SHAPE_HEAD, field<&T::stroke>("stroke"),
                 field<&T::color>("color"), MESK_SHAPE_FILL, field<&T::angle>("angle", Absent::Default),
                 MESK_SHAPE_TAIL, field<&T::thick>("thick", Absent::Default));

// A missing points or inner_radius is set to 0 by the small functions here, not left to the
// members' initialisers. Code that uses a Star must be ready for zeros and cannot tell an absent
// key from a stored 0.
MESK_JSON_RECORD(np::shape::Star, "struct variant VectorShape::Star", MESK_SHAPE_HEAD, field<&T::stroke>("stroke"),
                 field<&T::color>("color"), MESK_SHAPE_FILL, field<&T::angle>("angle", Absent::Default),
                 MESK_SHAPE_TAIL, field<&T::points>("points", Absent::Default, [](T& v) { v.points = 0; }),
                 field<&T::inner_radius>("inner_radius", Absent::Default, [](T& v) { v.inner_radius = 0.0f; }));

// As with a Star's points, an absent sides reads as 0, so a polygon of zero sides is a possible
// result.
MESK_JSON_RECORD(np::shape::Polygon, "struct variant VectorShape::Polygon", MESK_SHAPE_HEAD,
                 field<&T::stroke>("stroke"), field<&T::color>("color"), MESK_SHAPE_FILL,
                 field<&T::angle>("angle", Absent::Default), MESK_SHAPE_TAIL,
                 field<&T::sides>("sides", Absent::Default, [](T& v) { v.sides = 0; }));

// kind and svg stand between the head and stroke, so stroke is element 7 of an array body, where
// Rect has it at 5. Neither has an Absent rule, and kind is an ordinary field, not the variant
// name.
MESK_JSON_RECORD(np::shape::SvgShape, "struct variant VectorShape::SvgShape", MESK_SHAPE_HEAD, field<&T::kind>("kind"),
                 field<&T::svg>("svg"), field<&T::stroke>("stroke"), field<&T::color>("color"), MESK_SHAPE_FILL,
                 field<&T::angle>("angle", Absent::Default), MESK_SHAPE_TAIL);

// pts takes the place of the corner coordinates, so stroke is element 3 of an array body, and
// there is no angle.
MESK_JSON_RECORD(np::shape::FreePath, "struct variant VectorShape::FreePath", field<&T::name>("name", Absent::Default),
                 field<&T::pts, nc::PathPointsCodec>("pts"), field<&T::closed>("closed"), field<&T::stroke>("stroke"),
                 field<&T::color>("color"), MESK_SHAPE_FILL, MESK_SHAPE_TAIL);

#undef MESK_SHAPE_HEAD
#undef MESK_SHAPE_FILL
#undef MESK_SHAPE_TAIL

}  // namespace mesk::json

namespace mesk::native::codecs {

namespace s = mesk::protocol::shape;

using VectorShapeCodec =
    json::TaggedOf<p::VectorShape, kShapeKindNames, Body<s::Line>, Body<s::Rect>, Body<s::Circle>, Body<s::Arrow>,
                   Body<s::Star>, Body<s::Polygon>, Body<s::Rhombus>, Body<s::Cylinder>, Body<s::Heart>,
                   Body<s::Bubble>, Body<s::Gear>, Body<s::Cross>, Body<s::Crescent>, Body<s::Bolt>,
                   Body<s::Arrow4>, Body<s::SvgShape>, Body<s::FreePath>>;

}  // namespace mesk::native::codecs

namespace mesk::json {

// Stands after VectorShapeCodec because its list names that codec. ShapeListCodec below uses the
// same one, so a change to a shape entry affects both. In LayerDataCodec this body sits between
// Raster, which has a UnitBody and no record entry here, and Text.
MESK_JSON_RECORD(np::layer_data::Vector, "struct variant LayerData::Vector",
                 field<&T::shapes, ListOf<nc::VectorShapeCodec>>("shapes"));

}  // namespace mesk::json

namespace mesk::native::codecs {

namespace st = mesk::protocol::style;
namespace ef = mesk::protocol::effect;
namespace ad = mesk::protocol::adjustment;

using LayerDataCodec = json::TaggedOf<p::LayerData, kLayerDataNames, json::UnitBody<p::layer_data::Raster>,
                                      Body<p::layer_data::Vector>, Body<p::layer_data::Text>>;

using LayerStyleCodec =
    json::TaggedOf<p::LayerStyle, kEffectKindNames, Body<st::DropShadow>, Body<st::InnerShadow>, Body<st::OuterGlow>,
                   Body<st::InnerGlow>, Body<st::BevelEmboss>, Body<st::Satin>, Body<st::ColorOverlay>,
                   Body<st::GradientOverlay>, Body<st::PatternOverlay>, Body<st::Stroke>>;

using LayerEffectCodec =
    json::TaggedOf<p::LayerEffect, kEffectKindNames, Body<ef::DropShadow>, Body<ef::InnerShadow>, Body<ef::OuterGlow>,
                   Body<ef::InnerGlow>, Body<ef::BevelEmboss>, Body<ef::Satin>, Body<ef::ColorOverlay>,
                   Body<ef::GradientOverlay>, Body<ef::PatternOverlay>, Body<ef::Stroke>>;

using AdjustmentCodec =
    json::TaggedOf<p::Adjustment, kAdjustmentNames, Body<ad::Curves>, Body<ad::GradientMap>, Body<ad::HueSaturation>,
                   Body<ad::BrightnessContrast>>;

using StyleListCodec = json::ListOf<LayerStyleCodec>;
using EffectListCodec = json::ListOf<LayerEffectCodec>;
using ShapeListCodec = json::ListOf<VectorShapeCodec>;

}  // namespace mesk::native::codecs
