// The tool-setting, clone and brush messages through App::update: clamps,
// where each value lands, and the actions of the Tool Settings panel.
#include "test_support.hpp"

#include "panels/canvas/canvas_view.hpp"
#include "panels/canvas/input.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/brush_engine/preset_catalogues.hpp>
#include <mesk/support/files.hpp>

#include <algorithm>
#include <functional>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace mesk::ordra_gui {
namespace {

using test::boot;
using protocol::Tool;
using protocol::ToolKind;
using test::drag;
using test::press;
using namespace std::string_view_literals;
using brush_engine::BrushStyle;

// Size in pixels of the picture that boot_picture writes and opens.
constexpr std::uint32_t W = 64, H = 48;

// Starts an app on a freshly written picture. The directory name keeps the scratch files of
// different tests apart.
App boot_picture(std::string_view dir) {
    App app = std::move(App::create(test::write_png(test::scratch_dir(std::string(dir)) / "p.png", W, H), std::nullopt).first);
    // Sets the canvas's upload ticket by hand. The presses in this file all come after such a
    // store, made either here or in the test itself.
    canvas::shader_canvas_for(app.active_tab(), 0, 0, false).upload_ticket->store(true);
    return app;
}

std::size_t history_size(App& app) { return app.active_tab().engine.document.history.size(); }
// Gives an empty string for an empty history, since size() - 1 would wrap round to a huge index
// there.
std::string last_entry(App& app) {
    const auto& h = app.active_tab().engine.document.history;
    return h.size() ? h.entry(h.size() - 1).name() : std::string();
}

// Each message is sent with a value outside its range where it has one, and the result is read
// from the live tool state, the settings or both. The last step compares the settings file with
// memory.
TEST(ToolSettingMessages, ClampsAndPlaces) {
    App app = boot();
    // A reference, so it shows the settings as they are after each update.
    const ToolSettings& s = app.settings.tool_settings;
    app.update(msg::SetBrushDensity{0.1f});
    EXPECT_FLOAT_EQ(app.tool_state.brush.density, 0.2f);
    EXPECT_FLOAT_EQ(s.brush.density, 0.2f);  // captured
    app.update(msg::SetBrushDensity{5.0f});
    EXPECT_FLOAT_EQ(app.tool_state.brush.density, 3.0f);
    app.update(msg::SetBrushImpastoAltitude{120.0f});
    EXPECT_FLOAT_EQ(app.tool_state.brush.impasto_altitude, 90.0f);
    app.update(msg::SetBrushDryingHalfLife{500.0f});
    EXPECT_FLOAT_EQ(app.tool_state.brush.drying_half_life_secs, 120.0f);
    app.update(msg::SetBrushStabilizerSamples{200});
    EXPECT_EQ(s.brush_stabilizer_samples, 64);
    app.update(msg::SetBrushSpacing{0.3f});
    EXPECT_FLOAT_EQ(s.brush.spacing, 0.3f);
    EXPECT_FLOAT_EQ(app.tool_state.brush.spacing, 0.3f);
    app.update(msg::SetBrushVelocityPressure{true});
    EXPECT_TRUE(s.brush_velocity_pressure);
    app.update(msg::SetBrushOpacity{1.7f});  // stored as sent
    EXPECT_FLOAT_EQ(app.tool_state.brush.opacity, 1.7f);

    // Sample sizes are kept odd and between 1 and 31: 4 moves up to 5, 0 becomes 1, 100 is cut to
    // 31, and 9 is already valid and stays.
    const std::pair<std::uint32_t, std::uint32_t> samples[] = {{4, 5}, {0, 1}, {100, 31}, {9, 9}};
    for (const auto& [sent, stored] : samples) {
        app.update(msg::SetRecolorSampleSize{sent});
        EXPECT_EQ(s.recolor_sample_size, stored) << sent;
    }
    // One tolerance message sets both the flood fill and the magic wand, so the two settings have
    // to agree afterwards.
    app.update(msg::SetTolerance{40});
    EXPECT_FLOAT_EQ(s.flood_fill_tolerance, 40.0f);
    EXPECT_FLOAT_EQ(s.magic_wand_tolerance, 40.0f);
    app.update(msg::SetRedEyeTolerance{0.0f});
    EXPECT_FLOAT_EQ(s.red_eye_tolerance, 0.01f);
    // The setter keeps the range the slider shows and the loader restores.
    app.update(msg::SetRedEyeTolerance{0.9f});
    EXPECT_FLOAT_EQ(s.red_eye_tolerance, 0.5f);
    app.update(msg::SetGradientOpacity{1.5f});
    EXPECT_FLOAT_EQ(s.gradient_opacity, 1.0f);
    app.update(msg::SetGradientOpacity{0.25f});
    EXPECT_FLOAT_EQ(s.gradient_opacity, 0.25f);

    // The file holds what memory holds (reading it brings values within their
    // controls again).
    const auto reread = AppSettings::from_json(mesk::files::read_text_file(settings_path(), 1 << 20).value_or(""));
    // Stops the test here when the file does not parse, because the next line dereferences the
    // result. A file that cannot be read counts as empty text.
    ASSERT_TRUE(reread) << reread.error();
    EXPECT_EQ(reread->tool_settings, s);
}

// The speed is kept as sent in the tool state and in the settings, but the engine holds it as a
// hue step with a different number: 10 sent gives a step of 5.
TEST(ToolSettingMessages, CyclicColourReachesTheActiveEngine) {
    App app = boot();
    app.update(msg::SetBrushCyclicSpeed{10.0f});
    EXPECT_FLOAT_EQ(app.tool_state.brush_cyclic_speed, 10.0f);
    EXPECT_FLOAT_EQ(app.settings.tool_settings.brush_cyclic_speed, 10.0f);
    EXPECT_FLOAT_EQ(app.active_tab().engine.rainbow_hue_step, 5.0f);
    app.update(msg::SetBrushCyclicColor{true});
    EXPECT_TRUE(app.active_tab().engine.rainbow_enabled);
    EXPECT_TRUE(app.tool_state.brush_cyclic_color);
}

// The red-eye and spot sizes have settings of their own. The live brush size follows them only
// while the matching tool is selected, so a change made under another tool must not resize the
// current brush.
TEST(ToolSettingMessages, RetouchSizesReachTheLiveSizeOnlyWithTheirTool) {
    App app = boot();
    const float live = app.tool_state.brush.size;
    app.update(msg::SetRedEyeSize{50.0f});
    EXPECT_FLOAT_EQ(app.settings.tool_settings.red_eye_size, 50.0f);
    EXPECT_FLOAT_EQ(app.tool_state.brush.size, live);
    app.update(msg::SelectTool{Tool{ToolKind::RedEyeRemoval}});
    app.update(msg::SetRedEyeSize{60.0f});
    EXPECT_FLOAT_EQ(app.tool_state.brush.size, 60.0f);
    app.update(msg::SelectTool{Tool{ToolKind::SpotRemoval}});
    // 900 is cut to 500 before it is stored, so the setting and the live size both get the clamped
    // value.
    app.update(msg::SetSpotSize{900.0f});
    EXPECT_FLOAT_EQ(app.settings.tool_settings.spot_size, 500.0f);
    EXPECT_FLOAT_EQ(app.tool_state.brush.size, 500.0f);
}

// Reset puts the values back but keeps an ordinary tool such as the clone stamp selected.
TEST(ToolSettingMessages, ResetKeepsTheToolAndRewritesTheTextEntries) {
    App app = boot();
    app.update(msg::SelectTool{Tool{ToolKind::CloneStamp}});
    // 99 and the jitter of 0.5 differ from the values expected after the reset (40 and 0), so the
    // checks can tell that something was put back.
    app.update(msg::SetCloneSize{99.0f});
    app.update(msg::SetBrushJitter{0.5f});
    // The fields are written directly, without a message, to imitate entries left half typed. "-"
    // is not a number, so the reset has to replace the text itself and not only the setting behind
    // it.
    app.text_size_input = "71";
    app.text_angle_input = "-";
    app.update(msg::ResetToolSettings{});
    EXPECT_EQ(app.tool_state.tool, Tool{ToolKind::CloneStamp});
    EXPECT_EQ(app.text_size_input, "24");
    EXPECT_EQ(app.text_angle_input, "0");
    EXPECT_FLOAT_EQ(app.settings.tool_settings.clone_size, 40.0f);
    EXPECT_FLOAT_EQ(app.tool_state.brush.jitter_amount, 0.0f);
    // The engine has its own copy of the clone settings, which the reset must refresh too.
    EXPECT_FLOAT_EQ(app.active_tab().engine.clone_stamp.settings.size, 40.0f);

    // These tools are the exception: a reset while one of them is selected goes back to the Brush.
    for (ToolKind smart : {ToolKind::SmartPatch, ToolKind::AiObjectRemoval, ToolKind::SmartSelect, ToolKind::VisionSelect}) {
        app.update(msg::SelectTool{Tool{smart}});
        app.update(msg::ResetToolSettings{});
        EXPECT_EQ(app.tool_state.tool, Tool{ToolKind::Brush}) << static_cast<int>(smart);
    }
}

// Every brush value the panels set is the one the next start paints with:
// sent through its message, written to the settings file, read back by a
// fresh App.
TEST(ToolSettingMessages, EveryBrushValueComesBackAfterARestart) {
    using P = brush_engine::BrushParams;
    // One value to check: how to send it, how to read it from the live state, and the number
    // expected. Flags are read as 0 or 1 so that they fit the same row type as the sliders.
    struct Row {
        std::function<void(App&)> send;
        std::function<float(const App&)> live;
        float sent;
    };
    // The message argument only supplies its type. The row builds a new message of that type
    // around v each time it is sent, and reads the value back through the member pointer.
    auto f32 = [](auto message, float P::*field, float v) {
        return Row{[=](App& a) { a.update(decltype(message){v}); },
                   [=](const App& a) { return a.tool_state.brush.*field; }, v};
    };
    // Flags are only sent as true, so this works for flags that start out false; the check before
    // sending enforces that.
    auto flag = [](auto message, bool P::*field) {
        return Row{[=](App& a) { a.update(decltype(message){true}); },
                   [=](const App& a) { return a.tool_state.brush.*field ? 1.0f : 0.0f; }, 1.0f};
    };
    // Each number has to lie within its control's range, because the rows expect it back
    // unchanged, and it has to differ from the starting value. Size, velocity and the two cyclic
    // values have written-out rows because their messages or fields do not fit the helpers.
    std::vector<std::pair<const char*, Row>> rows = {
        {"Size", Row{[](App& a) { a.update(msg::SetToolSize{37.0f}); },
                     [](const App& a) { return a.tool_state.brush.size; }, 37.0f}},
        {"Opacity", f32(msg::SetBrushOpacity{}, &P::opacity, 0.45f)},
        {"Hardness", f32(msg::SetBrushHardness{}, &P::hardness, 0.35f)},
        {"Flow", f32(msg::SetBrushFlow{}, &P::flow, 0.55f)},
        {"Spacing", f32(msg::SetBrushSpacing{}, &P::spacing, 0.42f)},
        {"Variant Amount", f32(msg::SetBrushVariantAmount{}, &P::variant_amount, 0.3f)},
        {"Angle", f32(msg::SetBrushAngle{}, &P::angle, 0.7f)},
        {"Roundness", f32(msg::SetBrushSizeVariance{}, &P::roundness, 0.4f)},
        {"Jitter", f32(msg::SetBrushJitter{}, &P::jitter_amount, 0.6f)},
        {"Scatter", f32(msg::SetBrushScatter{}, &P::scatter_amount, 0.65f)},
        {"Density", f32(msg::SetBrushDensity{}, &P::density, 1.7f)},
        {"Rotation Random", f32(msg::SetBrushRotationRandom{}, &P::rotation_random, 0.25f)},
        {"Size Start", f32(msg::SetBrushTimeSizeStart{}, &P::time_size_start, 0.5f)},
        {"Size End", f32(msg::SetBrushTimeSizeEnd{}, &P::time_size_end, 2.0f)},
        {"Opacity Start", f32(msg::SetBrushTimeOpacityStart{}, &P::time_opacity_start, 0.3f)},
        {"Opacity End", f32(msg::SetBrushTimeOpacityEnd{}, &P::time_opacity_end, 0.8f)},
        {"Angle Start", f32(msg::SetBrushTimeAngleStart{}, &P::time_angle_start, 0.2f)},
        {"Angle End", f32(msg::SetBrushTimeAngleEnd{}, &P::time_angle_end, 1.1f)},
        {"Smudge", f32(msg::SetBrushSmudgeRate{}, &P::smudge_rate, 0.35f)},
        {"Color Mix", f32(msg::SetBrushColorRate{}, &P::color_rate, 0.6f)},
        {"Paint Thickness", f32(msg::SetBrushPaintThickness{}, &P::paint_thickness, 0.5f)},
        {"Impasto Depth", f32(msg::SetBrushImpastoDepth{}, &P::impasto_depth, 0.4f)},
        {"Impasto Angle", f32(msg::SetBrushImpastoAngle{}, &P::impasto_angle, 120.0f)},
        {"Impasto Altitude", f32(msg::SetBrushImpastoAltitude{}, &P::impasto_altitude, 30.0f)},
        {"Wetness Deposit", f32(msg::SetBrushWetnessDeposit{}, &P::wetness_deposit, 0.55f)},
        {"Pickup Rate", f32(msg::SetBrushPickupRate{}, &P::pickup_rate, 0.45f)},
        {"Pigment Mix", f32(msg::SetBrushPigmentMix{}, &P::pigment_mix, 0.35f)},
        {"Streak Preservation", f32(msg::SetBrushStreakPreservation{}, &P::streak_preservation, 0.25f)},
        {"Drying Time", f32(msg::SetBrushDryingHalfLife{}, &P::drying_half_life_secs, 30.0f)},
        {"Color Variant", flag(msg::SetBrushColorVariant{}, &P::color_variant)},
        {"Drawing Angle", flag(msg::SetBrushDrawingAngle{}, &P::drawing_angle)},
        {"Time Dynamics", flag(msg::SetBrushTimeEnabled{}, &P::time_enabled)},
        {"Velocity Amount", Row{[](App& a) { a.update(msg::SetBrushVelocityAmount{0.8f}); },
                                [](const App& a) { return a.tool_state.brush_velocity_amount; }, 0.8f}},
        {"Cyclic Speed", Row{[](App& a) { a.update(msg::SetBrushCyclicSpeed{2.5f}); },
                             [](const App& a) { return a.tool_state.brush_cyclic_speed; }, 2.5f}},
        {"Cyclic Color", Row{[](App& a) { a.update(msg::SetBrushCyclicColor{true}); },
                             [](const App& a) { return a.tool_state.brush_cyclic_color ? 1.0f : 0.0f; }, 1.0f}},
    };
    {
        // All rows are sent to one app before the restart. The second loop then also catches a
        // value that a later message overwrote.
        App app = boot();
        for (auto& [name, row] : rows) {
            // A value equal to the starting one would come back after a restart even when it was
            // never saved, so the test stops here with a hint.
            ASSERT_NE(row.live(app), row.sent) << name << ": pick a value the brush does not start with";
            row.send(app);
            ASSERT_FLOAT_EQ(row.live(app), row.sent) << name;
        }
    }
    // The first app is gone by now, and the settings file is the only link between the two.
    // Calling boot() a second time must therefore leave that file in place.
    const App app = boot();  // the next start reads the file
    for (const auto& [name, row] : rows) EXPECT_FLOAT_EQ(row.live(app), row.sent) << name;
}

// The chosen brush comes back too: a style chosen alone, or a preset with
// the values the user changed after choosing it (not the preset's own).
TEST(ToolSettingMessages, TheChosenBrushComesBackAfterARestartAsTheUserLeftIt) {
    // Any built-in preset would do, provided its brush type is not the default one. The default
    // would look the same as nothing having been restored, which the last check of this block
    // rules out.
    const auto presets = brush_engine::builtin_paint_presets();
    ASSERT_FALSE(presets.empty());
    const brush_engine::BrushPreset& preset = presets.front();
    const auto preset_type = static_cast<BrushType>(brush_engine::brush_type_for_style(preset.style));
    ASSERT_NE(preset_type, BrushType::Default);
    {
        App app = boot();
        // The preset goes first because choosing it writes its own opacity and size. Sent the
        // other way round, the user's 0.37 and 61 would be lost.
        app.update(msg::SelectBrushPreset{preset});
        app.update(msg::SetBrushOpacity{0.37f});
        app.update(msg::SetToolSize{61.0f});
    }
    {
        App app = boot();
        EXPECT_EQ(app.tool_state.brush_type, preset_type);
        // Stops the test before the dereference below when no preset came back.
        ASSERT_TRUE(app.tool_state.selected_preset);
        EXPECT_EQ(app.tool_state.selected_preset->id, preset.id);
        EXPECT_FLOAT_EQ(app.tool_state.brush.opacity, 0.37f);
        EXPECT_FLOAT_EQ(app.tool_state.brush.size, 61.0f);
        // A style chosen alone drops the preset, after a restart as well.
        app.update(msg::SelectBrushStyle{
            static_cast<BrushType>(brush_engine::brush_type_for_style(brush_engine::BrushStyle::Calligraphy))});
    }
    // Third start, after the style was chosen alone. The preset has to be gone, while the opacity
    // of 0.37 set two starts earlier is still there, since choosing a style does not replace it.
    App app = boot();
    EXPECT_EQ(app.tool_state.brush_type,
              static_cast<BrushType>(brush_engine::brush_type_for_style(brush_engine::BrushStyle::Calligraphy)));
    EXPECT_FALSE(app.tool_state.selected_preset);
    EXPECT_FLOAT_EQ(app.tool_state.brush.opacity, 0.37f);
}

// Clearing the source in the middle of a stroke must end the stroke and keep its result as a
// single history entry, without the button being released.
TEST(ToolSettingMessages, ClearingTheRecolorSourceRecordsTheRunningStroke) {
    App app = boot_picture("recolor-clear");
    app.update(msg::SelectTool{Tool{ToolKind::Recolor}});
    app.primary_color = pack_rgba(40, 200, 40, 255);
    // A press with Alt picks the source colour from the picture instead of painting.
    press(app, 5, 5, kModAlt);
    ASSERT_TRUE(app.recolor_source);
    // Counted after the source is picked, so only the stroke can account for the extra entry.
    const std::size_t entries = history_size(app);
    press(app, 20, 20);
    drag(app, 30, 20);
    // The session is checked after this tick, so that the clear below meets a stroke that is
    // really running.
    app.update(msg::RenderTick{});
    ASSERT_TRUE(app.recolor_session);
    app.update(msg::ClearRecolorSource{});
    EXPECT_FALSE(app.recolor_source);
    EXPECT_FALSE(app.recolor_session);
    EXPECT_EQ(history_size(app), entries + 1);
    EXPECT_EQ(last_entry(app), "Recolor");

    // Without a running stroke nothing is recorded.
    app.update(msg::ClearRecolorSource{});
    EXPECT_EQ(history_size(app), entries + 1);
}

// Follows the size through each tool that keeps its own. A size message goes to the selected
// tool's setting and to the live size, and the brush's own setting stays at the 1 stored at the
// start.
TEST(BrushSizeMessages, ToolSizeAndSteps) {
    App app = boot();
    app.update(msg::SetToolSize{0.0f});
    EXPECT_FLOAT_EQ(app.tool_state.brush.size, 1.0f);
    // The Pen and the Spray paint at sizes of their own: the size slider and
    // the keys change what they paint with, and the brush keeps its size.
    app.update(msg::SelectTool{Tool{ToolKind::Pen}});
    // Selecting the Pen loads its stored size into the live brush, which replaces the 1 set just
    // before.
    EXPECT_FLOAT_EQ(app.tool_state.brush.size, app.settings.tool_settings.pen_size);
    app.update(msg::SetToolSize{800.0f});
    EXPECT_FLOAT_EQ(app.tool_state.brush.size, 500.0f);
    EXPECT_FLOAT_EQ(app.settings.tool_settings.pen_size, 500.0f);
    EXPECT_FLOAT_EQ(app.settings.tool_settings.brush.size, 1.0f);
    // The step starts from the clamped 500, not from the 800 that was sent, so 2 less gives 498.
    app.update(msg::AdjustBrushSize{-2.0f});
    EXPECT_FLOAT_EQ(app.settings.tool_settings.pen_size, 498.0f);
    // The engine's brush is read only after this call, which carries the live size over to it.
    app.sync_brush_to_document();
    EXPECT_FLOAT_EQ(app.active_tab().engine.brush.size, 498.0f);

    app.update(msg::SelectTool{Tool{ToolKind::CloneStamp}});
    app.update(msg::SetToolSize{77.0f});
    EXPECT_FLOAT_EQ(app.settings.tool_settings.clone_size, 77.0f);
    // The clone stamp needs no sync: its engine settings change with the message itself.
    EXPECT_FLOAT_EQ(app.active_tab().engine.clone_stamp.settings.size, 77.0f);
    app.update(msg::AdjustBrushSize{2.0f});
    EXPECT_FLOAT_EQ(app.settings.tool_settings.clone_size, 79.0f);
    EXPECT_FLOAT_EQ(app.tool_state.brush.size, 79.0f);
    EXPECT_FLOAT_EQ(app.active_tab().engine.clone_stamp.settings.size, 79.0f);

    app.update(msg::SelectTool{Tool{ToolKind::Spray}});
    // Taken as a copy before the step, so the test does not depend on the default radius. The live
    // size equals the radius as stored, without doubling.
    const float radius = app.settings.tool_settings.spray_radius;
    app.update(msg::AdjustBrushSize{2.0f});
    EXPECT_FLOAT_EQ(app.tool_state.brush.size, radius + 2.0f);
    EXPECT_FLOAT_EQ(app.settings.tool_settings.spray_radius, radius + 2.0f);
    app.update(msg::SetToolSize{33.0f});
    EXPECT_FLOAT_EQ(app.settings.tool_settings.spray_radius, 33.0f);
    app.sync_brush_to_document();
    EXPECT_FLOAT_EQ(app.active_tab().engine.brush.size, 33.0f);
    EXPECT_FLOAT_EQ(app.settings.tool_settings.brush.size, 1.0f);

    app.update(msg::SelectTool{Tool{ToolKind::Brush}});
    app.update(msg::SetToolSize{1.0f});
    // 1 - 2 would give -1, so the step has to stop at the lower limit of 1.
    app.update(msg::AdjustBrushSize{-2.0f});
    EXPECT_FLOAT_EQ(app.tool_state.brush.size, 1.0f);
}

// A style alone switches to the Brush and drops any chosen preset; a preset brings its style and
// its tip values along and is remembered.
TEST(BrushChoiceMessages, StylePresetAndCategories) {
    App app = boot();
    // Starts from another tool so that the switch to the Brush can be seen.
    app.update(msg::SelectTool{Tool{ToolKind::Eraser}});
    const auto oil = static_cast<BrushType>(brush_engine::brush_type_for_style(brush_engine::BrushStyle::Oil));
    app.update(msg::SelectBrushStyle{oil});
    EXPECT_EQ(app.tool_state.tool, Tool{ToolKind::Brush});
    EXPECT_EQ(app.tool_state.brush_type, oil);

    // Set directly and different from the preset's 0.1 and 0.9, so that values left over from the
    // user would show up below.
    app.tool_state.brush.flow = 0.4f;
    app.tool_state.brush.jitter_amount = 0.3f;
    brush_engine::BrushPreset preset;
    preset.name = "Wet";
    preset.style = brush_engine::BrushStyle::Watercolor;
    preset.tip.size = 33.0f;
    preset.tip.opacity = 0.6f;
    preset.tip.flow = 0.1f;
    preset.tip.jitter_amount = 0.9f;
    preset.tip.wetness_deposit = 0.7f;
    app.update(msg::SelectBrushPreset{preset});
    EXPECT_FLOAT_EQ(app.tool_state.brush.size, 33.0f);
    EXPECT_FLOAT_EQ(app.tool_state.brush.opacity, 0.6f);
    EXPECT_FLOAT_EQ(app.tool_state.brush.wetness_deposit, 0.7f);
    EXPECT_FLOAT_EQ(app.tool_state.brush.flow, 0.1f);  // the preset's, not the user's 0.4
    EXPECT_FLOAT_EQ(app.tool_state.brush.jitter_amount, 0.9f);
    EXPECT_EQ(app.tool_state.brush_type,
              static_cast<BrushType>(brush_engine::brush_type_for_style(brush_engine::BrushStyle::Watercolor)));
    ASSERT_TRUE(app.tool_state.selected_preset);
    EXPECT_EQ(app.tool_state.selected_preset->name, "Wet");
    app.update(msg::SelectBrushStyle{oil});
    EXPECT_FALSE(app.tool_state.selected_preset);

    app.update(msg::ToggleBrushCategoryList{});
    EXPECT_TRUE(app.brush_category_list_open);
    // Picking a category also closes the list that was opened just before.
    app.update(msg::SelectBrushCategory{3});
    EXPECT_EQ(app.brush_category, 3);
    EXPECT_FALSE(app.brush_category_list_open);
}

// A chosen preset paints as its tile's preview shows it: every value the
// preview is drawn with comes from the preset, whatever the brush held before.
TEST(BrushChoiceMessages, EveryPresetStartsWithItsOwnValues) {
    for (auto catalogue : {brush_engine::builtin_digital_presets, brush_engine::builtin_dry_media_presets,
                           brush_engine::builtin_ink_presets, brush_engine::builtin_paint_presets,
                           brush_engine::builtin_watercolor_presets})
        for (const brush_engine::BrushPreset& preset : catalogue()) {
            SCOPED_TRACE(preset.name);
            // A fresh app for each preset, so that nothing carries over from the preset before it.
            App app = boot();
            auto& live = app.tool_state.brush;
            // Each field gets an unusual value first. A field the preset failed to set would keep
            // that value and fail its comparison, where a default might have matched by chance.
            live.flow = 0.3f, live.jitter_amount = 0.7f, live.scatter_amount = 0.2f, live.angle = 1.0f;
            live.rotation_random = 0.4f, live.spray_particle_size = 9.0f, live.spray_density = 7;
            live.color_variant = true, live.variant_amount = 0.6f, live.drawing_angle = true;
            app.update(msg::SelectBrushPreset{preset});
            const auto& tip = preset.tip;
            EXPECT_FLOAT_EQ(live.flow, tip.flow);
            EXPECT_FLOAT_EQ(live.jitter_amount, tip.jitter_amount);
            EXPECT_FLOAT_EQ(live.scatter_amount, tip.scatter_amount);
            EXPECT_FLOAT_EQ(live.angle, tip.angle);
            EXPECT_FLOAT_EQ(live.rotation_random, tip.rotation_random);
            EXPECT_FLOAT_EQ(live.spray_particle_size, tip.spray_particle_size);
            EXPECT_EQ(live.spray_density, tip.spray_density);
            EXPECT_EQ(live.color_variant, tip.color_variant);
            EXPECT_FLOAT_EQ(live.variant_amount, tip.variant_amount);
            EXPECT_EQ(live.drawing_angle, tip.drawing_angle);
            EXPECT_FLOAT_EQ(live.roundness, tip.roundness);
            EXPECT_FLOAT_EQ(live.density, tip.density);
        }
}

// One stroke from (x0, y0) to (x1, y1) in the given colour, finished.
void paint_line(App& app, PackedColor colour, float x0, float y0, float x1, float y1) {
    // The colour is set before the press, so the whole stroke is painted with it.
    app.update(msg::SetPrimaryColor{colour});
    press(app, x0, y0);
    for (int i = 1; i <= 40; ++i) drag(app, x0 + (x1 - x0) * i / 40.0f, y0 + (y1 - y0) * i / 40.0f);
    // The release can hand back a task while the stroke is still being finished. The loop polls
    // and replaces the task until an empty one comes back; only then are the layer's pixels ready
    // to read.
    ui::Task task = app.update(msg::CanvasReleased{});
    EXPECT_TRUE(eventually([&] {
        if (task.is_none()) return true;
        task = app.update(msg::PollFinishedStrokes{});
        return false;
    }));
}

// One click at (x, y), finished.
void click(App& app, float x, float y) {
    // Press and release with no drag between them, so the result is what the press alone paints.
    // The wait works as in paint_line.
    press(app, x, y);
    ui::Task task = app.update(msg::CanvasReleased{});
    EXPECT_TRUE(eventually([&] {
        if (task.is_none()) return true;
        task = app.update(msg::PollFinishedStrokes{});
        return false;
    }));
}

// Wet Paint, Mixer and Oil Smudge chosen by their tiles start with their
// own preset's paint, so they mix at once: a blue stroke drawn through wet
// red paint carries red on past the crossing, where a dry brush lays pure blue.
TEST(BrushChoiceMessages, WetStylesMixOutOfTheBox) {
    // Red sits in the lowest byte of a packed colour. The red paint therefore has 0xE0 in its red
    // channel and the blue paint only 0x20, which is the level to compare the results with.
    constexpr PackedColor red = 0xFF2020E0u, blue = 0xFFE02020u;
    // Returns the strongest red found along the blue stroke after it has crossed the red one. Each
    // call starts its own app, so the styles cannot affect one another.
    auto carried_red = [](std::uint32_t type) {
        App app = boot();
        canvas::shader_canvas_for(app.active_tab(), 0, 0, false).upload_ticket->store(true);
        app.update(msg::SelectBrushStyle{static_cast<BrushType>(type)});
        app.update(msg::SetToolSize{30.0f});
        // The red line has to be down first, because the blue stroke picks its paint up at (400,
        // 300) on the way down.
        paint_line(app, red, 300, 300, 500, 300);
        paint_line(app, blue, 400, 240, 400, 380);
        const auto& px = app.active_tab().engine.document.layers[0].pixels;
        int most = 0;
        // These rows lie beyond the red line at y 300 and well before the end of the blue stroke
        // at y 380, so red found here was carried along.
        for (std::uint32_t y = 322; y < 340; ++y) {
            // Four bytes per pixel on a canvas 800 wide: row 322, column 400 starts at byte (322 x
            // 800 + 400) x 4 = 1032000.
            const std::uint8_t* p = &px[(std::size_t(y) * 800 + 400) * 4];
            // Pixels with zero alpha were not painted, so their colour is left out.
            if (p[3] > 0) most = std::max(most, static_cast<int>(p[0]));
        }
        return most;
    };
    // Blue itself has 0x20 of red, so the limit leaves a small margin above the pure colour.
    EXPECT_LT(carried_red(0), 0x30);  // Round: dry, the blue stays blue
    for (const std::uint32_t type : {24u, 30u, 35u}) {
        SCOPED_TRACE(brush_engine::brush_type_name(type));
        App app = boot();
        app.update(msg::SelectBrushStyle{static_cast<BrushType>(type)});
        // Read right after the style is chosen and before any slider is moved, so the wet values
        // can only come from the choice itself.
        EXPECT_GT(app.tool_state.brush.wetness_deposit, 0.0f);
        EXPECT_GT(app.tool_state.brush.pigment_mix, 0.0f);
        // At least twice the red that blue has on its own, so rounding cannot account for it.
        EXPECT_GT(carried_red(type), 0x40);
    }
}

// A wet brush at Opacity 40 % lays no more than 40 % however often its
// stroke crosses itself, through the window's own stroke: a zigzag on a clear
// layer, with the style's own paint (it mixes and smears from the start).
TEST(BrushChoiceMessages, WetStrokesStayWithinTheirOpacityWhereTheyCrossThemselves) {
    // One stroke runs back and forth over itself. The highest alpha on the layer then shows
    // whether repeated passes went past the opacity.
    for (const BrushStyle style :
         {BrushStyle::WetPaint, BrushStyle::Oil, BrushStyle::Mixer, BrushStyle::Smudge, BrushStyle::Watercolor}) {
        SCOPED_TRACE(brush_engine::style_variant_name(style));
        App app = boot();
        canvas::shader_canvas_for(app.active_tab(), 0, 0, false).upload_ticket->store(true);
        app.update(msg::SelectBrushStyle{static_cast<BrushType>(brush_engine::brush_type_for_style(style))});
        app.update(msg::SetToolSize{30.0f});
        app.update(msg::SetBrushOpacity{0.4f});
        // Styles that do not always paint wet get a wetness of their own, so that each style in
        // the list goes through wet painting.
        if (!brush_engine::always_paints_wet(style)) app.update(msg::SetBrushWetnessDeposit{0.8f});
        app.update(msg::SetPrimaryColor{0xFFE02020u});
        press(app, 300, 200);
        for (int i = 1; i <= 16; ++i) {
            // Odd passes run from 300 to 500 and even ones back again, each 4 pixels lower: the
            // first at y 204, the last at y 264. With a brush of size 30 neighbouring passes
            // overlap heavily.
            const float x0 = i % 2 ? 300.0f : 500.0f, x1 = i % 2 ? 500.0f : 300.0f, y = 200.0f + 4.0f * i;
            for (int k = 1; k <= 20; ++k) drag(app, x0 + (x1 - x0) * k / 20.0f, y);
        }
        ui::Task task = app.update(msg::CanvasReleased{});
        // The pixels below are only meaningful once the stroke has finished, so the test stops if
        // it never does.
        ASSERT_TRUE(eventually([&] {
            if (task.is_none()) return true;
            task = app.update(msg::PollFinishedStrokes{});
            return false;
        }));
        const auto& px = app.active_tab().engine.document.layers[0].pixels;
        int most = 0, painted = 0;
        // Starts at byte 3 and steps by 4, so only alpha bytes are looked at.
        for (std::size_t i = 3; i < px.size(); i += 4) most = std::max(most, int{px[i]}), painted += px[i] != 0;
        // An empty layer would pass the opacity limit, so this makes sure that the stroke painted
        // something.
        EXPECT_GT(painted, 1000);
        // 0.4 x 255 is 102, and one step more is allowed.
        EXPECT_LE(most, 103);  // 0.4 x 255, rounded
    }
}

// Flow is the paint each dab lays: a click at low flow lays that share of
// the opacity, and a stroke whose dabs overlap builds up towards the opacity.
TEST(BrushChoiceMessages, FlowSetsThePaintOfEachDab) {
    struct Painted {
        int click;  // alpha at the centre of one click
        int line;   // alpha in the middle of a dragged line
    };
    // Paints a click and a line with the same flow on one canvas, far enough apart not to touch.
    auto paint = [](float flow) {
        App app = boot();
        canvas::shader_canvas_for(app.active_tab(), 0, 0, false).upload_ticket->store(true);
        app.update(msg::SetToolSize{20.0f});
        // With full hardness and full opacity, flow is the only setting left that holds back the
        // alpha at the centre of a dab. The small spacing below makes the dabs of the line
        // overlap.
        app.update(msg::SetBrushHardness{1.0f});
        app.update(msg::SetBrushOpacity{1.0f});
        app.update(msg::SetBrushSpacing{0.05f});
        app.update(msg::SetBrushFlow{flow});
        app.update(msg::SetPrimaryColor{0xFF000000u});
        click(app, 100.0f, 100.0f);
        paint_line(app, 0xFF000000u, 200, 300, 600, 300);
        const auto& px = app.active_tab().engine.document.layers[0].pixels;
        // The extra 3 selects the alpha byte of the pixel.
        const auto alpha = [&](std::uint32_t x, std::uint32_t y) { return int(px[(std::size_t(y) * 800 + x) * 4 + 3]); };
        return Painted{alpha(100, 100), alpha(400, 300)};
    };
    const Painted full = paint(1.0f), low = paint(0.25f);
    EXPECT_EQ(full.click, 255);
    // 0.25 x 255 is about 64, which is one dab's share of the full opacity.
    EXPECT_NEAR(low.click, 64, 3);
    EXPECT_EQ(full.line, 255);
    // Far above the 64 of a single dab at the same flow, which only overlapping dabs can reach.
    EXPECT_GT(low.line, 200) << "overlapping dabs build up";
}

// The bounding box of the painted pixels of a fresh 800 x 600 transparent
// picture after one click with a Marker tip of the given roundness.
std::pair<std::uint32_t, std::uint32_t> clicked_dab_extent(std::optional<float> roundness,
                                                           std::optional<std::string_view> preset_first) {
    App app = boot();
    canvas::shader_canvas_for(app.active_tab(), 0, 0, false).upload_ticket->store(true);
    if (preset_first) {
        // The preset gives the same Marker style and size 40 as the other branch, so both ways of
        // choosing the brush can be held to the same limits.
        brush_engine::BrushPreset preset;
        preset.name = std::string(*preset_first);
        preset.style = brush_engine::BrushStyle::Marker;
        preset.tip.style = preset.style;
        preset.tip.size = 40.0f;
        app.update(msg::SelectBrushPreset{preset});
    } else {
        app.update(msg::SelectBrushStyle{
            static_cast<BrushType>(brush_engine::brush_type_for_style(brush_engine::BrushStyle::Marker))});
        app.update(msg::SetToolSize{40.0f});
    }
    // Despite its name this message sets the roundness. It is sent after the brush is chosen
    // because a preset brings its own roundness and would overwrite it.
    if (roundness) app.update(msg::SetBrushSizeVariance{*roundness});
    click(app, 400.0f, 300.0f);
    const auto& px = app.active_tab().engine.document.layers[0].pixels;
    // The box starts inside out, so the first painted pixel sets all four edges. When nothing was
    // painted, x1 stays below x0 and the result is 0 x 0.
    std::uint32_t x0 = 800, x1 = 0, y0 = 600, y1 = 0;
    for (std::uint32_t y = 0; y < 600; ++y)
        for (std::uint32_t x = 0; x < 800; ++x)
            if (px[(std::size_t(y) * 800 + x) * 4 + 3] > 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < x0) return {0, 0};
    // Both edges are painted pixels, hence the extra 1: columns 380 to 419 make a width of 40.
    return {x1 - x0 + 1, y1 - y0 + 1};
}

TEST(BrushChoiceMessages, TheRoundnessControlSquashesThePaintedDab) {
    // With and without a preset chosen: the control drives the tip either way.
    for (const std::optional<std::string_view> preset : {std::optional<std::string_view>{}, std::optional{"Mine"sv}}) {
        SCOPED_TRACE(preset.value_or("no preset"));
        // The untouched tip serves as the reference: it has to be close to round, and its width is
        // what the squashed dab is compared with.
        const auto [round_w, round_h] = clicked_dab_extent(std::nullopt, preset);
        // This also rules out the 0 x 0 of an empty layer, and it keeps round_w - 2 below from
        // wrapping round in unsigned arithmetic.
        ASSERT_GT(round_w, 20u);
        EXPECT_LE(std::max(round_w, round_h) - std::min(round_w, round_h), 2u) << round_w << " x " << round_h;

        const auto [w, h] = clicked_dab_extent(0.3f, preset);
        // The longer side keeps its length within 2 pixels while the shorter one drops below half
        // of it, so roundness flattens the dab and does not shrink it. Taking the larger and
        // smaller side leaves the tip's direction open.
        EXPECT_GE(std::max(w, h), round_w - 2) << w << " x " << h;
        EXPECT_LT(std::min(w, h) * 2, std::max(w, h)) << w << " x " << h;
    }
}

// The clone settings live in the app's settings and again in the engine, and the two do not always
// hold the same number.
TEST(CloneMessages, SettingsSourceAndStatus) {
    App app = boot_picture("clone-settings");
    app.update(msg::SetCloneSize{0.0f});
    EXPECT_FLOAT_EQ(app.settings.tool_settings.clone_size, 1.0f);
    EXPECT_FLOAT_EQ(app.active_tab().engine.clone_stamp.settings.size, 1.0f);
    app.update(msg::SetCloneHardness{0.3f});
    EXPECT_FLOAT_EQ(app.settings.tool_settings.clone_hardness, 0.3f);
    // The engine still has a hardness of 1 although 0.3 was stored, so a hardness change must not
    // be expected in the engine right after its message.
    EXPECT_FLOAT_EQ(app.active_tab().engine.clone_stamp.settings.hardness, 1.0f);
    app.update(msg::SetCloneColorVariationAmount{0.5f});
    // While colour variation is off, the engine gets 0 and the chosen amount waits in the
    // settings. Switching it on below hands the 0.5 over.
    EXPECT_FLOAT_EQ(app.active_tab().engine.clone_stamp.settings.color_variation_amount, 0.0f);
    app.update(msg::SetCloneColorVariation{true});
    EXPECT_FLOAT_EQ(app.active_tab().engine.clone_stamp.settings.color_variation_amount, 0.5f);
    // Back from the clamped size of 1, so that the stroke below covers enough pixels to change the
    // layer.
    app.update(msg::SetCloneSize{40.0f});

    // A stroke under way is undone by "Choose Source", which arms the pick.
    app.update(msg::SelectTool{Tool{ToolKind::CloneStamp}});
    // A press with Control and Alt sets the source point at (10, 10), which the stroke needs
    // before it can copy anything.
    press(app, 10, 10, kModControl | kModAlt);
    // A copy of the pixels, taken after the source is set and before the stroke, so it is the
    // state the undo has to restore.
    const auto before = app.active_tab().engine.document.layers[0].pixels;
    press(app, 40, 30);
    drag(app, 44, 30);
    ASSERT_TRUE(app.tool_state.stroke_active);
    // The running stroke has to have changed the layer already; otherwise the comparison after the
    // undo would prove nothing.
    ASSERT_NE(app.active_tab().engine.document.layers[0].pixels, before);
    app.update(msg::ChooseCloneSource{});
    EXPECT_EQ(app.active_tab().engine.document.layers[0].pixels, before);
    EXPECT_FALSE(app.tool_state.stroke_active);
    EXPECT_TRUE(app.clone_pick_armed);
    // Arming a new pick keeps the old source point; only ClearCloneSource below removes it.
    EXPECT_TRUE(app.active_tab().engine.clone_stamp.source_point);

    // A failed pick disarms the picking and keeps the reason as a message, which stays until a
    // source is set.
    app.update(msg::CloneSourceFailed{"Source point is outside the canvas"});
    EXPECT_FALSE(app.clone_pick_armed);
    EXPECT_EQ(app.clone_message, "Source point is outside the canvas");
    app.update(msg::CloneSourceSet{});
    EXPECT_FALSE(app.clone_message);
    app.update(msg::ClearCloneSource{});
    EXPECT_FALSE(app.active_tab().engine.clone_stamp.source_point);
}

}  // namespace
}  // namespace mesk::ordra_gui
