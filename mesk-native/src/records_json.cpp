/*
 * Puts plain functions in front of the layer record codecs, so a caller can read or write layer
 * data, styles, effects, shapes and adjustments without naming a codec type. Each function hands
 * its Reader or Writer to one codec and adds no checks of its own. The readers return the codec's
 * status unchanged, and the last two writers also emit a key.
 */
#include "mesk/native/records_json.hpp"

#include "record_codecs.hpp"

namespace mesk::native {

namespace p = mesk::protocol;
using namespace codecs;

json::Status native_json_read_style_list(json::Reader& r, std::vector<p::LayerStyle>& out) {
    return StyleListCodec::read(r, out);
}
json::Status native_json_read_effect_list(json::Reader& r, std::vector<p::LayerEffect>& out) {
    return EffectListCodec::read(r, out);
}
json::Status native_json_read_shape_list(json::Reader& r, std::vector<p::VectorShape>& out) {
    return ShapeListCodec::read(r, out);
}
json::Status native_json_read_layer_data_body(json::Reader& r, p::LayerData& out) {
    return LayerDataCodec::read(r, out);
}
json::Status native_json_read_optional_adjustment(json::Reader& r, std::optional<p::Adjustment>& out) {
    return json::OptionalOf<AdjustmentCodec>::read(r, out);
}

// These four single-record readers enter the codec at read_after_brace, where the readers above
// enter at read, so the two groups expect the Reader at different places.
json::Status native_json_read_layer_style(json::Reader& r, p::LayerStyle& out) {
    return LayerStyleCodec::read_after_brace(r, out);
}
json::Status native_json_read_layer_effect(json::Reader& r, p::LayerEffect& out) {
    return LayerEffectCodec::read_after_brace(r, out);
}
json::Status native_json_read_vector_shape(json::Reader& r, p::VectorShape& out) {
    return VectorShapeCodec::read_after_brace(r, out);
}
json::Status native_json_read_adjustment(json::Reader& r, p::Adjustment& out) {
    return AdjustmentCodec::read_after_brace(r, out);
}

void write_layer_data_json(json::Writer& w, const p::LayerData& data) { LayerDataCodec::write(w, data); }
void write_layer_style_json(json::Writer& w, const p::LayerStyle& style) { LayerStyleCodec::write(w, style); }
void write_layer_effect_json(json::Writer& w, const p::LayerEffect& effect) { LayerEffectCodec::write(w, effect); }
void write_adjustment_json(json::Writer& w, const std::optional<p::Adjustment>& adjustment) {
    json::OptionalOf<AdjustmentCodec>::write(w, adjustment);
}

// The caller chooses the key, so one function serves several cap fields; do not write the key
// beforehand as well.
void write_cap_style_json(json::Writer& w, std::string_view key, p::LineCap cap) {
    w.key(key);
    LineCapCodec::write(w, cap);
}

// The key goes out before the optional is looked at, so an empty contour still gets its key.
void write_contour_curve_json(json::Writer& w, const std::optional<p::ContourCurve>& contour) {
    w.key("contour");
    json::Codec<std::optional<p::ContourCurve>>::write(w, contour);
}

}  // namespace mesk::native
