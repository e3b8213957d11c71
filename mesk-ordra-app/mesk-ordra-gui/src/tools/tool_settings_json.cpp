// The JSON form of the tool settings record.

#include "tools/tool_settings_json.hpp"

#include <iterator>
#include <span>
#include <string>

namespace mesk::ordra_gui {

namespace {

using brush_engine::BrushParams;
using json::Absent;

// A float codec whose non-finite values are written as the field's default.
// The default is taken at run time: the record holds strings, so it is no
// constant expression.
template <auto Member>
struct DefaultedF32 {
    // The fallback plays no part in reading; it matters only when a value is written.
    static json::Status read(json::Reader& r, float& v) { return r.read_f32(v); }
    static void write(json::Writer& w, float v) {
        // Each member gets its own instantiation and so its own static, filled on the first write
        // and reused afterwards, which saves building a whole settings record for each float. A
        // NaN in clone_size is written as 40, one in clone_opacity as 1.
        static const float fallback = ToolSettings{}.*Member;
        w.f32(v, fallback);
    }
};

// A float field; a non-finite value is written as the field's default.
template <auto Member>
constexpr json::Field<ToolSettings> f32(std::string_view key, Absent absent,
                                        void (*set_absent)(ToolSettings&) = nullptr) {
    // The member is named twice: once to reach the value, and once to give the codec the matching
    // default. Without a set_absent function, a missing optional key leaves the value the record
    // was constructed with.
    return json::field<Member, DefaultedF32<Member>>(key, absent, set_absent);
}

// A field of the brush record, under its brush_ key.
template <auto Member, class C = json::Codec<typename json::detail::member_traits<decltype(Member)>::value>>
constexpr json::Field<ToolSettings> brush_field(std::string_view key, Absent absent,
                                                void (*set_absent)(ToolSettings&) = nullptr) {
    // Built by hand because the value lies one level deeper, in s.brush, while json::field is
    // given members of ToolSettings itself. The lambdas capture nothing: Member and C are template
    // arguments, so each instantiation has its own pair of functions.
    return json::Field<ToolSettings>{
        key,
        [](json::Reader& r, ToolSettings& s) -> json::Status { return C::read(r, s.brush.*Member); },
        [](json::Writer& w, const ToolSettings& s) { C::write(w, s.brush.*Member); },
        absent,
        set_absent,
    };
}

// A float of the brush record; a non-finite value is written as its default.
template <auto Member>
struct DefaultedBrushF32 {
    static json::Status read(json::Reader& r, float& v) { return r.read_f32(v); }
    static void write(json::Writer& w, float v) {
        // The default comes from the brush inside ToolSettings, not from a plain BrushParams,
        // because ToolSettings starts its brush with values of its own. A non-finite size is
        // therefore written as 20 and a non-finite spacing as 0.12.
        static const float fallback = ToolSettings{}.brush.*Member;
        w.f32(v, fallback);
    }
};

// For the float members of the brush. The members color_variant, drawing_angle and time_enabled go
// through brush_field directly, with the codec of their own type.
template <auto Member>
constexpr json::Field<ToolSettings> brush_f32(std::string_view key, Absent absent,
                                              void (*set_absent)(ToolSettings&) = nullptr) {
    return brush_field<Member, DefaultedBrushF32<Member>>(key, absent, set_absent);
}

// Serves brush_cyclic_speed, which sits in ToolSettings itself and so cannot use the brush version
// below. Its default is 0.5, but a file without the key gives 0.
template <auto Member>
void absent_zero(ToolSettings& s) {
    s.*Member = 0.0f;
}

// Three brush values read as 0 when their key is missing, although their
// defaults are not 0; files written before those options existed rely on it.
template <auto Member>
void absent_zero_brush(ToolSettings& s) {
    // Used for color_rate and impasto_angle. Dropping it from their table entries would give older
    // files the current defaults in place of 0.
    s.brush.*Member = 0.0f;
}

// Files written before the live spacing was kept hold the record's old
// default of 1.0 under brush_spacing, a value no one chose: it would bead
// every stroke. Those files lack this key, and their spacing is read as the
// spacing a brush starts with.
struct SpacingKept {
    // The value is read only to move past it and is then discarded, which is why the settings
    // parameter has no name. The presence of the key is the signal: false counts the same as true.
    // A failed read is still reported to the caller.
    static json::Status read(json::Reader& r, ToolSettings&) {
        bool kept = false;
        return r.read_bool(kept);
    }
    // Written as true whatever the settings hold, so a file saved by this code keeps its own
    // brush_spacing on the next load.
    static void write(json::Writer& w, const ToolSettings&) { w.boolean(true); }
    // Replaces whatever brush_spacing gave, not just the old 1.0: in a file without the key, 1.0
    // and 0.3 both become 0.12. It uses the same constant as the record's default, so such a file
    // and a fresh record start with equal spacing.
    static void spacing_not_kept(ToolSettings& s) { s.brush.spacing = kDefaultLiveSpacing; }
};

// Written out as a number instead of being taken from the table, so that adding or losing an entry
// stops the build until the count is changed on purpose.
constexpr std::size_t kFieldCount = 95;

// The written order: declaration order, with the keys added later at the end
// (an array of an older file, shorter, reads them as absent).
const json::Field<ToolSettings> kFields[] = {
    f32<&ToolSettings::clone_size>("clone_size", Absent::Default),
    f32<&ToolSettings::clone_opacity>("clone_opacity", Absent::Default),
    f32<&ToolSettings::clone_hardness>("clone_hardness", Absent::Default),
    f32<&ToolSettings::clone_smooth>("clone_smooth", Absent::Default),
    json::field<&ToolSettings::clone_aligned>("clone_aligned", Absent::Default),
    json::field<&ToolSettings::clone_mirror_x>("clone_mirror_x", Absent::Default),
    json::field<&ToolSettings::clone_mirror_y>("clone_mirror_y", Absent::Default),
    json::field<&ToolSettings::clone_color_match>("clone_color_match", Absent::Default),
    json::field<&ToolSettings::clone_snapshot_on_ctrl_alt_only>("clone_snapshot_on_ctrl_alt_only", Absent::Default),
    json::field<&ToolSettings::clone_color_variation>("clone_color_variation", Absent::Default),
    f32<&ToolSettings::clone_color_variation_amount>("clone_color_variation_amount", Absent::Default),
    brush_f32<&BrushParams::size>("brush_size", Absent::Required),
    brush_f32<&BrushParams::opacity>("brush_opacity", Absent::Required),
    brush_f32<&BrushParams::hardness>("brush_hardness", Absent::Required),
    brush_f32<&BrushParams::flow>("brush_flow", Absent::Required),
    brush_f32<&BrushParams::spacing>("brush_spacing", Absent::Required),
    json::field<&ToolSettings::brush_stabilizer_samples>("brush_stabilizer_samples", Absent::Default),
    json::field<&ToolSettings::brush_velocity_pressure>("brush_velocity_pressure", Absent::Default),
    f32<&ToolSettings::brush_velocity_amount>("brush_velocity_amount", Absent::Default),
    brush_field<&BrushParams::color_variant>("brush_color_variant", Absent::Default),
    brush_f32<&BrushParams::variant_amount>("brush_variant_amount", Absent::Default),
    brush_f32<&BrushParams::angle>("brush_angle", Absent::Default),
    brush_f32<&BrushParams::roundness>("brush_size_variance", Absent::Default),
    f32<&ToolSettings::brush_angle_variance>("brush_angle_variance", Absent::Default),
    json::field<&ToolSettings::brush_cyclic_color>("brush_cyclic_color", Absent::Default),
    f32<&ToolSettings::brush_cyclic_speed>("brush_cyclic_speed", Absent::Default,
                                           &absent_zero<&ToolSettings::brush_cyclic_speed>),
    brush_f32<&BrushParams::jitter_amount>("brush_jitter", Absent::Default),
    brush_f32<&BrushParams::scatter_amount>("brush_scatter", Absent::Default),
    brush_f32<&BrushParams::density>("brush_density", Absent::Default),
    brush_field<&BrushParams::drawing_angle>("brush_drawing_angle", Absent::Default),
    brush_f32<&BrushParams::rotation_random>("brush_rotation_random", Absent::Default),
    brush_field<&BrushParams::time_enabled>("brush_time_enabled", Absent::Default),
    brush_f32<&BrushParams::time_size_start>("brush_time_size_start", Absent::Default),
    brush_f32<&BrushParams::time_size_end>("brush_time_size_end", Absent::Default),
    brush_f32<&BrushParams::time_opacity_start>("brush_time_opacity_start", Absent::Default),
    brush_f32<&BrushParams::time_opacity_end>("brush_time_opacity_end", Absent::Default),
    brush_f32<&BrushParams::time_angle_start>("brush_time_angle_start", Absent::Default),
    brush_f32<&BrushParams::time_angle_end>("brush_time_angle_end", Absent::Default),
    brush_f32<&BrushParams::smudge_rate>("brush_smudge_rate", Absent::Default),
    brush_f32<&BrushParams::color_rate>("brush_color_rate", Absent::Default,
                                        &absent_zero_brush<&BrushParams::color_rate>),
    brush_f32<&BrushParams::paint_thickness>("brush_paint_thickness", Absent::Default),
    brush_f32<&BrushParams::impasto_depth>("brush_impasto_depth", Absent::Default),
    brush_f32<&BrushParams::impasto_angle>("brush_impasto_angle", Absent::Default,
                                           &absent_zero_brush<&BrushParams::impasto_angle>),
    brush_f32<&BrushParams::impasto_altitude>("brush_impasto_altitude", Absent::Default),
    brush_f32<&BrushParams::wetness_deposit>("brush_wetness_deposit", Absent::Default),
    brush_f32<&BrushParams::pickup_rate>("brush_pickup_rate", Absent::Default),
    brush_f32<&BrushParams::pigment_mix>("brush_pigment_mix", Absent::Default),
    brush_f32<&BrushParams::streak_preservation>("brush_streak_preservation", Absent::Default),
    brush_f32<&BrushParams::drying_half_life_secs>("brush_drying_half_life", Absent::Default),
    f32<&ToolSettings::eraser_size>("eraser_size", Absent::Required),
    f32<&ToolSettings::eraser_opacity>("eraser_opacity", Absent::Required),
    f32<&ToolSettings::pen_size>("pen_size", Absent::Required),
    f32<&ToolSettings::pen_opacity>("pen_opacity", Absent::Required),
    f32<&ToolSettings::spray_radius>("spray_radius", Absent::Required),
    f32<&ToolSettings::spray_opacity>("spray_opacity", Absent::Required),
    f32<&ToolSettings::recolor_size>("recolor_size", Absent::Default),
    f32<&ToolSettings::recolor_opacity>("recolor_opacity", Absent::Default),
    f32<&ToolSettings::recolor_hardness>("recolor_hardness", Absent::Default),
    f32<&ToolSettings::recolor_tolerance>("recolor_tolerance", Absent::Default),
    json::field<&ToolSettings::recolor_sample_size>("recolor_sample_size", Absent::Default),
    json::field<&ToolSettings::recolor_preserve_alpha>("recolor_preserve_alpha", Absent::Default),
    json::field<&ToolSettings::recolor_single_sample>("recolor_single_sample", Absent::Default),
    json::field<&ToolSettings::recolor_complete_partial>("recolor_complete_partial", Absent::Default),
    json::field<&ToolSettings::recolor_mode>("recolor_mode", Absent::Default),
    json::field<&ToolSettings::recolor_contiguous>("recolor_contiguous", Absent::Default),
    f32<&ToolSettings::red_eye_size>("red_eye_size", Absent::Default),
    f32<&ToolSettings::red_eye_opacity>("red_eye_opacity", Absent::Default),
    f32<&ToolSettings::red_eye_tolerance>("red_eye_tolerance", Absent::Default),
    f32<&ToolSettings::spot_size>("spot_size", Absent::Default),
    f32<&ToolSettings::spot_opacity>("spot_opacity", Absent::Default),
    f32<&ToolSettings::gradient_opacity>("gradient_opacity", Absent::Required),
    f32<&ToolSettings::flood_fill_tolerance>("flood_fill_tolerance", Absent::Required),
    f32<&ToolSettings::magic_wand_tolerance>("magic_wand_tolerance", Absent::Required),
    f32<&ToolSettings::select_feather>("select_feather", Absent::Required),
    f32<&ToolSettings::text_size>("text_size", Absent::Required),
    f32<&ToolSettings::vector_stroke_width>("vector_stroke_width", Absent::Required),
    f32<&ToolSettings::vector_opacity>("vector_opacity", Absent::Required),
    json::field<&ToolSettings::vector_fill>("vector_fill", Absent::Default),
    f32<&ToolSettings::vector_radius>("vector_radius", Absent::Default),
    json::field<&ToolSettings::vector_points>("vector_points", Absent::Default),
    json::field<&ToolSettings::vector_sides>("vector_sides", Absent::Default),
    f32<&ToolSettings::spray_particle_size>("spray_particle_size", Absent::Default),
    json::field<&ToolSettings::spray_density>("spray_density", Absent::Default),
    json::field<&ToolSettings::gradient_type>("gradient_type", Absent::Default),
    json::field<&ToolSettings::selection_contiguous>("selection_contiguous", Absent::Default),
    json::field<&ToolSettings::selection_anti_alias>("selection_anti_alias", Absent::Default),
    json::field<&ToolSettings::text_font>("text_font", Absent::Default),
    f32<&ToolSettings::text_angle>("text_angle", Absent::Default),
    json::field<&ToolSettings::text_origin, json::UnitEnum<kTextOriginNames>>("text_origin", Absent::Default),
    f32<&ToolSettings::vector_angle>("vector_angle", Absent::Default),
    json::field<&ToolSettings::tool_apply_to_new_layer>("tool_apply_to_new_layer", Absent::Default),
    json::field<&ToolSettings::last_active_tool>("last_active_tool", Absent::Required),
    json::Field<ToolSettings>{"brush_spacing_kept", &SpacingKept::read, &SpacingKept::write, Absent::Default,
                              &SpacingKept::spacing_not_kept},
    json::field<&ToolSettings::brush_style>("brush_style", Absent::Default),
    json::field<&ToolSettings::brush_preset>("brush_preset", Absent::Default),
};
// This checks only the number of entries. A new member of ToolSettings without an entry still
// compiles, but it is not saved and comes back as its default. Its entry belongs at the end of the
// table: one placed in the middle would shift the later values of an older file stored as an
// array.
static_assert(std::size(kFields) == kFieldCount);

constexpr std::string_view kExpecting = "struct ToolSettings";

// Reading and writing share this one form, so a key keeps the same name, place and codec in both
// directions.
const json::RecordForm<ToolSettings> kForm{kExpecting, kFields};

}  // namespace

// Starts from a default record and fills it from the table. Ranges and names are not checked here:
// a brush_size_variance of 0 stays 0 in the record and becomes a roundness of 1 only in
// apply_tool_settings, which also turns an unknown brush_style into the start brush. A
// last_active_tool that matches no tool leaves the live tool as it was.
std::expected<ToolSettings, json::Error> settings_json_read_tool_settings(json::Reader& r) {
    ToolSettings out;
    // On failure the caller gets the error alone; the partly filled record is dropped, so settings
    // read halfway cannot reach the tools.
    if (auto st = json::read_record(r, kForm, out); !st) return std::unexpected(r.fix(std::move(st.error())));
    return out;
}

// Writes the record as it stands and does not look at the live tool state. capture_tool_settings
// has to run first, or brush changes made since the last capture are missing from the output.
void settings_json_write_tool_settings(json::Writer& w, const ToolSettings& settings) {
    json::write_record(w, kForm, settings);
}

}  // namespace mesk::ordra_gui
