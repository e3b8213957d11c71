/*
 * Checks the mapping between KRA composite op names and blend modes in both directions. The first
 * test reads a table of names through blend_mode_from_composite_op; the second writes each mode
 * with composite_op_name and reads that name back.
 */
#include "mesk/kra/composite_op.hpp"

#include <gtest/gtest.h>

using namespace mesk::kra;
using mesk::blend::BlendMode;

// Case is ignored but spaces are not trimmed: "multiply " with its trailing space reads as Normal,
// as names that are not known do. "pass-through" with a dash is such a name, while "pass_through"
// and "passthrough" are known.
TEST(KraCompositeOp, LenientReading) {
    struct Case { const char* name; BlendMode mode; };
    const Case cases[] = {
        {"Multiply", BlendMode::Multiply},
        {"MULTIPLY", BlendMode::Multiply},
        {"Svg:Multiply", BlendMode::Multiply},
        {"COMPOSITE-MULTIPLY", BlendMode::Multiply},
        {"multiply ", BlendMode::Normal},
        {" normal", BlendMode::Normal},
        {"", BlendMode::Normal},
        {"svg:pin-light", BlendMode::Normal},
        {"svg:dissolve", BlendMode::Normal},
        {"pass-through", BlendMode::Normal},
        {"lum", BlendMode::Luminosity},
        {"luminize", BlendMode::Luminosity},
        {"svg:hue", BlendMode::Hue},
        {"passthrough", BlendMode::PassThrough},
        {"pass_through", BlendMode::PassThrough},
        {"DAR\xE2\x84\xAA"
         "EN",
         BlendMode::Darken},  // Kelvin sign lower-cases to k
        // The format's own ids.
        {"burn", BlendMode::ColorBurn},
        {"dodge", BlendMode::ColorDodge},
        {"diff", BlendMode::Difference},
        {"linear light", BlendMode::LinearLight},
        {"hard mix", BlendMode::HardMix},
        {"hard_mix_photoshop", BlendMode::HardMix},
        {"darker color", BlendMode::DarkerColor},
        {"lighter color", BlendMode::LighterColor},
        {"add", BlendMode::LinearDodge},
    };
    for (const auto& c : cases) EXPECT_EQ(kra_import::blend_mode_from_composite_op(c.name), c.mode) << c.name;
}

TEST(KraCompositeOp, EveryModeButPassThroughSurvivesWriting) {
    for (std::size_t i = 0; i < mesk::blend::kBlendModeCount; ++i) {
        const auto mode = static_cast<BlendMode>(i);
        const auto name = kra_export::composite_op_name(mode);
        // Writing loses this one mode: it comes out as "normal", which cannot read back as
        // PassThrough, so it leaves the loop before the round trip.
        if (mode == BlendMode::PassThrough) {
            EXPECT_EQ(name, "normal");
            continue;
        }
        EXPECT_EQ(kra_import::blend_mode_from_composite_op(name), mode) << name;
    }
    EXPECT_EQ(kra_export::composite_op_name(BlendMode::ColorBurn), "burn");
    EXPECT_EQ(kra_export::composite_op_name(BlendMode::Luminosity), "luminize");
}
