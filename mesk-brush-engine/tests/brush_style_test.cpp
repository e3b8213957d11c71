/*
 * Pins the numbers and names that tie brush styles to brush types, and the values a tip or preset
 * holds when the caller sets nothing.
 */
#include <gtest/gtest.h>

#include "mesk/brush_engine/brush_style.hpp"

using namespace mesk::brush_engine;

TEST(BrushStyle, TypeNumbersAndNames) {
    // Styles and types are numbered separately: Bitmap is style 32 but type 33, while type 32 is
    // Round, so a style number cannot be used as a type number.
    EXPECT_EQ(static_cast<std::uint32_t>(BrushStyle::Bitmap), 32u);
    EXPECT_EQ(brush_type_for_style(BrushStyle::Bitmap), 33u);
    EXPECT_EQ(brush_type_name(33), "Bitmap");
    EXPECT_EQ(brush_type_name(32), "Round");
    EXPECT_EQ(style_for_type(32), BrushStyle::Round);
    EXPECT_EQ(style_for_type(39), BrushStyle::FlatBrush);
    EXPECT_EQ(brush_type_name(3), "Soft Round");
    // The trip from style to type and back must return the same style, so no two styles may share
    // a type.
    for (std::uint32_t s = 0; s < kBrushStyleCount; ++s)
        EXPECT_EQ(style_for_type(brush_type_for_style(static_cast<BrushStyle>(s))), static_cast<BrushStyle>(s));
    EXPECT_EQ(style_variant_name(BrushStyle::PaletteKnife), "PaletteKnife");
}

TEST(BrushStyle, PresetTakesTheTipStyleAndDefaults) {
    BrushTip tip;
    tip.style = BrushStyle::Hairy;
    const auto p = BrushPreset::make("custom_1", "Mine", "Custom", tip);
    EXPECT_EQ(p.style, BrushStyle::Hairy);
    EXPECT_TRUE(p.pressure_size && p.pressure_opacity && p.pressure_flow);
    EXPECT_EQ(p.jitter_position, 0.0f);

    const BrushTip d;
    EXPECT_EQ(d.style, BrushStyle::Round);
    EXPECT_EQ(d.size, 10.0f);
    EXPECT_EQ(d.hardness, 0.8f);
    EXPECT_EQ(d.spacing, 0.25f);
    EXPECT_EQ(d.spray_density, 100u);
    EXPECT_EQ(d.ink_depletion, 0.3f);
    EXPECT_EQ(d.impasto_altitude, 45.0f);
    EXPECT_TRUE(d.bitmap_pixels.empty());
}
