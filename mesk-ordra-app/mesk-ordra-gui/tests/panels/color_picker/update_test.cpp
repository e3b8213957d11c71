// The colour-picker messages through App::update: the selector's target,
// colour, hex text and tab, the forwarding of its colours, and the shown HSL
// of the layer-style colour picker.
#include "test_support.hpp"

#include "panels/color_picker/hex.hpp"
#include "panels/color_picker/input.hpp"

#include <mesk/protocol/layer_style.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace mesk::ordra_gui;
namespace protocol = mesk::protocol;

namespace {

// Colours from an earlier run's colors.json are replaced by the defaults.
App boot() {
    App app = test::boot();
    app.primary_color = pack_rgba(0, 0, 0, 255);
    app.secondary_color = pack_rgba(255, 255, 255, 255);
    app.recent_colors.clear();
    return app;
}

App with_selector(ColorPickerTarget target, Rgba8 colour) {
    App app = boot();
    app.update(msg::OpenColorSelector{target, 0, colour});
    return app;
}

// Typing a colour into the palette's hex field: the digits stay as typed
// while the value is incomplete, each complete value sets the primary colour
// (with its alpha), and a colour set elsewhere shows its own digits again.
TEST(PaletteHexField, KeepsIntermediateEditsAndSetsCompleteColours) {
    App app = boot();
    app.primary_color = pack_rgba(0, 0, 0, 200);
    const auto shown = [&] { return color_picker::palette_input(app, ThemePalette{}).hex_draft; };
    EXPECT_EQ(shown(), std::nullopt);
    app.update(msg::PaletteHexInput{"00000", 200});  // one digit deleted
    EXPECT_EQ(shown(), "00000");
    EXPECT_EQ(app.primary_color, pack_rgba(0, 0, 0, 200));
    app.update(msg::PaletteHexInput{"#00000f", 200});
    EXPECT_EQ(app.primary_color, pack_rgba(0, 0, 15, 200));
    EXPECT_EQ(shown(), "#00000f");
    app.update(msg::PaletteHexInput{"", 200});
    EXPECT_EQ(shown(), "");
    for (const char* step : {"f", "ff", "ff8", "ff80", "ff800"}) {
        app.update(msg::PaletteHexInput{step, 200});
        EXPECT_EQ(shown(), step);
    }
    app.update(msg::PaletteHexInput{"ff8000", 200});
    EXPECT_EQ(app.primary_color, pack_rgba(255, 128, 0, 200));
    app.update(msg::PaletteHexInput{"ff80", 200});
    app.update(msg::SetPrimaryColor{pack_rgba(1, 2, 3, 255)});
    EXPECT_EQ(shown(), std::nullopt);  // the new colour's own digits
}

TEST(ColourSelectorMessages, OpenCloseAndTab) {
    App app = boot();
    EXPECT_EQ(app.color_selector_mode, 1u) << "opens on the wheel";
    EXPECT_EQ(app.color_selector_hex, "000000FF");
    EXPECT_EQ(app.color_palette_mode, 1u) << "the palette panel starts on HSL";
    app.update(msg::OpenColorSelector{ColorPickerTarget::ShapeStroke, 3, {5, 10, 200, 255}});
    EXPECT_EQ(app.color_selector_target, std::pair(ColorPickerTarget::ShapeStroke, std::size_t{3}));
    EXPECT_EQ(app.color_selector_color, (Rgba8{5, 10, 200, 255}));
    EXPECT_EQ(app.color_selector_hex, "050AC8FF");
    app.update(msg::SetColorSelectorMode{7});
    EXPECT_EQ(app.color_selector_mode, 3u);
    app.update(msg::CloseColorSelector{});
    EXPECT_EQ(app.color_selector_target.first, ColorPickerTarget::None);
    EXPECT_EQ(app.color_selector_color, (Rgba8{5, 10, 200, 255})) << "closing keeps the rest";
    EXPECT_EQ(app.color_selector_mode, 3u);
}

TEST(ColourSelectorMessages, HexTextPicksOnlyWhenItParses) {
    App app = with_selector(ColorPickerTarget::Foreground, {1, 2, 3, 255});
    app.update(msg::ColorSelectorHexInput{"12345"});
    EXPECT_EQ(app.color_selector_hex, "12345");
    EXPECT_EQ(app.color_selector_color, (Rgba8{1, 2, 3, 255}));
    EXPECT_EQ(app.primary_color, pack_rgba(0, 0, 0, 255));

    app.update(msg::ColorSelectorHexInput{"#00ff00"});
    EXPECT_EQ(app.color_selector_color, (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(app.color_selector_hex, "00FF00FF") << "normalised once it parses";
    EXPECT_EQ(app.primary_color, pack_rgba(0, 255, 0, 255)) << "forwarded to the foreground";
    ASSERT_FALSE(app.recent_colors.empty());
    EXPECT_EQ(app.recent_colors.front(), pack_rgba(0, 255, 0, 255));

    // Six digits take the selector's alpha; a ninth digit does not parse.
    app.update(msg::ColorSelectorPick{{9, 9, 9, 60}});
    app.update(msg::ColorSelectorHexInput{"FF0000"});
    EXPECT_EQ(app.color_selector_color, (Rgba8{255, 0, 0, 60}));
    app.update(msg::ColorSelectorHexInput{"FF00003C0"});
    EXPECT_EQ(app.color_selector_color, (Rgba8{255, 0, 0, 60}));
    EXPECT_EQ(app.color_selector_hex, "FF00003C0");
}

TEST(ColourSelectorMessages, PicksGoToTheirTargetsSetter) {
    App back = with_selector(ColorPickerTarget::Background, {0, 0, 0, 255});
    back.update(msg::ColorSelectorPick{{1, 2, 3, 4}});
    EXPECT_EQ(back.secondary_color, pack_rgba(1, 2, 3, 4));
    EXPECT_EQ(back.primary_color, pack_rgba(0, 0, 0, 255));

    App text = with_selector(ColorPickerTarget::Text, {0, 0, 0, 255});
    text.update(msg::ColorSelectorPick{{7, 8, 9, 255}});
    EXPECT_EQ(text.color_selector_color, (Rgba8{7, 8, 9, 255}));
    EXPECT_EQ(text.primary_color, pack_rgba(0, 0, 0, 255));
    EXPECT_EQ(text.secondary_color, pack_rgba(255, 255, 255, 255));

    // With no target only the selector changes.
    App closed = boot();
    const auto recents = closed.recent_colors;
    closed.update(msg::ColorSelectorPick{{5, 10, 200, 255}});
    EXPECT_EQ(closed.color_selector_color, (Rgba8{5, 10, 200, 255}));
    EXPECT_EQ(closed.color_selector_hex, "050AC8FF");
    EXPECT_EQ(closed.primary_color, pack_rgba(0, 0, 0, 255));
    EXPECT_EQ(closed.recent_colors, recents);
    EXPECT_EQ(closed.color_selector_target.first, ColorPickerTarget::None);
}

TEST(ColourSelectorMessages, SecondaryPickAndTargetSwitch) {
    App app = with_selector(ColorPickerTarget::Foreground, {0, 0, 0, 255});
    app.primary_color = pack_rgba(1, 1, 1, 255);
    app.update(msg::ColorSelectorSetSecondary{{40, 50, 60, 255}});
    EXPECT_EQ(app.color_selector_target.first, ColorPickerTarget::Background);
    EXPECT_EQ(app.secondary_color, pack_rgba(40, 50, 60, 255));
    EXPECT_EQ(app.color_selector_hex, "28323CFF");

    app.update(msg::ColorSelectorSwitchTarget{ColorPickerTarget::Foreground, 0});
    EXPECT_EQ(app.color_selector_target.first, ColorPickerTarget::Foreground);
    EXPECT_EQ(app.color_selector_color, (Rgba8{1, 1, 1, 255}));
    app.update(msg::ColorSelectorSwitchTarget{ColorPickerTarget::Background, 0});
    EXPECT_EQ(app.color_selector_color, (Rgba8{40, 50, 60, 255}));
    // Not to another kind, and not away from another kind.
    app.update(msg::ColorSelectorSwitchTarget{ColorPickerTarget::ShapeFill, 0});
    EXPECT_EQ(app.color_selector_target.first, ColorPickerTarget::Background);
    App style = with_selector(ColorPickerTarget::LayerStyle, {9, 9, 9, 255});
    style.update(msg::ColorSelectorSwitchTarget{ColorPickerTarget::Foreground, 0});
    EXPECT_EQ(style.color_selector_target.first, ColorPickerTarget::LayerStyle);
    EXPECT_EQ(style.color_selector_color, (Rgba8{9, 9, 9, 255}));
}

TEST(ColourSelectorMessages, SwapAndResetShowTheNewColourInAnOpenSelector) {
    App app = with_selector(ColorPickerTarget::Foreground, {0, 0, 0, 255});
    app.update(msg::SwapColors{});
    EXPECT_EQ(app.color_selector_color, (Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(app.color_selector_hex, "FFFFFFFF");
    app.update(msg::ResetColors{});
    EXPECT_EQ(app.color_selector_color, (Rgba8{0, 0, 0, 255}));
}

// A colour set anywhere else while the selector is open (the Color Palette's
// wheel, sliders and hex field, the eyedropper) shows in the selector, so
// that its next step (the Alpha slider, say) starts from that colour and
// does not bring the old one back.
TEST(ColourSelectorMessages, AColourSetElsewhereShowsInTheOpenSelector) {
    struct Case {
        const char* what;
        ColorPickerTarget target;
        std::function<void(App&)> change;
        Rgba8 shown;
    };
    const Case cases[] = {
        {"primary set",
         ColorPickerTarget::Foreground,
         [](App& a) { a.update(msg::SetPrimaryColor{pack_rgba(200, 100, 50, 255)}); },
         {200, 100, 50, 255}},
        {"palette hex",
         ColorPickerTarget::Foreground,
         [](App& a) { a.update(msg::PaletteHexInput{"#0A00FF", 255}); },
         {10, 0, 255, 255}},
        {"wheel drag",
         ColorPickerTarget::Foreground,
         [](App& a) {
             a.update(msg::PreviewPrimaryColor{pack_rgba(1, 2, 3, 255)});
             a.update(msg::CommitPrimaryColor{});
         },
         {1, 2, 3, 255}},
        {"secondary set",
         ColorPickerTarget::Background,
         [](App& a) { a.update(msg::SetSecondaryColor{pack_rgba(7, 8, 9, 255)}); },
         {7, 8, 9, 255}},
        // A change of the other colour leaves the selector as it was.
        {"secondary set, foreground shown",
         ColorPickerTarget::Foreground,
         [](App& a) { a.update(msg::SetSecondaryColor{pack_rgba(7, 8, 9, 255)}); },
         {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        App app = with_selector(
            c.target, c.target == ColorPickerTarget::Foreground ? Rgba8{0, 0, 0, 255} : Rgba8{255, 255, 255, 255});
        c.change(app);
        EXPECT_EQ(app.color_selector_color, c.shown) << c.what;
        EXPECT_EQ(app.color_selector_hex, color_picker::hex_rgba(c.shown)) << c.what;
    }
    // A shape colour being edited is not replaced by the primary colour.
    App shape = with_selector(ColorPickerTarget::ShapeFill, {9, 9, 9, 255});
    shape.update(msg::SetPrimaryColor{pack_rgba(200, 100, 50, 255)});
    EXPECT_EQ(shape.color_selector_color, (Rgba8{9, 9, 9, 255}));

    // The Alpha slider then starts from the colour picked elsewhere.
    App app = with_selector(ColorPickerTarget::Foreground, {0, 0, 0, 255});
    app.update(msg::SetPrimaryColor{pack_rgba(200, 100, 50, 255)});
    const Rgba8 c = app.color_selector_color;
    app.update(msg::ColorSelectorPick{{c[0], c[1], c[2], 128}});
    EXPECT_EQ(app.primary_color, pack_rgba(200, 100, 50, 128));
}

TEST(StyleColourPickerMessages, ShownHslComesFromTheActiveLayersEntry) {
    App app = boot();
    auto& engine = app.active_tab().engine;
    const std::uint64_t id = engine.document.active_layer_id().value_or(0);
    ASSERT_NE(id, 0u);
    protocol::style::DropShadow shadow;
    shadow.color = {0, 0, 255, 255};
    engine.set_layer_style(id, shadow);

    app.update(msg::OpenStyleColorPicker{0});
    EXPECT_TRUE(app.style_color_picker_open);
    EXPECT_FALSE(app.style_color_for_shadow);
    EXPECT_EQ(app.style_color_kind, 0u);
    EXPECT_NEAR(app.style_color_hsl[0], 240.0f, 1e-3);
    EXPECT_NEAR(app.style_color_hsl[1], 1.0f, 1e-5);
    EXPECT_NEAR(app.style_color_hsl[2], 0.5f, 1e-5);

    // The bevel shadow picker on a DropShadow entry shows (0, 0, 0).
    app.update(msg::OpenBevelShadowColorPicker{0});
    EXPECT_TRUE(app.style_color_for_shadow);
    EXPECT_EQ(app.style_color_hsl, (std::array<float, 3>{0, 0, 0}));

    // A bevel's own shadow colour, and its highlight for the plain picker.
    protocol::style::BevelEmboss bevel;
    bevel.shadow_color = {255, 0, 0, 255};
    bevel.highlight_color = {0, 255, 0, 255};
    engine.set_layer_style(id, bevel);
    app.update(msg::OpenBevelShadowColorPicker{4});
    EXPECT_NEAR(app.style_color_hsl[0], 0.0f, 1e-3);
    EXPECT_NEAR(app.style_color_hsl[1], 1.0f, 1e-5);
    app.update(msg::OpenStyleColorPicker{4});
    EXPECT_NEAR(app.style_color_hsl[0], 120.0f, 1e-3);

    // No entry of the kind: (0, 0, 0); a kind past the ten: left as it was.
    app.update(msg::OpenStyleColorPicker{6});
    EXPECT_EQ(app.style_color_hsl, (std::array<float, 3>{0, 0, 0}));
    app.style_color_hsl = {1, 2, 3};
    app.update(msg::OpenStyleColorPicker{12});
    EXPECT_EQ(app.style_color_hsl, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(app.style_color_kind, 12u);

    app.update(msg::CloseStyleColorPicker{});
    EXPECT_FALSE(app.style_color_picker_open);
}

}  // namespace
