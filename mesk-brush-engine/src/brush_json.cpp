#include "mesk/brush_engine/brush_json.hpp"

namespace mesk::json {

using brush_engine::BrushPreset;
using brush_engine::BrushTip;
using StyleCodec = UnitEnum<brush_engine::kBrushStyleVariantNames>;

const RecordForm<BrushTip>& Record<BrushTip>::form() {
    static const Field<BrushTip> f[] = {
        field<&BrushTip::style, StyleCodec>("style"),
        field<&BrushTip::size>("size"),
        field<&BrushTip::opacity>("opacity"),
        field<&BrushTip::hardness>("hardness"),
        field<&BrushTip::spacing>("spacing"),
        field<&BrushTip::flow>("flow"),
        field<&BrushTip::jitter_amount>("jitter_amount"),
        field<&BrushTip::scatter_amount>("scatter_amount"),
        field<&BrushTip::angle>("angle"),
        field<&BrushTip::roundness>("roundness"),
        field<&BrushTip::spray_particle_size>("spray_particle_size"),
        field<&BrushTip::spray_density>("spray_density"),
        field<&BrushTip::bitmap_pixels>("bitmap_pixels"),
        field<&BrushTip::bitmap_w>("bitmap_w"),
        field<&BrushTip::bitmap_h>("bitmap_h"),
        field<&BrushTip::color_variant>("color_variant"),
        field<&BrushTip::variant_amount>("variant_amount"),
        field<&BrushTip::density>("density"),
        field<&BrushTip::drawing_angle>("drawing_angle"),
        field<&BrushTip::rotation_random>("rotation_random"),
        field<&BrushTip::smudge_rate>("smudge_rate"),
        field<&BrushTip::color_rate>("color_rate"),
        field<&BrushTip::paint_thickness>("paint_thickness"),
        field<&BrushTip::impasto_depth>("impasto_depth"),
        field<&BrushTip::impasto_angle>("impasto_angle"),
        field<&BrushTip::impasto_altitude>("impasto_altitude"),
        field<&BrushTip::bristle_ink>("bristle_ink"),
        field<&BrushTip::ink_depletion>("ink_depletion"),
        field<&BrushTip::wetness_deposit>("wetness_deposit"),
        field<&BrushTip::pickup_rate>("pickup_rate"),
        field<&BrushTip::pigment_mix>("pigment_mix"),
        field<&BrushTip::streak_preservation>("streak_preservation"),
        field<&BrushTip::drying_half_life_secs>("drying_half_life_secs"),
    };
    static const RecordForm<BrushTip> rf{"struct BrushTip", f};
    return rf;
}

const RecordForm<BrushPreset>& Record<BrushPreset>::form() {
    static const Field<BrushPreset> f[] = {
        field<&BrushPreset::id>("id"),
        field<&BrushPreset::name>("name"),
        field<&BrushPreset::category>("category"),
        field<&BrushPreset::tip>("tip"),
        field<&BrushPreset::style, StyleCodec>("style"),
        field<&BrushPreset::pressure_size>("pressure_size"),
        field<&BrushPreset::pressure_opacity>("pressure_opacity"),
        field<&BrushPreset::pressure_flow>("pressure_flow"),
        field<&BrushPreset::jitter_position>("jitter_position"),
        field<&BrushPreset::jitter_angle>("jitter_angle"),
    };
    static const RecordForm<BrushPreset> rf{"struct BrushPreset", f};
    return rf;
}

}  // namespace mesk::json
