/*
 * Checks how effect records change form on the way to rendering. Styles and layer effects hold
 * blend modes and some options as text, and both are converted to FxEffect, where blend modes are
 * numbers. The first tests fix the name tables those conversions are compared with, the next ones
 * the rules for each kind of style, and the last ones the trip from layer effect to FxEffect and
 * back as well as the order of the combined list. Unknown text does not fail anywhere here but
 * falls back to a default.
 */
#include <gtest/gtest.h>

#include "mesk/protocol/effect_blend.hpp"
#include "mesk/protocol/fx_effect.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/protocol/layer_style.hpp"

using namespace mesk::protocol;

// Case and spaces are ignored, but a tab or a stray "!" makes the name unknown. Unknown names give
// 0, the same number as "Pass Through", so a caller cannot tell the two apart.
TEST(EffectBlend, NamesIgnoreCaseAndSpaces) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"Multiply", 3},      {"Linear Light", 16}, {" linear light ", 16}, {"C O L O R D O D G E", 9},
        {"LUMINOSITY", 26},   {"Pass Through", 0},  {"passthrough", 0},     {"", 0},
        {"multiply!", 0},     {"Hard\tMix", 0},
    };
    for (const auto& [text, mode] : cases) EXPECT_EQ(blend_mode_from_name(text), mode) << text;
}

// Modes 0 to 26 must survive being written and read. Mode 27 is past the end and is written as
// "passthrough", which reads back as 0, not 27.
TEST(EffectBlend, WrittenNamesReadBack) {
    for (std::uint32_t m = 0; m < 27; ++m) EXPECT_EQ(blend_mode_from_name(effect_blend_name(m)), m);
    EXPECT_EQ(effect_blend_name(16), "linear light");
    EXPECT_EQ(effect_blend_name(27), "passthrough");
    EXPECT_EQ(blend_mode_from_name(effect_blend_name(27)), 0u);
}

// A name without a curve gives an empty result, and "Linear" counts as one of these. Some curves
// go by two names, so the pairs are compared as whole curves.
TEST(Contour, NamedCurves) {
    EXPECT_FALSE(contour_from_name("Linear"));
    EXPECT_FALSE(contour_from_name("linear"));
    EXPECT_FALSE(contour_from_name(""));
    EXPECT_FALSE(contour_from_name("cone"));  // exact match only
    EXPECT_EQ(contour_from_name("Round"), contour_from_name("Cone"));
    EXPECT_EQ(contour_from_name("Valley"), contour_from_name("Cone-Inverted"));
    // Asserted before use because the point checks below dereference the result.
    const auto wash = contour_from_name("Washboard");
    ASSERT_TRUE(wash);
    EXPECT_EQ(wash, contour_from_name("Ring-Double"));
    EXPECT_EQ(wash->points.size(), 9u);
    EXPECT_EQ(wash->points[3], (std::array<float, 2>{0.375f, 1.0f}));
    EXPECT_EQ(contour_from_name("Gaussian")->points[1][1], 0.85f);
    EXPECT_EQ(contour_from_name("Half Round")->points[1], (std::array<float, 2>{0.25f, 0.75f}));
    EXPECT_EQ(contour_from_name("Square")->points.size(), 4u);
}

// Unlike blend names, these texts must match exactly: "chiselhard" falls back to Smooth and "down"
// to Up, and "Inner Bevel" with its space ends up as InnerBevel, the default.
TEST(FxFromStyle, BevelTextsMapExactlyWithDefaults) {
    struct Case {
        const char* style;
        const char* technique;
        const char* direction;
        BevelStyle want_style;
        BevelTechnique want_technique;
        BevelDirection want_direction;
    };
    const Case cases[] = {
        {"PillowEmboss", "ChiselHard", "Down", BevelStyle::PillowEmboss, BevelTechnique::ChiselHard,
         BevelDirection::Down},
        {"OuterBevel", "ChiselSoft", "Up", BevelStyle::OuterBevel, BevelTechnique::ChiselSoft, BevelDirection::Up},
        {"Inner Bevel", "chiselhard", "down", BevelStyle::InnerBevel, BevelTechnique::Smooth, BevelDirection::Up},
        {"StrokeEmboss", "", "", BevelStyle::StrokeEmboss, BevelTechnique::Smooth, BevelDirection::Up},
        {"Emboss", "Smooth", "Down", BevelStyle::Emboss, BevelTechnique::Smooth, BevelDirection::Down},
    };
    for (const auto& c : cases) {
        style::BevelEmboss st;
        st.style = c.style;
        st.technique = c.technique;
        st.direction = c.direction;
        // std::get throws if the conversion produced another kind, so this line checks the kind as
        // well.
        const auto fx = std::get<fx::BevelEmboss>(FxEffect::from_style(st));
        EXPECT_EQ(fx.style, c.want_style) << c.style;
        EXPECT_EQ(fx.technique, c.want_technique) << c.technique;
        EXPECT_EQ(fx.direction, c.want_direction) << c.direction;
    }
}

TEST(FxFromStyle, BevelCarriesBlendsColoursAndContour) {
    // Designated initialisers have to follow the declaration order of the members, so reordering
    // the struct breaks this test at compile time.
    style::BevelEmboss st{.enabled = true,
                          .depth = 100.0f,
                          .size = 5.0f,
                          .angle = 120.0f,
                          .altitude = 30.0f,
                          .highlight_opacity = 0.75f,
                          .shadow_opacity = 0.5f,
                          .direction = "Up",
                          .style = "InnerBevel",
                          .technique = "Smooth",
                          .soften = 1.0f,
                          .highlight_blend_mode = "Screen",
                          .highlight_color = {255, 255, 254, 255},
                          .shadow_blend_mode = "Multiply",
                          .shadow_color = {1, 2, 3, 4},
                          .contour = "Round"};
    const auto fx = std::get<fx::BevelEmboss>(FxEffect::from_style(st));
    EXPECT_TRUE(fx.enabled);
    // "Screen" and "Multiply" are turned into numbers separately, so a swap of highlight and
    // shadow would show up here.
    EXPECT_EQ(fx.highlight_blend, 8u);
    EXPECT_EQ(fx.shadow_blend, 3u);
    EXPECT_EQ(fx.shadow_color, (Color{1, 2, 3, 4}));
    // The style asked for "Round", which shares its curve with "Cone".
    EXPECT_EQ(fx.contour, contour_from_name("Cone"));
    EXPECT_EQ(fx.depth, 100.0f);
    EXPECT_EQ(fx.soften, 1.0f);
    // Reuses the same style with one change, so the missing curve can only come from the contour
    // name.
    st.contour = "linear";
    EXPECT_FALSE(std::get<fx::BevelEmboss>(FxEffect::from_style(st)).contour);
}

TEST(FxFromStyle, PerKindRules) {
    // Stroke position: exact names, anything else outside.
    const std::pair<const char*, StrokePosition> positions[] = {
        {"Inside", StrokePosition::Inside}, {"Center", StrokePosition::Center},
        {"inside", StrokePosition::Outside}, {"", StrokePosition::Outside}};
    for (const auto& [text, want] : positions) {
        // Sets nothing but the position, so the fill type checked below does not come from the
        // style given here.
        const auto fx = std::get<fx::Stroke>(FxEffect::from_style(style::Stroke{.position = text}));
        EXPECT_EQ(fx.position, want) << text;
        EXPECT_EQ(fx.fill_type, StrokeFillType::Color);
    }

    // No blend mode is given, yet 3 is expected, the number that "Multiply" has in the name table.
    const auto satin = std::get<fx::Satin>(FxEffect::from_style(style::Satin{.enabled = true, .invert = true}));
    EXPECT_EQ(satin.blend_mode, 3u);
    EXPECT_TRUE(satin.invert);

    // A style has no colour stops to pass on, so the nested gradient starts empty. Angle and scale
    // are written both to the effect and to its gradient, while the type of 7 is not carried over
    // and becomes 0.
    const auto grad = std::get<fx::GradientOverlay>(FxEffect::from_style(style::GradientOverlay{
        .enabled = true, .opacity = 0.5f, .blend_mode = "Overlay", .angle = 30.0f, .scale = 150.0f,
        .gradient_type = 7}));
    EXPECT_EQ(grad.blend_mode, 12u);
    EXPECT_EQ(grad.angle, 30.0f);
    EXPECT_EQ(grad.scale, 150.0f);
    EXPECT_TRUE(grad.gradient.color_stops.empty());
    EXPECT_TRUE(grad.gradient.transparency_stops.empty());
    EXPECT_EQ(grad.gradient.midpoint, 0.5f);
    EXPECT_EQ(grad.gradient.angle, 30.0f);
    EXPECT_EQ(grad.gradient.scale, 150.0f);
    EXPECT_EQ(grad.gradient.gradient_type, 0u);

    // Initialised by position, so the values differ to expose a mix-up: 4 must arrive as distance
    // and 12 as choke.
    const auto inner = std::get<fx::InnerShadow>(FxEffect::from_style(
        style::InnerShadow{true, 0.7f, 90.0f, 4.0f, 12.0f, 6.0f, {9, 9, 9, 255}, "Linear Light"}));
    EXPECT_EQ(inner.choke, 12.0f);
    EXPECT_EQ(inner.distance, 4.0f);
    EXPECT_EQ(inner.blend_mode, 16u);
    EXPECT_EQ(inner.noise, 0.0f);
    EXPECT_FALSE(inner.contour);

    const auto glow = std::get<fx::InnerGlow>(FxEffect::from_style(style::InnerGlow{true, 1.0f, 25.0f, 8.0f}));
    EXPECT_EQ(glow.choke, 25.0f);
    EXPECT_EQ(glow.source, 0u);

    // The pattern's name becomes its id, and the unknown blend name gives 0 instead of an error.
    const auto pattern = std::get<fx::PatternOverlay>(
        FxEffect::from_style(style::PatternOverlay{.blend_mode = "nope", .pattern_name = "Bricks"}));
    EXPECT_EQ(pattern.pattern_id, "Bricks");
    EXPECT_EQ(pattern.blend_mode, 0u);

    // The 10 that an inner shadow would call choke arrives as spread here, and the blur size of 3
    // must not trade places with it.
    const auto drop = std::get<fx::DropShadow>(FxEffect::from_style(
        style::DropShadow{true, 0.75f, 120.0f, 5.0f, 10.0f, 3.0f, {0, 0, 0, 255}, "Multiply"}));
    EXPECT_EQ(drop.spread, 10.0f);
    EXPECT_EQ(drop.size, 3.0f);
    EXPECT_EQ(drop.blend_mode, 3u);
}

// Converts one entry of each listed kind to FxEffect and back. Blend texts may change spelling on
// the way, so they are compared by meaning and the remaining fields by value.
TEST(FxLayerEffect, RoundTripKeepsEveryFieldAndNormalisesBlendTexts) {
    const ContourCurve contour{{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}}};
    GradientDef gradient{{{0, {255, 0, 0, 255}}, {4096, {0, 0, 255, 255}}}, {{0, 255}, {4096, 0}}, 50.0f,
                         90.0f, 100.0f, 3};
    // The order has to follow the values of EffectKind, because the loop compares each entry's
    // index with its kind.
    const std::vector<LayerEffect> effects = {
        effect::DropShadow{true, "linear light", {1, 2, 3, 4}, 0.5f, 120.0f, 5.0f, 1.0f, 7.0f, -999.0f, contour},
        effect::InnerShadow{true, "Multiply", {5, 6, 7, 8}, 0.4f, 30.0f, 2.0f, 3.0f, 4.0f, 0.1f, std::nullopt},
        effect::OuterGlow{false, "screen", {9, 9, 9, 9}, 1.0f, 10.0f, 20.0f, 0.2f, contour},
        effect::InnerGlow{true, "bogus", {1, 1, 1, 1}, 0.3f, 5.0f, 6.0f, 0.0f, std::nullopt, 1},
        effect::BevelEmboss{true, BevelStyle::PillowEmboss, BevelTechnique::ChiselSoft, 200.0f,
                            BevelDirection::Down, 5.0f, 2.0f, 120.0f, 30.0f, "screen", {255, 255, 255, 255},
                            0.75f, "multiply", {0, 0, 0, 255}, 0.75f, contour},
        effect::Satin{true, "multiply", {3, 3, 3, 3}, 0.5f, 19.0f, 11.0f, 14.0f, true, contour},
        effect::ColorOverlay{true, "color", {200, 100, 50, 255}, 0.9f},
        effect::GradientOverlay{true, "overlay", 0.8f, 45.0f, 120.0f, gradient},
        effect::PatternOverlay{true, "normal", 1.0f, 100.0f, "pattern-7"},
        effect::Stroke{true, StrokePosition::Center, StrokeFillType::Gradient, "normal", 1.0f, 3.0f, {0, 0, 0, 255}},
    };
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const FxEffect fx = FxEffect::from_layer_effect(effects[i]);
        // Catches a conversion that lands in the wrong kind before the fields are compared.
        EXPECT_EQ(static_cast<std::size_t>(fx.kind()), i);
        EXPECT_EQ(fx.enabled(), effects[i].enabled());
        LayerEffect back = fx.to_layer_effect();
        // Round-tripping a second time is exact: the texts are now the written names.
        EXPECT_EQ(FxEffect::from_layer_effect(back).to_layer_effect(), back);
        // Apart from the blend texts, the entry comes back unchanged.
        std::visit(
            [&](auto& b) {
                using T = std::decay_t<decltype(b)>;
                // Taken as a copy of the same type as the returned entry; std::get throws if the
                // kind changed on the way.
                T orig = std::get<T>(effects[i]);
                // The requires test lets one visitor serve kinds with a blend_mode and kinds
                // without one, such as the bevel with its two separate blends.
                if constexpr (requires { b.blend_mode; }) {
                    // Expects the written form of the original: "Multiply" comes back as
                    // "multiply", and "bogus" reads as 0 and comes back as "normal".
                    EXPECT_EQ(b.blend_mode, effect_blend_name(blend_mode_from_name(orig.blend_mode)));
                    // With its spelling checked, the text is set back to the original so that the
                    // comparison at the end covers the other fields.
                    b.blend_mode = orig.blend_mode;
                }
                // For the bevel both blend texts are put back without a check of their own, as its
                // entry above already uses the written names.
                if constexpr (requires { b.highlight_blend; }) {
                    b.highlight_blend = orig.highlight_blend;
                    b.shadow_blend = orig.shadow_blend;
                }
                EXPECT_EQ(b, orig) << "kind " << i;
            },
            static_cast<LayerEffect::variant&>(back));
    }
    EXPECT_EQ(std::get<effect::DropShadow>(FxEffect::from_layer_effect(effects[0]).to_layer_effect()).blend_mode,
              "linear light");
    EXPECT_EQ(std::get<fx::DropShadow>(FxEffect::from_layer_effect(effects[0])).blend_mode, 16u);
    EXPECT_EQ(std::get<effect::InnerGlow>(FxEffect::from_layer_effect(effects[3]).to_layer_effect()).blend_mode,
              "normal");
}

// Effects come first, then styles, each in their given order and with nothing merged or dropped.
TEST(FxLayerEffect, RenderListPutsEffectsBeforeStyles) {
    const std::vector<LayerEffect> effects = {effect::Stroke{.enabled = true}, effect::Satin{}};
    const std::vector<LayerStyle> styles = {style::ColorOverlay{.blend_mode = "Screen"}, style::DropShadow{}};
    const auto list = build_fx_effects(effects, styles);
    // Asserted, since the lines below would index past a shorter list.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].kind(), EffectKind::Stroke);
    EXPECT_EQ(list[1].kind(), EffectKind::Satin);
    EXPECT_EQ(list[2].kind(), EffectKind::ColorOverlay);
    EXPECT_EQ(std::get<fx::ColorOverlay>(list[2]).blend_mode, 8u);
    EXPECT_EQ(list[3].kind(), EffectKind::DropShadow);
}
