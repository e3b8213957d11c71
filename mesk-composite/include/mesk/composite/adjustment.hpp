#pragma once
// Adjustment layers: the colour mapping of each Adjustment kind, the tables
// built once per adjustment layer and composite, and the row steps that apply
// the mapping to what was composited below the layer.

#include <array>
#include <cstdint>
#include <span>

#include "mesk/protocol/adjustment.hpp"
#include "mesk/protocol/layer_fwd.hpp"

namespace mesk::composite {

// One table lookup with the shared interpolation rule: an empty table keeps
// `v`, one entry paints everything with it, 256 entries are read directly and
// any other length is interpolated linearly.
std::uint8_t lookup_table_value(std::span<const std::uint8_t> table, std::uint8_t v);

struct AdjustmentEvaluator {
    enum class Kind : std::uint8_t { Curves, GradientMap, HueSaturation, BrightnessContrast };

    const protocol::Adjustment* adjustment = nullptr;
    // Set only for BrightnessContrast; `table` is its 256-entry mapping.
    bool has_table = false;
    std::array<std::uint8_t, 256> table{};

    // Maps one colour; the result is packed with red in the lowest byte, then
    // green, then blue.
    std::uint32_t map_pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;

    // Per-channel tables resolved once for the table-driven kinds (Curves,
    // GradientMap by luma, BrightnessContrast), so a pixel costs three reads.
    Kind kind = Kind::Curves;
    std::array<std::array<std::uint8_t, 256>, 3> channel_tables{};
};

// Builds the evaluator of one adjustment; all table work happens here. The
// evaluator refers to `adjustment`, which must outlive it.
AdjustmentEvaluator precompute_adjustment_luts(const protocol::Adjustment& adjustment);

// Hue/Saturation, as the adjustment layer and the filter of that name both
// give it: the hue turned by `hue` degrees, the saturation multiplied by
// `saturation_scale` (the result kept within 0..1), and the colour faded
// towards white (`lightness` above 0) or black (below), with `lightness`
// taken within -1..1. A value that is not finite changes nothing. A colour's
// result is packed as map_pixel packs it.
class HueSaturationColour {
public:
    HueSaturationColour(float hue, float saturation_scale, float lightness);
    std::uint32_t operator()(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;

private:
    float shift_ = 0.0f;  // 0..360
    float scale_ = 1.0f;
    float lightness_ = 0.0f;
};

// The brightness/contrast mapping alone (both values clamped to -100..100,
// non-finite ones read as 0).
std::array<std::uint8_t, 256> brightness_contrast_table(float brightness, float contrast);

// Applies the adjustment layer to columns [x0, x1) of canvas row `y`; `row`
// holds the whole canvas row (column 0 first). Transparent pixels and pixels
// whose mask factor is 0 are left alone; the alpha byte never changes.
void apply_adjustment_row(std::span<std::uint8_t> row, std::uint32_t y, std::uint32_t x0, std::uint32_t x1,
                          const protocol::Layer& layer, const AdjustmentEvaluator& evaluator, float opacity,
                          std::uint32_t mode);

// The direct path: red, green and blue of every non-transparent pixel of
// columns [x0, x1) go through their table (lookup_table_value); no blending.
void apply_lookup_tables_row(std::span<std::uint8_t> row, std::uint32_t y, std::uint32_t x0, std::uint32_t x1,
                             std::span<const std::uint8_t> table_r, std::span<const std::uint8_t> table_g,
                             std::span<const std::uint8_t> table_b);

}  // namespace mesk::composite
