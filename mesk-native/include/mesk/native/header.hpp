#pragma once
// The header records of a native document file: the document record with its
// preview entry and one record per layer. They live only for one save or one
// load; the file's binary streams are addressed by their offset and length
// pairs, counted from the start of the binary area.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mesk/blend/blend_mode.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"
#include "mesk/support/json.hpp"

namespace mesk::native {

using PaletteEntry = std::array<std::uint8_t, 3>;

struct MeskPreviewMeta {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t offset = 0;
    std::uint64_t len = 0;
    bool operator==(const MeskPreviewMeta&) const = default;
};

// One of the document's patterns; its RGBA8 pixels are a zlib stream.
struct MeskPatternMeta {
    std::string id;
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t offset = 0;
    std::uint64_t len = 0;
    bool operator==(const MeskPatternMeta&) const = default;
};

// Field order is the written key order and the array shape's element order;
// the initialisers are the values of fields a file leaves out.
//
// Copying, comparing and destroying a record walks every style, effect, shape
// and adjustment variant; those are compiled once, in header.cpp.
struct MeskLayerMeta {
    MeskLayerMeta();
    MeskLayerMeta(const MeskLayerMeta&);
    MeskLayerMeta(MeskLayerMeta&&) noexcept;
    MeskLayerMeta& operator=(const MeskLayerMeta&);
    MeskLayerMeta& operator=(MeskLayerMeta&&) noexcept;
    ~MeskLayerMeta();

    std::uint64_t id = 0;
    std::string name;
    protocol::LayerType layer_type = protocol::LayerType::Raster;
    protocol::LayerData data;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool visible = true;
    float opacity = 1.0f;
    blend::BlendMode blend_mode = blend::BlendMode::Normal;
    bool locked = false;
    std::optional<std::uint64_t> parent_id;
    std::vector<protocol::LayerStyle> styles;
    bool clipping_mask = false;
    bool collapsed = false;
    std::uint64_t pixel_offset = 0;
    std::uint64_t pixel_len = 0;
    std::vector<protocol::LayerEffect> effects;
    float fill_opacity = 1.0f;
    std::optional<protocol::MaskBounds> mask_bounds;
    std::uint8_t mask_default_color = 0;
    std::optional<std::uint64_t> mask_offset;
    std::optional<std::uint64_t> mask_len;
    std::optional<protocol::Adjustment> adjustment;
    std::optional<protocol::AdjustmentRaw> adjustment_raw;
    std::vector<protocol::CurvePoint> curve_points;
    bool is_section_divider = false;
    std::optional<std::uint64_t> heightmap_offset;
    std::optional<std::uint64_t> heightmap_len;
    float impasto_depth = 0.0f;
    float impasto_angle = 0.0f;
    float impasto_altitude = 0.0f;
    std::optional<std::uint64_t> wetness_map_offset;
    std::optional<std::uint64_t> wetness_map_len;
    std::int64_t wetness_updated_unix_ms = 0;
    float drying_half_life_secs = 0.0f;
    bool operator==(const MeskLayerMeta&) const;
};

struct MeskDocumentMeta {
    MeskDocumentMeta();
    MeskDocumentMeta(const MeskDocumentMeta&);
    MeskDocumentMeta(MeskDocumentMeta&&) noexcept;
    MeskDocumentMeta& operator=(const MeskDocumentMeta&);
    MeskDocumentMeta& operator=(MeskDocumentMeta&&) noexcept;
    ~MeskDocumentMeta();

    std::string name;
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    float resolution_ppi = 72.0f;
    std::optional<std::uint64_t> active_layer_id;
    std::uint8_t color_mode = 0;        // 0 Rgb, 1 Grayscale, 2 Indexed, 3 Bitmap, 4 Cmyk
    std::uint8_t bits_per_channel = 0;  // 0 Eight, 1 Sixteen, 2 ThirtyTwo
    std::vector<PaletteEntry> palette;
    std::vector<MeskLayerMeta> layers;
    std::optional<MeskPreviewMeta> preview;
    std::optional<std::string> pixel_compression;
    std::vector<MeskPatternMeta> patterns;
    bool operator==(const MeskDocumentMeta&) const;
};

// Reads exactly the header bytes as one document record.
std::expected<MeskDocumentMeta, json::Error> parse_document_meta(std::string_view header);
// The compact header text.
std::string write_document_meta_json(const MeskDocumentMeta& meta);
void write_layer_meta_json(json::Writer& w, const MeskLayerMeta& meta);

}  // namespace mesk::native
