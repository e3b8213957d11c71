#pragma once
// The second reading of a PSD file: each layer record's tagged blocks
// (effects, adjustments, type tool data, fill opacity, section dividers), its
// user mask, the image resources bytes and the colour mode.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mesk/blend/blend_mode.hpp"
#include "mesk/document/color_mode.hpp"
#include "mesk/protocol/adjustment.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/protocol/layer_data.hpp"

namespace mesk::psd {

inline constexpr std::string_view kLogTarget = "psd::psd_import";

struct SequentialLayer {
    std::string name;
    blend::BlendMode blend_mode = blend::BlendMode::Normal;
    float opacity = 1.0f;
    bool clipping_mask = false;
    bool visible = true;
    float fill_opacity = 1.0f;
    bool locked = false;  // "lspf": everything or the pixels protected
    bool is_group = false;
    bool collapsed = false;
    bool is_section_end = false;
    std::optional<std::string> section_blend_key;
    std::vector<protocol::FxEffect> effects;
    std::optional<protocol::Adjustment> adjustment;
    std::vector<protocol::CurvePoint> curve_points;
    std::optional<protocol::AdjustmentRaw> adjustment_raw;
    bool is_text = false;
    std::optional<protocol::LayerData> text;
    // The type tool's transform as written (xx, xy, yx, yy, tx, ty): its
    // origin is the text's first baseline.
    std::array<double, 6> text_transform{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    std::optional<PixelBytes> mask;
    std::optional<protocol::MaskBounds> mask_bounds;  // top, left, bottom, right as stored
    std::uint8_t mask_default_color = 0;
    std::optional<std::vector<std::uint8_t>> vector_mask;  // the "vmsk" or "vsms" block body
};

struct SequentialPsd {
    std::vector<SequentialLayer> layers;  // file order, bottom first
    std::vector<std::uint8_t> image_resources;
    document::ColorMode color_mode = document::ColorMode::Rgb;
};

// `mask_budget` bounds the bytes of decoded masks the pass may allocate.
std::expected<SequentialPsd, std::string> parse_psd_sequential(std::span<const std::uint8_t> file,
                                                               std::uint64_t mask_budget = 1ULL << 32);

}  // namespace mesk::psd
