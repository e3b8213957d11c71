// Every brush control either moves the stroke of the chosen style or is shown
// disabled with its reason: painted through App::update and read back as
// pixels, and read from the Tool Settings section and the brush editor.
#include "test_support.hpp"

#include "dialogs/brush_editor/view.hpp"
#include "panels/canvas/canvas_view.hpp"
#include "panels/canvas/input.hpp"
#include "panels/tool_settings/brush_section.hpp"
#include "settings/app_settings.hpp"
#include "tools/brush_controls.hpp"

#include <mesk/brush_engine/brush_style.hpp>
#include <mesk/support/rng.hpp>
#include <mesk/ui/button.hpp>
#include <mesk/ui/inspect.hpp>
#include <mesk/ui/toggler.hpp>
#include <mesk/ui/value_slider.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace mesk::ordra_gui {
namespace {

using brush_engine::BrushStyle;
using Clock = std::chrono::steady_clock;
using C = BrushControl;

BrushType type_of(BrushStyle s) { return static_cast<BrushType>(brush_engine::brush_type_for_style(s)); }

// One stroke in 24 pointer steps 16 ms apart, finished.
void stroke(App& app, PackedColor colour, float x0, float y0, float x1, float y1) {
    app.update(msg::SetPrimaryColor{colour});
    const auto t0 = Clock::now();
    app.update(msg::CanvasPressed{t0, x0, y0, 0});
    for (int i = 1; i <= 24; ++i)
        app.update(msg::CanvasDragged{t0 + std::chrono::milliseconds(16 * i), x0 + (x1 - x0) * i / 24.0f,
                                      y0 + (y1 - y0) * i / 24.0f});
    ui::Task task = app.update(msg::CanvasReleased{});
    EXPECT_TRUE(eventually([&] {
        if (task.is_none()) return true;
        task = app.update(msg::PollFinishedStrokes{});
        return false;
    }));
}

// A control as the painter moves it: what must be set first for it to show
// (a squashed tip before it is turned, wet paint before it is mixed), then
// the move itself, away from the value the style starts with.
struct Move {
    const char* name;
    std::optional<C> control;  // none: shown for every style
    std::function<void(App&)> before;
    std::function<void(App&)> move;
};

float away(float v) { return v > 0.5f ? 0.1f : 0.9f; }

const std::vector<Move>& moves() {
    using namespace msg;
    static const std::vector<Move> table = {
        {"Size", {}, {}, [](App& a) { a.update(SetToolSize{36.0f}); }},
        {"Opacity", {}, {}, [](App& a) { a.update(SetBrushOpacity{away(a.tool_state.brush.opacity) * 0.6f}); }},
        {"Spacing", {}, {}, [](App& a) { a.update(SetBrushSpacing{1.2f}); }},
        {"Hardness",
         C::Hardness,
         {},
         [](App& a) { a.update(SetBrushHardness{a.tool_state.brush.hardness < 0.9f ? 1.0f : 0.1f}); }},
        {"Flow", C::Flow, {}, [](App& a) { a.update(SetBrushFlow{0.3f}); }},
        {"Smudge", C::Smudge, {}, [](App& a) { a.update(SetBrushSmudgeRate{away(a.tool_state.brush.smudge_rate)}); }},
        {"Color Mix",
         C::ColorMix,
         {},
         [](App& a) { a.update(SetBrushColorRate{away(a.tool_state.brush.color_rate)}); }},
        {"Paint Thickness",
         C::PaintThickness,
         {},
         [](App& a) { a.update(SetBrushPaintThickness{away(a.tool_state.brush.paint_thickness)}); }},
        {"Impasto Depth", C::ImpastoDepth, [](App& a) { a.update(SetBrushPaintThickness{0.8f}); },
         [](App& a) { a.update(SetBrushImpastoDepth{away(a.tool_state.brush.impasto_depth)}); }},
        {"Impasto Angle", C::ImpastoAngle,
         [](App& a) {
             a.update(SetBrushPaintThickness{0.8f});
             a.update(SetBrushImpastoDepth{0.8f});
         },
         [](App& a) { a.update(SetBrushImpastoAngle{200.0f}); }},
        {"Impasto Altitude", C::ImpastoAltitude,
         [](App& a) {
             a.update(SetBrushPaintThickness{0.8f});
             a.update(SetBrushImpastoDepth{0.8f});
         },
         [](App& a) { a.update(SetBrushImpastoAltitude{10.0f}); }},
        {"Wetness Deposit",
         C::WetnessDeposit,
         {},
         [](App& a) { a.update(SetBrushWetnessDeposit{away(a.tool_state.brush.wetness_deposit)}); }},
        {"Pickup Rate", C::PickupRate, [](App& a) { a.update(SetBrushWetnessDeposit{0.8f}); },
         [](App& a) { a.update(SetBrushPickupRate{away(a.tool_state.brush.pickup_rate)}); }},
        {"Pigment Mix", C::PigmentMix,
         [](App& a) {
             a.update(SetBrushWetnessDeposit{0.8f});
             a.update(SetBrushPickupRate{0.8f});
         },
         [](App& a) { a.update(SetBrushPigmentMix{away(a.tool_state.brush.pigment_mix)}); }},
        {"Streak Preservation", C::StreakPreservation,
         [](App& a) {
             a.update(SetBrushWetnessDeposit{0.8f});
             a.update(SetBrushPickupRate{0.8f});
             a.update(SetBrushPigmentMix{0.8f});
         },
         [](App& a) { a.update(SetBrushStreakPreservation{away(a.tool_state.brush.streak_preservation)}); }},
        {"Color Variant", C::ColorVariant, [](App& a) { a.update(SetBrushVariantAmount{0.8f}); },
         [](App& a) { a.update(SetBrushColorVariant{!a.tool_state.brush.color_variant}); }},
        {"Variant Amount", C::ColorVariant,
         [](App& a) {
             a.update(SetBrushColorVariant{true});
             a.update(SetBrushVariantAmount{0.1f});
         },
         [](App& a) { a.update(SetBrushVariantAmount{0.9f}); }},
        {"Cyclic Color", C::CyclicColor, {}, [](App& a) { a.update(SetBrushCyclicColor{true}); }},
        {"Cyclic Speed",
         C::CyclicColor,
         [](App& a) {
             a.update(SetBrushCyclicColor{true});
             a.update(SetBrushCyclicSpeed{0.5f});
         },
         [](App& a) { a.update(SetBrushCyclicSpeed{4.0f}); }},
        {"Angle", C::Angle, [](App& a) { a.update(SetBrushSizeVariance{0.35f}); },
         [](App& a) { a.update(SetBrushAngle{1.0f}); }},
        {"Roundness",
         C::Roundness,
         {},
         [](App& a) { a.update(SetBrushSizeVariance{a.tool_state.brush.roundness > 0.5f ? 0.3f : 1.0f}); }},
        {"Drawing Angle", C::DrawingAngle, [](App& a) { a.update(SetBrushSizeVariance{0.35f}); },
         [](App& a) { a.update(SetBrushDrawingAngle{!a.tool_state.brush.drawing_angle}); }},
        {"Rotation Random", C::RotationRandom, [](App& a) { a.update(SetBrushSizeVariance{0.35f}); },
         [](App& a) { a.update(SetBrushRotationRandom{0.9f}); }},
        {"Jitter", C::Jitter, {}, [](App& a) { a.update(SetBrushJitter{0.8f}); }},
        {"Scatter", C::Scatter, {}, [](App& a) { a.update(SetBrushScatter{0.8f}); }},
        {"Density",
         C::Density,
         {},
         [](App& a) { a.update(SetBrushDensity{a.tool_state.brush.density > 1.5f ? 0.3f : 2.8f}); }},
        {"Time Dynamics",
         {},
         [](App& a) {
             a.update(SetBrushTimeSizeStart{0.3f});
             a.update(SetBrushTimeOpacityStart{0.3f});
         },
         [](App& a) { a.update(SetBrushTimeEnabled{true}); }},
    };
    return table;
}

// The layer and the composite after a red stroke and a blue one crossing
// it, drawn with the style chosen, `move.before` and, when `moved`, the move;
// `idle` when the views show the control disabled before the move.
struct Painted {
    bool idle = false;
    std::vector<std::uint8_t> pixels;
};

Painted painted(BrushStyle style, const Move& move, bool moved) {
    // Every control saves the settings, and a start reads them: each stroke
    // starts from the settings of a first start, not from the last move.
    std::filesystem::remove(settings_path());
    App app = test::boot();
    canvas::shader_canvas_for(app.active_tab(), 0, 0, false).upload_ticket->store(true);
    // A blender lays no paint of its own: it works on bands painted first.
    if (style == BrushStyle::Blender) {
        app.update(msg::SetToolSize{14.0f});
        for (int band = 0; band < 4; ++band)
            stroke(app, band % 2 ? 0xFF20A020u : 0xFF2020E0u, 20, 40.0f + 22.0f * band, 180, 40.0f + 22.0f * band);
    }
    app.update(msg::SelectBrushStyle{type_of(style)});
    app.update(msg::SetToolSize{20.0f});
    // Wet paint dries by the clock: the probe's strokes stay wet.
    app.update(msg::SetBrushDryingHalfLife{0.0f});
    if (move.before) move.before(app);
    Painted out;
    out.idle = move.control && idle_brush_control(style, *move.control, app.tool_state.brush);
    if (out.idle) return out;
    if (moved) move.move(app);
    rng::set_test_seed(7);
    stroke(app, 0xFF2020E0u, 30, 80, 170, 80);
    stroke(app, 0xFFE02020u, 50, 30, 150, 130);
    rng::clear_test_seed();
    auto& e = app.active_tab().engine;
    const auto& layer = e.document.layers[0];
    out.pixels.assign(layer.pixels.begin(), layer.pixels.end());
    // The paint's relief, which shows as the impasto light reaches it.
    if (layer.heightmap) out.pixels.insert(out.pixels.end(), layer.heightmap->begin(), layer.heightmap->end());
    const auto composite = e.composite_full();
    out.pixels.insert(out.pixels.end(), composite.begin(), composite.end());
    return out;
}

class EveryStyle : public ::testing::TestWithParam<std::uint32_t> {};

// For each style, every control the views leave enabled changes the stroke.
// The probe first paints the style's stroke twice with nothing moved: only a
// stroke that repeats to the byte tells a control that acts from one that
// leaves the pixels to chance.
TEST_P(EveryStyle, EveryEnabledControlChangesTheStroke) {
    const auto style = static_cast<BrushStyle>(GetParam());
    const Move still{"nothing", {}, {}, [](App&) {}};
    const Painted plain = painted(style, still, false);
    ASSERT_EQ(plain.pixels, painted(style, still, false).pixels) << "the same stroke paints differently";
    for (const Move& m : moves()) {
        const Painted moved = painted(style, m, true);
        if (moved.idle) continue;
        const Painted& before = m.before ? painted(style, m, false) : plain;
        EXPECT_NE(before.pixels, moved.pixels) << m.name << " leaves the stroke as it was";
    }
}

std::string style_name(const ::testing::TestParamInfo<std::uint32_t>& info) {
    return std::string(brush_engine::style_variant_name(static_cast<BrushStyle>(info.param)));
}

// Every style: the engine's own tips and the renderer's models alike.
std::vector<std::uint32_t> every_style() {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < brush_engine::kBrushStyleCount; ++i) out.push_back(i);
    return out;
}

INSTANTIATE_TEST_SUITE_P(BrushControls, EveryStyle, ::testing::ValuesIn(every_style()), style_name);

const ThemePalette kPalette = ThemePalette::for_preset(std::uint8_t{0});

const ui::ValueSlider* labelled(const ui::Element& root, std::string_view label) {
    for (const ui::ValueSlider* s : ui::find_all<ui::ValueSlider>(root))
        if (s->label() == label) return s;
    return nullptr;
}

// Each control is disabled exactly where it would leave the stroke as it
// was, and its reason is written beside it; the wet controls of a style that
// can paint wet follow its wetness deposit.
TEST(BrushControls, IdleControlsAreDisabledWithTheirReasonInBothViews) {
    const std::pair<const char*, C> section_sliders[] = {
        {"Hardness", C::Hardness},
        {"Flow", C::Flow},
        {"Smudge", C::Smudge},
        {"Color Mix", C::ColorMix},
        {"Paint Thickness", C::PaintThickness},
        {"Impasto Depth", C::ImpastoDepth},
        {"Impasto Angle", C::ImpastoAngle},
        {"Impasto Altitude", C::ImpastoAltitude},
        {"Wetness Deposit", C::WetnessDeposit},
        {"Pickup Rate", C::PickupRate},
        {"Pigment Mix", C::PigmentMix},
        {"Streak Preservation", C::StreakPreservation},
        {"Drying Time", C::DryingTime},
        {"Variant Amount", C::ColorVariant},
        {"Cyclic Speed", C::CyclicColor},
    };
    // The brush editor's sliders in page order; their labels sit beside them.
    const std::pair<std::size_t, std::vector<std::optional<C>>> editor_pages[] = {
        {0, {std::nullopt, C::Hardness, std::nullopt, C::Angle, C::Roundness, C::RotationRandom}},
        {1, {std::nullopt, C::Flow, C::Jitter, C::Scatter}},
        {3, {C::Density}},
    };
    ToolState state = ToolState::create();
    const ToolSettings settings;
    std::size_t idle_seen = 0;
    for (std::uint32_t i = 0; i < brush_engine::kBrushStyleCount; ++i)
        for (const float wetness : {0.0f, 0.6f}) {
            const auto style = static_cast<BrushStyle>(i);
            SCOPED_TRACE(std::string(brush_engine::style_variant_name(style)) + " wetness " + std::to_string(wetness));
            state.brush_type = type_of(style);
            state.brush.wetness_deposit = wetness;
            state.brush.paint_thickness = 0.5f;
            const ui::Element section = panels::tool_settings::brush_settings_section(state, settings, kPalette);
            const std::string text = ui::text_content(section);
            for (const auto& [label, control] : section_sliders) {
                const ui::ValueSlider* s = labelled(section, label);
                if (!s) continue;  // a group the style does not show
                const auto why = idle_brush_control(style, control, state.brush);
                EXPECT_EQ(s->is_disabled(), why.has_value()) << label;
                if (why) {
                    ++idle_seen;
                    EXPECT_NE(text.find(*why), std::string::npos) << label;
                }
            }
            if (const ui::Button* dry = ui::find_button(section, "Dry Layer Now"))
                EXPECT_EQ(dry->message() != nullptr, !idle_brush_control(style, C::DryLayer, state.brush));

            for (const auto& [page, controls] : editor_pages) {
                const ui::Element tab = brush_editor::tab_content(page, state, kPalette);
                const auto sliders = ui::find_all<ui::ValueSlider>(tab);
                ASSERT_EQ(sliders.size(), controls.size()) << "page " << page;
                const std::string page_text = ui::text_content(tab);
                for (std::size_t k = 0; k < controls.size(); ++k) {
                    if (!controls[k]) {
                        EXPECT_FALSE(sliders[k]->is_disabled()) << "page " << page << " slider " << k;
                        continue;
                    }
                    const auto why = idle_brush_control(style, *controls[k], state.brush);
                    EXPECT_EQ(sliders[k]->is_disabled(), why.has_value()) << "page " << page << " slider " << k;
                    if (why) EXPECT_NE(page_text.find(*why), std::string::npos);
                }
            }
            const ui::Element tip = brush_editor::tab_content(0, state, kPalette);
            const auto togglers = ui::find_all<ui::Toggler>(tip);
            ASSERT_EQ(togglers.size(), 1u);
            EXPECT_EQ(togglers[0]->toggle_message().has_value(),
                      !idle_brush_control(style, C::DrawingAngle, state.brush));
        }
    EXPECT_GT(idle_seen, 0u);
}

// The reasons name what is missing: a style with no wet model, a wet style
// whose deposit is 0, a tip-less mark.
brush_engine::BrushParams pickup_of(float rate) {
    brush_engine::BrushParams b;
    b.pickup_rate = rate;
    return b;
}

TEST(BrushControls, ReasonsSayWhatTheStyleLacks) {
    brush_engine::BrushParams dry;
    brush_engine::BrushParams wet;
    wet.wetness_deposit = 0.5f;
    // Those tips smudge the picture as it is: the wet-paint controls say what
    // they lack instead of calling the paint they smear dry.
    const std::pair<C, const char*> dry_smear[] = {
        {C::WetnessDeposit, "Hairy smudges dry: it leaves no wet paint"},
        {C::DryingTime, "Hairy smudges dry: it leaves no wet paint"},
        {C::DryLayer, "Hairy smudges dry: it leaves no wet paint"},
        {C::StreakPreservation, "Hairy carries one colour across its tip"},
        {C::ColorMix, "Hairy mixes by its Smudge and Pickup Rate"},
    };
    for (const auto& [control, why] : dry_smear) {
        EXPECT_EQ(idle_brush_control(BrushStyle::Hairy, control, wet), why);
        EXPECT_EQ(idle_brush_control(BrushStyle::Hairy, control, pickup_of(0.5f)), why);
    }
    EXPECT_EQ(idle_brush_control(BrushStyle::FlatBrush, C::WetnessDeposit, wet),
              "Flat Brush smudges dry: it leaves no wet paint");
    // A dry watercolour mixes the brush colour into the colour under it:
    // Smudge and Color Mix act until the other leaves no brush colour.
    brush_engine::BrushParams smudged;
    smudged.smudge_rate = 1.0f;
    brush_engine::BrushParams colourless;
    colourless.color_rate = 0.0f;
    EXPECT_FALSE(idle_brush_control(BrushStyle::Watercolor, C::Smudge, dry));
    EXPECT_FALSE(idle_brush_control(BrushStyle::Watercolor, C::ColorMix, dry));
    EXPECT_EQ(idle_brush_control(BrushStyle::Watercolor, C::ColorMix, smudged),
              "Lower Smudge to mix in the brush colour");
    EXPECT_EQ(idle_brush_control(BrushStyle::Watercolor, C::Smudge, colourless),
              "Raise Color Mix to mix in the brush colour");
    // The tips stamped as dabs smear and pick up the colour under them dry;
    // the pigment they carry mixes once they do.
    for (const BrushStyle tip : {BrushStyle::Hairy, BrushStyle::PaletteKnife, BrushStyle::FlatBrush}) {
        EXPECT_FALSE(idle_brush_control(tip, C::Smudge, dry));
        EXPECT_FALSE(idle_brush_control(tip, C::PickupRate, dry));
        EXPECT_EQ(idle_brush_control(tip, C::PigmentMix, dry), "Raise Smudge or Pickup Rate to mix paint");
        EXPECT_FALSE(idle_brush_control(tip, C::PigmentMix, pickup_of(0.4f)));
    }
    EXPECT_EQ(idle_brush_control(BrushStyle::Round, C::Smudge, dry), "Round lays dry paint only");
    EXPECT_EQ(idle_brush_control(BrushStyle::Watercolor, C::PigmentMix, dry), "Raise Wetness Deposit to paint wet");
    EXPECT_FALSE(idle_brush_control(BrushStyle::Watercolor, C::PigmentMix, wet));
    EXPECT_EQ(idle_brush_control(BrushStyle::Noise, C::Roundness, dry), "Noise marks have no tip to squash");
    EXPECT_FALSE(idle_brush_control(BrushStyle::Round, C::Roundness, dry));
    EXPECT_FALSE(idle_brush_control(BrushStyle::FlatBrush, C::Angle, dry));
    // A stroke laid as one band, wet or of bristle lines, has no single marks
    // to place or thin; a bristle that picks paint up lays dabs again.
    EXPECT_EQ(idle_brush_control(BrushStyle::Oil, C::Jitter, dry), "Oil lays wet paint as one continuous stroke");
    EXPECT_EQ(idle_brush_control(BrushStyle::Watercolor, C::Density, wet),
              "Watercolor lays wet paint as one continuous stroke");
    EXPECT_FALSE(idle_brush_control(BrushStyle::Watercolor, C::Density, dry));
    EXPECT_EQ(idle_brush_control(BrushStyle::Bristle, C::Flow, dry), "Bristle draws its hairs along the stroke");
    brush_engine::BrushParams pickup;
    pickup.pickup_rate = 0.3f;
    EXPECT_FALSE(idle_brush_control(BrushStyle::Bristle, C::Scatter, pickup));
    EXPECT_FALSE(idle_brush_control(BrushStyle::Charcoal, C::Flow, dry));
    EXPECT_EQ(idle_brush_control(BrushStyle::Blender, C::CyclicColor, wet), "Blender lays no paint of its own");
    EXPECT_FALSE(idle_brush_control(BrushStyle::Mixer, C::ColorVariant, wet));
}

}  // namespace
}  // namespace mesk::ordra_gui
