/*
 * Passes one list of six different layer effects through the converter and checks the styles that
 * come back. Styles are matched to effects by position, so the order of the list and the indices
 * below must change together; std::get throws if a style is of another kind.
 */
#include "mesk/kra/layer_styles.hpp"

#include <gtest/gtest.h>

namespace {

using namespace mesk::protocol;
using mesk::kra::kra_import::styles_from_effects;

TEST(KraLayerStyles, EachEffectGivesAStyleOfItsKind) {
    EXPECT_TRUE(styles_from_effects({}).empty());

    effect::InnerShadow shadow;
    shadow.enabled = true;
    shadow.choke = 30.0f;
    shadow.blend_mode = "multiply";
    effect::BevelEmboss bevel;
    bevel.style = BevelStyle::PillowEmboss;
    bevel.technique = BevelTechnique::ChiselSoft;
    bevel.direction = BevelDirection::Down;
    bevel.highlight_blend = "screen";
    // A default-constructed curve has to come out under the name "Linear".
    bevel.contour = ContourCurve{};
    effect::GradientOverlay gradient;
    gradient.angle = 33.0f;
    // Five stops are given but no gradient type, and the type is still expected to be 0.
    gradient.gradient.color_stops.resize(5);
    effect::PatternOverlay pattern;
    pattern.pattern_id = "abc-123";
    pattern.scale = 150.0f;
    effect::Stroke stroke;
    stroke.position = StrokePosition::Center;
    stroke.size = 4.0f;
    effect::InnerGlow glow;
    glow.choke = 12.0f;

    const auto styles = styles_from_effects({shadow, bevel, gradient, pattern, stroke, glow});
    // Stops the test on a wrong count, since the indexing below would read past the end.
    ASSERT_EQ(styles.size(), 6u);
    const auto& s0 = std::get<style::InnerShadow>(styles[0]);
    EXPECT_TRUE(s0.enabled);
    // The choke arrives as spread with its number unscaled: 30 stays 30, as the glow's 12 does
    // below.
    EXPECT_EQ(s0.spread, 30.0f);
    EXPECT_EQ(s0.blend_mode, "Multiply");  // named as the style editor lists it
    const auto& s1 = std::get<style::BevelEmboss>(styles[1]);
    // Enum values become strings spelled like their enumerators.
    EXPECT_EQ(s1.style, "PillowEmboss");
    EXPECT_EQ(s1.technique, "ChiselSoft");
    EXPECT_EQ(s1.direction, "Down");
    EXPECT_EQ(s1.highlight_blend_mode, "Screen");
    EXPECT_EQ(s1.contour, "Linear");
    const auto& s2 = std::get<style::GradientOverlay>(styles[2]);
    EXPECT_EQ(s2.gradient_type, 0u);
    EXPECT_EQ(s2.angle, 33.0f);
    const auto& s3 = std::get<style::PatternOverlay>(styles[3]);
    EXPECT_EQ(s3.pattern_name, "abc-123");  // an edit of the style keeps drawing its pattern
    EXPECT_EQ(s3.scale, 150.0f);
    EXPECT_EQ(std::get<style::Stroke>(styles[4]).position, "Center");
    EXPECT_EQ(std::get<style::InnerGlow>(styles[5]).spread, 12.0f);
}

}  // namespace
