/*
 * Maps brush tips and brush presets to and from JSON through tables of keyed fields. Each table
 * row pairs a key with two functions, one that reads the value into the record and one that writes
 * it back. The two form() functions build their tables on first use and hand out the same object
 * from then on. A preset nests a tip under its own key, so the preset's form depends on the tip's.
 */
#include "mesk/brush_engine/brush_json.hpp"

namespace mesk::json {

using brush_engine::BrushPreset;
using brush_engine::BrushTip;
using StyleCodec = UnitEnum<brush_engine::kBrushStyleVariantNames>;

// A field of the tip, also one its parameters record declares.
template <auto Member, class C = Codec<typename detail::member_traits<decltype(Member)>::value>>
constexpr Field<BrushTip> tip_field(std::string_view key) {
    // For a member inherited from a base, the type of &BrushTip::x names the base class, so the
    // field type is spelled out as Field<BrushTip>. The lambdas capture nothing: the member is a
    // template argument, and applying it to a BrushTip reaches inherited and own members alike.
    return Field<BrushTip>{
        key,
        [](Reader& r, BrushTip& tip) -> Status { return C::read(r, tip.*Member); },
        [](Writer& w, const BrushTip& tip) { C::write(w, tip.*Member); },
    };
}

// The key strings are the stored format: renaming one stops existing documents from matching it,
// while the C++ member can be renamed freely. The style goes through StyleCodec and its
// variant-name table; the other rows take the codec of the member's type.
const RecordForm<BrushTip>& Record<BrushTip>::form() {
    static const Field<BrushTip> f[] = {
        tip_field<&BrushTip::style, StyleCodec>("style"),
        tip_field<&BrushTip::size>("size"),
        tip_field<&BrushTip::opacity>("opacity"),
        tip_field<&BrushTip::hardness>("hardness"),
        tip_field<&BrushTip::spacing>("spacing"),
        tip_field<&BrushTip::flow>("flow"),
        tip_field<&BrushTip::jitter_amount>("jitter_amount"),
        tip_field<&BrushTip::scatter_amount>("scatter_amount"),
        tip_field<&BrushTip::angle>("angle"),
        tip_field<&BrushTip::roundness>("roundness"),
        tip_field<&BrushTip::spray_particle_size>("spray_particle_size"),
        tip_field<&BrushTip::spray_density>("spray_density"),
        tip_field<&BrushTip::bitmap_pixels>("bitmap_pixels"),
        tip_field<&BrushTip::bitmap_w>("bitmap_w"),
        tip_field<&BrushTip::bitmap_h>("bitmap_h"),
        tip_field<&BrushTip::color_variant>("color_variant"),
        tip_field<&BrushTip::variant_amount>("variant_amount"),
        tip_field<&BrushTip::density>("density"),
        tip_field<&BrushTip::drawing_angle>("drawing_angle"),
        tip_field<&BrushTip::rotation_random>("rotation_random"),
        tip_field<&BrushTip::smudge_rate>("smudge_rate"),
        tip_field<&BrushTip::color_rate>("color_rate"),
        tip_field<&BrushTip::paint_thickness>("paint_thickness"),
        tip_field<&BrushTip::impasto_depth>("impasto_depth"),
        tip_field<&BrushTip::impasto_angle>("impasto_angle"),
        tip_field<&BrushTip::impasto_altitude>("impasto_altitude"),
        tip_field<&BrushTip::bristle_ink>("bristle_ink"),
        tip_field<&BrushTip::ink_depletion>("ink_depletion"),
        tip_field<&BrushTip::wetness_deposit>("wetness_deposit"),
        tip_field<&BrushTip::pickup_rate>("pickup_rate"),
        tip_field<&BrushTip::pigment_mix>("pigment_mix"),
        tip_field<&BrushTip::streak_preservation>("streak_preservation"),
        tip_field<&BrushTip::drying_half_life_secs>("drying_half_life_secs"),
    };
    // Static like the array it is built from, so the reference returned stays valid after the
    // call.
    static const RecordForm<BrushTip> rf{"struct BrushTip", f};
    return rf;
}

// A preset carries a style of its own beside the one inside its tip. Both use StyleCodec, and each
// is read from its own key.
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
