// The tool-setting messages: each stores one value, clamped where its range
// needs it, and writes the settings at once; plus drying the wet paint,
// forgetting the Recolor source and resetting every tool setting.
#include "app/handlers.hpp"
#include "settings/control_ranges.hpp"
#include "document/document_tab.hpp"
#include "messages/tool_settings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>

namespace mesk::ordra_gui::handlers {

namespace {

using brush_engine::BrushParams;

// Way L: the live field, then capture and write.
template <class T>
ui::Task live(App& app, T ToolState::*field, T v) {
    // The order matters: the capture takes the live state into the settings and the save writes
    // those. Capturing before the assignment would save the previous value.
    app.tool_state.*field = v;
    app.settings.capture_tool_settings(app.tool_state);
    app.save_settings();
    return app.finish_update();
}

// A parameter of the live brush.
template <class T>
ui::Task live(App& app, T BrushParams::*field, T v) {
    // The member pointer's class picks between this overload and the one above. In both, T is
    // deduced from the field and from the value, so the two types must match exactly.
    app.tool_state.brush.*field = v;
    app.settings.capture_tool_settings(app.tool_state);
    app.save_settings();
    return app.finish_update();
}

// Way S: the stored setting alone, then write.
template <class T>
ui::Task stored(App& app, T ToolSettings::*field, T v) {
    // Leaves the live tool state alone. A setting that the live brush must also follow needs its
    // own handler, as the Red Eye and Spot sizes have.
    app.settings.tool_settings.*field = v;
    app.save_settings();
    return app.finish_update();
}

// Way B: both places, then write without a capture.
ui::Task both(App& app, float ToolState::*live_field, float ToolSettings::*stored_field, float v) {
    // With the same value in both places there is nothing to capture, and a later capture finds
    // the live field already in step.
    app.tool_state.*live_field = v;
    app.settings.tool_settings.*stored_field = v;
    app.save_settings();
    return app.finish_update();
}

// The plain setters, one row each: the message's value goes to one field,
// the live one (Way L) for the tool state and the brush, the stored one (Way
// S) for the tool settings; a row marked kWithin keeps it within its
// control's range. The setters below this table do more than that.
enum class Range : bool { Raw, Within };
inline constexpr Range kWithin = Range::Within;

// The field is a compile-time member pointer, so a row carries the record it belongs to and its
// value type as well as the place to write.
template <class Message, auto Field, Range R = Range::Raw>
struct Plain {
    using message = Message;
    static constexpr auto field = Field;
    static constexpr Range range = R;
};

// clang-format off: one row a line
using PlainSetters = std::tuple<
    Plain<msg::SetBrushOpacity, &BrushParams::opacity>,
    Plain<msg::SetBrushHardness, &BrushParams::hardness>,
    Plain<msg::SetBrushFlow, &BrushParams::flow, kWithin>,
    Plain<msg::SetBrushVelocityPressure, &ToolSettings::brush_velocity_pressure>,
    Plain<msg::SetBrushColorVariant, &BrushParams::color_variant>,
    Plain<msg::SetBrushVariantAmount, &BrushParams::variant_amount>,
    Plain<msg::SetBrushAngle, &BrushParams::angle>,
    Plain<msg::SetBrushAngleVariance, &ToolState::brush_angle_variance>,
    Plain<msg::SetBrushJitter, &BrushParams::jitter_amount, kWithin>,
    Plain<msg::SetBrushScatter, &BrushParams::scatter_amount, kWithin>,
    Plain<msg::SetBrushDensity, &BrushParams::density, kWithin>,
    Plain<msg::SetBrushDrawingAngle, &BrushParams::drawing_angle>,
    Plain<msg::SetBrushRotationRandom, &BrushParams::rotation_random, kWithin>,
    Plain<msg::SetBrushTimeEnabled, &BrushParams::time_enabled>,
    Plain<msg::SetBrushTimeSizeStart, &BrushParams::time_size_start, kWithin>,
    Plain<msg::SetBrushTimeSizeEnd, &BrushParams::time_size_end, kWithin>,
    Plain<msg::SetBrushTimeOpacityStart, &BrushParams::time_opacity_start, kWithin>,
    Plain<msg::SetBrushTimeOpacityEnd, &BrushParams::time_opacity_end, kWithin>,
    Plain<msg::SetBrushTimeAngleStart, &BrushParams::time_angle_start>,
    Plain<msg::SetBrushTimeAngleEnd, &BrushParams::time_angle_end>,
    Plain<msg::SetBrushSmudgeRate, &BrushParams::smudge_rate, kWithin>,
    Plain<msg::SetBrushColorRate, &BrushParams::color_rate, kWithin>,
    Plain<msg::SetBrushPaintThickness, &BrushParams::paint_thickness, kWithin>,
    Plain<msg::SetBrushImpastoDepth, &BrushParams::impasto_depth, kWithin>,
    Plain<msg::SetBrushImpastoAngle, &BrushParams::impasto_angle>,
    Plain<msg::SetBrushImpastoAltitude, &BrushParams::impasto_altitude, kWithin>,
    Plain<msg::SetBrushWetnessDeposit, &BrushParams::wetness_deposit, kWithin>,
    Plain<msg::SetBrushPickupRate, &BrushParams::pickup_rate, kWithin>,
    Plain<msg::SetBrushPigmentMix, &BrushParams::pigment_mix, kWithin>,
    Plain<msg::SetBrushStreakPreservation, &BrushParams::streak_preservation, kWithin>,
    Plain<msg::SetBrushDryingHalfLife, &BrushParams::drying_half_life_secs, kWithin>,
    Plain<msg::SetRecolorSize, &ToolSettings::recolor_size, kWithin>,
    Plain<msg::SetRecolorOpacity, &ToolSettings::recolor_opacity, kWithin>,
    Plain<msg::SetRecolorHardness, &ToolSettings::recolor_hardness, kWithin>,
    Plain<msg::SetRecolorTolerance, &ToolSettings::recolor_tolerance, kWithin>,
    Plain<msg::SetRecolorPreserveAlpha, &ToolSettings::recolor_preserve_alpha>,
    Plain<msg::SetRecolorSingleSample, &ToolSettings::recolor_single_sample>,
    Plain<msg::SetRecolorCompletePartial, &ToolSettings::recolor_complete_partial>,
    Plain<msg::SetRecolorMode, &ToolSettings::recolor_mode>,
    Plain<msg::SetRecolorContiguous, &ToolSettings::recolor_contiguous>,
    Plain<msg::SetRedEyeOpacity, &ToolSettings::red_eye_opacity, kWithin>,
    Plain<msg::SetRedEyeTolerance, &ToolSettings::red_eye_tolerance, kWithin>,
    Plain<msg::SetSpotOpacity, &ToolSettings::spot_opacity, kWithin>,
    Plain<msg::SetFloodFillTolerance, &ToolSettings::flood_fill_tolerance>,
    Plain<msg::SetMagicWandTolerance, &ToolSettings::magic_wand_tolerance>,
    Plain<msg::SetSelectionContiguous, &ToolSettings::selection_contiguous>,
    Plain<msg::SetSelectionAntiAlias, &ToolSettings::selection_anti_alias>,
    Plain<msg::SetSelectFeather, &ToolSettings::select_feather>,
    Plain<msg::SetSprayParticleSize, &ToolSettings::spray_particle_size>,
    Plain<msg::SetSprayDensity, &ToolSettings::spray_density>,
    Plain<msg::SetGradientType, &ToolSettings::gradient_type>,
    Plain<msg::SetGradientOpacity, &ToolSettings::gradient_opacity, kWithin>>;
// clang-format on

template <class M, class... Rows>
constexpr int rows_of = (0 + ... + int(std::is_same_v<M, typename Rows::message>));
template <class... Rows>
constexpr bool each_message_once(std::tuple<Rows...>*) {
    // Counts, for each row, the rows that name the same message. A row counts itself, so 1 is
    // right, and a message listed twice gives 2 and fails.
    return ((rows_of<typename Rows::message, Rows...> == 1) && ...);
}
// The null pointer only carries the tuple's type and is not read. Without this check row_of would
// take the first of two rows and silently ignore the second.
static_assert(each_message_once(static_cast<PlainSetters*>(nullptr)), "a message has two rows");

// The row of a message; void when it has none.
template <class M, class Rows>
struct row_of;
// The end of the list: no row matched, and handle() takes void as the sign to call a setting()
// overload.
template <class M>
struct row_of<M, std::tuple<>> {
    using type = void;
};
// Takes the first row whose message is M, otherwise the result for the remaining rows. The
// remainder is worked out even after a match, so the recursion always reaches the empty tuple.
template <class M, class Row, class... Rest>
struct row_of<M, std::tuple<Row, Rest...>> {
    using type = std::conditional_t<std::is_same_v<typename Row::message, M>, Row,
                                    typename row_of<M, std::tuple<Rest...>>::type>;
};

// Turns a row into one of the storing ways above: fields of ToolSettings go to stored(), fields of
// the brush or the tool state to live().
template <Range R, class Record, class T>
ui::Task set_plain(App& app, T Record::*field, T v) {
    // Being if constexpr, this compiles within_control only for rows marked kWithin, so a Raw
    // row's field needs no range of its own.
    if constexpr (R == Range::Within) v = within_control(field, v);
    if constexpr (std::is_same_v<Record, ToolSettings>) return stored(app, field, v);
    else return live(app, field, v);
}

// Declared without a body because it is used only inside decltype, to read the value type off a
// member pointer.
template <class Record, class T>
T value_type_of(T Record::*);

template <class Row, class M>
ui::Task set_by_row(App& app, const M& m) {
    using T = decltype(value_type_of(Row::field));
    // The message's number may have another type than the field, and stored() and live() accept
    // only an exact match. The Magic Wand tolerance, for one, is stored as a float though its
    // slider sends a whole number.
    return set_plain<Row::range>(app, Row::field, static_cast<T>(m.value));
}

// Does by hand what both() does, since the spacing sits in the brush record inside each of the two
// places. The value is kept as sent, with no range applied.
ui::Task setting(App& app, msg::SetBrushSpacing& m) {
    app.tool_state.brush.spacing = app.settings.tool_settings.brush.spacing = m.value;
    app.save_settings();
    return app.finish_update();
}
ui::Task setting(App& app, msg::SetBrushStabilizerSamples& m) {
    // Only the top is limited: 200 becomes 64, and 0 passes through.
    return stored(app, &ToolSettings::brush_stabilizer_samples, std::min<std::uint8_t>(m.value, 64));
}
ui::Task setting(App& app, msg::SetBrushVelocityAmount& m) {
    // The range belongs to the stored field, and the one limited value goes to both places so that
    // they cannot differ.
    return both(app, &ToolState::brush_velocity_amount, &ToolSettings::brush_velocity_amount,
                within_control(&ToolSettings::brush_velocity_amount, m.value));
}
// The Roundness control: the live tip's roundness, within the control's range.
ui::Task setting(App& app, msg::SetBrushSizeVariance& m) {
    // Not-a-number is tested first because std::clamp would return it unchanged; it becomes 1. A
    // value of 0 is raised to 0.01, so the roundness never reaches zero.
    return live(app, &BrushParams::roundness, std::isnan(m.value) ? 1.0f : std::clamp(m.value, 0.01f, 1.0f));
}
ui::Task setting(App& app, msg::SetBrushCyclicColor& m) {
    // The engine has its own switch, set here for the active document only. With no document open
    // the value still reaches the live state and the settings.
    if (!app.documents.empty()) app.active_tab().engine.rainbow_enabled = m.value;
    return live(app, &ToolState::brush_cyclic_color, m.value);
}
ui::Task setting(App& app, msg::SetBrushCyclicSpeed& m) {
    // The engine gets the usable step; the setting keeps what was sent.
    if (!app.documents.empty()) app.active_tab().engine.rainbow_hue_step = controls::kCyclicSpeed.clamp(m.value);
    // Since the unclamped speed is kept, code that shows or uses it has to clamp it again, as the
    // Spray section does.
    return live(app, &ToolState::brush_cyclic_speed, m.value);
}

ui::Task setting(App& app, msg::DryPaintLayer&) {
    if (!app.documents.empty()) {
        DocumentTab& tab = app.active_tab();
        // Only when the engine reports that it did something is the change noted and the composite
        // and panels refreshed. Otherwise, or without a document, nothing is marked as changed.
        if (tab.engine.dry_paint_layer()) {
            tab.note_change();
            tab.render_composite_region();
            tab.panel_cache_refresh();
            app.invalidate_panels();
        }
    }
    return app.finish_update();
}

// The cap comes before the lowest bit is set: 0 gives 1, 8 gives 9 and 100 gives 31. As 31 is odd
// already, setting the bit cannot pass the cap.
ui::Task setting(App& app, msg::SetRecolorSampleSize& m) {
    // An odd side of 1..31: the sampled square has a centre pixel.
    return stored(app, &ToolSettings::recolor_sample_size, std::min<std::uint32_t>(m.value, 31) | 1u);
}

ui::Task setting(App& app, msg::ClearRecolorSource&) {
    // What a locked-source session painted becomes its history entry before
    // the session is forgotten.
    app.finish_recolor_session();
    // The locked source belongs to the app and not to the tool settings, so nothing is saved here.
    app.recolor_source.reset();
    app.drop_recolor_session();
    return app.finish_update();
}

ui::Task setting(App& app, msg::SetRedEyeSize& m) {
    const float v = within_control(&ToolSettings::red_eye_size, m.value);
    // The live brush size is changed only while this tool is active; at other times it is the size
    // of another tool's brush. The setting is stored in either case.
    if (app.tool_state.tool.kind == protocol::ToolKind::RedEyeRemoval) app.tool_state.brush.size = v;
    return stored(app, &ToolSettings::red_eye_size, v);
}
ui::Task setting(App& app, msg::SetSpotSize& m) {
    const float v = within_control(&ToolSettings::spot_size, m.value);
    // The same rule as for Red Eye: a size set while another tool is active waits in the settings
    // and leaves the live brush as it is.
    if (app.tool_state.tool.kind == protocol::ToolKind::SpotRemoval) app.tool_state.brush.size = v;
    return stored(app, &ToolSettings::spot_size, v);
}

ui::Task setting(App& app, msg::ResetToolSettings&) {
    // Brings the settings up to date with the live state first, so that anything the reset leaves
    // alone is not applied back from an older capture.
    app.settings.capture_tool_settings(app.tool_state);
    app.settings.tool_settings.reset_to_defaults();
    // The size and angle entries are separate strings that do not follow the settings, so they are
    // rewritten from the new defaults.
    app.text_size_input = format_trimmed_number(app.settings.tool_settings.text_size);
    app.text_angle_input = format_trimmed_number(app.settings.tool_settings.text_angle);
    // The live state must take the defaults too. Otherwise the next live() call would capture the
    // old values and save them over the reset ones.
    app.settings.apply_tool_settings(app.tool_state);
    // The active document's engine is given the tool again, now from the reset state.
    if (!app.documents.empty()) app.active_tab().engine.set_active_tool(app.tool_state.tool);
    app.apply_clone_settings_to_document();
    app.save_settings();
    app.invalidate_panels();
    return app.finish_update();
}

ui::Task setting(App& app, msg::SetTolerance& m) {
    // One message sets both tolerances. This line only assigns; the stored() call below saves the
    // settings once with both values in them.
    app.settings.tool_settings.flood_fill_tolerance = m.value;
    return stored(app, &ToolSettings::magic_wand_tolerance, static_cast<float>(m.value));
}

}  // namespace

ui::Task handle(App& app, group::ToolSettings& m) {
    // The choice between table and overload is made at compile time for each message type. A
    // message with neither a row nor a setting() overload does not compile, and one with both
    // would use its row.
    return std::visit(
        [&](auto& message) {
            using Row = typename row_of<std::decay_t<decltype(message)>, PlainSetters>::type;
            if constexpr (std::is_void_v<Row>) return setting(app, message);
            else return set_by_row<Row>(app, message);
        },
        m);
}

}  // namespace mesk::ordra_gui::handlers
