/*
 * Maps the header records to and from JSON text. Each record has a table that ties its members to
 * keys and, where needed, to a codec and a rule for absent keys; reading and writing both go
 * through that table. A layer's content, styles, effects and adjustment pass through small
 * adapters to the functions of records_json.hpp. The document table nests the preview, layer and
 * pattern records, so parsing or writing a document covers them too.
 */
#include "mesk/native/header.hpp"

#include "mesk/native/records_json.hpp"
#include "value_codecs.hpp"

namespace mesk::native::codecs {
namespace {

// The layer's own records are read and written by records_json.cpp, which
// compiles their codecs once; the header only calls it.
struct LayerDataField {
    // Hands the reader on at the position of the value, and the status comes back unchanged, so a
    // failure inside the content fails the layer record as well.
    static json::Status read(json::Reader& r, p::LayerData& v) { return native_json_read_layer_data_body(r, v); }
    static void write(json::Writer& w, const p::LayerData& v) { write_layer_data_json(w, v); }
};

// The read side takes the whole list in one call, while the write side is given one style at a
// time and so has to open and close the array itself. An empty list is written as [].
struct StyleListField {
    static json::Status read(json::Reader& r, std::vector<p::LayerStyle>& v) {
        return native_json_read_style_list(r, v);
    }
    static void write(json::Writer& w, const std::vector<p::LayerStyle>& v) {
        w.begin_array();
        for (const auto& style : v) write_layer_style_json(w, style);
        w.end_array();
    }
};

// Same split as for styles: the brackets are written here, the elements by
// write_layer_effect_json, in vector order.
struct EffectListField {
    static json::Status read(json::Reader& r, std::vector<p::LayerEffect>& v) {
        return native_json_read_effect_list(r, v);
    }
    static void write(json::Writer& w, const std::vector<p::LayerEffect>& v) {
        w.begin_array();
        for (const auto& effect : v) write_layer_effect_json(w, effect);
        w.end_array();
    }
};

// Passes the optional itself both ways, since the called functions deal with the null that stands
// for no adjustment.
struct AdjustmentField {
    static json::Status read(json::Reader& r, std::optional<p::Adjustment>& v) {
        return native_json_read_optional_adjustment(r, v);
    }
    static void write(json::Writer& w, const std::optional<p::Adjustment>& v) { write_adjustment_json(w, v); }
};

}  // namespace
}  // namespace mesk::native::codecs

namespace mesk::json {

namespace nn = mesk::native;

// The four fields carry no Absent rule; leaving out the preview as a whole is handled by its field
// in the document record.
MESK_JSON_RECORD(nn::MeskPreviewMeta, "struct MeskPreviewMeta", field<&T::width>("width"), field<&T::height>("height"),
                 field<&T::offset>("offset"), field<&T::len>("len"));

MESK_JSON_RECORD(nn::MeskPatternMeta, "struct MeskPatternMeta", field<&T::id>("id"), field<&T::name>("name"),
                 field<&T::width>("width"), field<&T::height>("height"), field<&T::offset>("offset"),
                 field<&T::len>("len"));

// The order here is part of the format: a field put in the middle would shift the later elements
// of a record stored as an array. From "effects" on, each field is marked Absent::Default, so a
// header without these keys still opens; a new field belongs at the end with the same mark.
// Offsets and lengths are separate optionals, and the loader takes a buffer as absent unless both
// are given: a mask_offset without mask_len means no mask.
MESK_JSON_RECORD(
    nn::MeskLayerMeta, "struct MeskLayerMeta", field<&T::id>("id"), field<&T::name>("name"),
    field<&T::layer_type, UnitEnum<nn::kLayerTypeNames>>("layer_type"),
    field<&T::data, nn::codecs::LayerDataField>("data"), field<&T::width>("width"), field<&T::height>("height"),
    field<&T::visible>("visible"), field<&T::opacity, nn::codecs::F32One>("opacity"),
    field<&T::blend_mode, UnitEnum<blend::kBlendModeNames>>("blend_mode"), field<&T::locked>("locked"),
    field<&T::parent_id>("parent_id", Absent::NoneIfMissingKey),
    field<&T::styles, nn::codecs::StyleListField>("styles"), field<&T::clipping_mask>("clipping_mask"),
    field<&T::collapsed>("collapsed"), field<&T::pixel_offset>("pixel_offset"), field<&T::pixel_len>("pixel_len"),
    field<&T::effects, nn::codecs::EffectListField>("effects", Absent::Default),
    field<&T::fill_opacity, nn::codecs::F32One>("fill_opacity", Absent::Default),
    field<&T::mask_bounds, OptionalOf<nn::codecs::MaskBoundsCodec>>("mask_bounds", Absent::Default),
    field<&T::mask_default_color>("mask_default_color", Absent::Default),
    field<&T::mask_offset>("mask_offset", Absent::Default), field<&T::mask_len>("mask_len", Absent::Default),
    field<&T::adjustment, nn::codecs::AdjustmentField>("adjustment", Absent::Default),
    field<&T::adjustment_raw, OptionalOf<nn::codecs::AdjustmentRawCodec>>("adjustment_raw", Absent::Default),
    field<&T::curve_points>("curve_points", Absent::Default),
    field<&T::is_section_divider>("is_section_divider", Absent::Default),
    field<&T::heightmap_offset>("heightmap_offset", Absent::Default),
    field<&T::heightmap_len>("heightmap_len", Absent::Default),
    field<&T::impasto_depth>("impasto_depth", Absent::Default),
    field<&T::impasto_angle>("impasto_angle", Absent::Default),
    field<&T::impasto_altitude>("impasto_altitude", Absent::Default),
    field<&T::wetness_map_offset>("wetness_map_offset", Absent::Default),
    field<&T::wetness_map_len>("wetness_map_len", Absent::Default),
    field<&T::wetness_updated_unix_ms>("wetness_updated_unix_ms", Absent::Default),
    field<&T::drying_half_life_secs>("drying_half_life_secs", Absent::Default));

// The 72 given to F32 repeats the initialiser of resolution_ppi, so the two have to change
// together. The colour mode and bit depth are bytes in memory but names in the text: color_mode 2
// is written as "Indexed". The loader inflates the streams only when pixel_compression is "zlib";
// with the key absent it takes layer data as raw bytes and leaves patterns out.
MESK_JSON_RECORD(nn::MeskDocumentMeta, "struct MeskDocumentMeta", field<&T::name>("name"),
                 field<&T::canvas_width>("canvas_width"), field<&T::canvas_height>("canvas_height"),
                 field<&T::resolution_ppi, F32<72.0f>>("resolution_ppi", Absent::Default),
                 field<&T::active_layer_id>("active_layer_id", Absent::Default),
                 field<&T::color_mode, UnitEnum<nn::kColorModeNames>>("color_mode", Absent::Default),
                 field<&T::bits_per_channel, UnitEnum<nn::kBitsPerChannelNames>>("bits_per_channel", Absent::Default),
                 field<&T::palette>("palette", Absent::Default), field<&T::layers>("layers"),
                 field<&T::preview>("preview", Absent::Default),
                 field<&T::pixel_compression>("pixel_compression", Absent::Default),
                 field<&T::patterns>("patterns", Absent::Default));

}  // namespace mesk::json

namespace mesk::native {

MeskLayerMeta::MeskLayerMeta() = default;
MeskLayerMeta::MeskLayerMeta(const MeskLayerMeta&) = default;
// Being noexcept lets a growing std::vector of layers move its records instead of copying their
// strings and lists.
MeskLayerMeta::MeskLayerMeta(MeskLayerMeta&&) noexcept = default;
MeskLayerMeta& MeskLayerMeta::operator=(const MeskLayerMeta&) = default;
MeskLayerMeta& MeskLayerMeta::operator=(MeskLayerMeta&&) noexcept = default;
MeskLayerMeta::~MeskLayerMeta() = default;
// Compares member by member, so a field added to the struct is included without a change here. A
// NaN in a float field makes a record unequal even to itself.
bool MeskLayerMeta::operator==(const MeskLayerMeta&) const = default;

MeskDocumentMeta::MeskDocumentMeta() = default;
MeskDocumentMeta::MeskDocumentMeta(const MeskDocumentMeta&) = default;
// Takes over the layer vector's storage, so the cost does not grow with the number of layers.
MeskDocumentMeta::MeskDocumentMeta(MeskDocumentMeta&&) noexcept = default;
MeskDocumentMeta& MeskDocumentMeta::operator=(const MeskDocumentMeta&) = default;
MeskDocumentMeta& MeskDocumentMeta::operator=(MeskDocumentMeta&&) noexcept = default;
MeskDocumentMeta::~MeskDocumentMeta() = default;
// Layers, palette entries and patterns are compared in order, so the same layers in another order
// make the documents unequal.
bool MeskDocumentMeta::operator==(const MeskDocumentMeta&) const = default;

// Offsets, lengths and sizes come back as the text gives them; the decoder checks them against the
// binary area and the load limits before it uses them.
std::expected<MeskDocumentMeta, json::Error> parse_document_meta(std::string_view header) {
    return json::from_text<MeskDocumentMeta>(header);
}

std::string write_document_meta_json(const MeskDocumentMeta& meta) { return json::to_text(meta); }

// Uses the same field table as the layers inside a document, so a layer written alone has the same
// form. The text goes to the caller's writer at its current position.
void write_layer_meta_json(json::Writer& w, const MeskLayerMeta& meta) {
    json::write_record(w, json::Record<MeskLayerMeta>::form(), meta);
}

}  // namespace mesk::native
