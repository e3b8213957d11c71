/*
 * Checks the built-in brush preset lists against fixed expectations, so a changed count, id,
 * switch or tip value in a catalogue shows up as a failed test. One helper joins the five
 * catalogues into a single list and another looks a preset up by id, and the value checks mostly
 * go through that lookup. Nothing is painted here; the tests compare plain data.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mesk/brush_engine/preset_catalogues.hpp"

using namespace mesk::brush_engine;

namespace {

std::vector<BrushPreset> all_presets() {
    std::vector<BrushPreset> all;
    // The braced list works because the five functions share one type; a catalogue function with a
    // different signature would not compile here.
    for (auto f : {builtin_digital_presets, builtin_dry_media_presets, builtin_ink_presets, builtin_paint_presets,
                   builtin_watercolor_presets})
        for (auto& p : f()) all.push_back(p);
    return all;
}

// The result refers into the caller's vector, so that vector must outlive it. An unknown id
// records a failure without stopping the test and yields a default preset, so value checks that
// follow may fail as well.
const BrushPreset& find(const std::vector<BrushPreset>& all, const std::string& id) {
    for (const auto& p : all)
        if (p.id == id) return p;
    static BrushPreset none;
    ADD_FAILURE() << id;
    return none;
}

}  // namespace

TEST(PresetCatalogues, SizesOrderAndUniqueIds) {
    EXPECT_EQ(builtin_digital_presets().size(), 5u);
    EXPECT_EQ(builtin_dry_media_presets().size(), 6u);
    EXPECT_EQ(builtin_ink_presets().size(), 4u);
    EXPECT_EQ(builtin_paint_presets().size(), 15u);
    EXPECT_EQ(builtin_watercolor_presets().size(), 5u);
    EXPECT_EQ(builtin_paint_presets(), builtin_paint_presets());
    EXPECT_EQ(builtin_paint_presets().front().id, "oil_loaded_round");
    EXPECT_EQ(builtin_paint_presets().back().id, "gouache_dry");
    const auto all = all_presets();
    std::set<std::string> ids;
    for (const auto& p : all) {
        // insert reports false for an id already in the set, so a repeat is caught across
        // catalogues as well as within one.
        EXPECT_TRUE(ids.insert(p.id).second) << p.id;
        EXPECT_EQ(p.style, p.tip.style) << p.id;
    }
}

TEST(PresetCatalogues, PressureSwitchesAndValues) {
    const auto all = all_presets();
    const BrushPreset& tech = find(all, "ink_technical");
    EXPECT_FALSE(tech.pressure_size);
    EXPECT_FALSE(tech.pressure_opacity);
    EXPECT_TRUE(tech.pressure_flow);
    EXPECT_EQ(tech.category, "Inking Instruments");
    for (const auto& p : builtin_paint_presets()) EXPECT_TRUE(p.pressure_size && p.pressure_flow) << p.id;
    EXPECT_FALSE(find(all, "oil_loaded_round").pressure_opacity);
    EXPECT_TRUE(find(all, "oil_dry").pressure_opacity);
    EXPECT_FALSE(find(all, "wc_dry").pressure_flow);
    EXPECT_FALSE(find(all, "wc_grain").pressure_flow);
    EXPECT_FALSE(find(all, "wc_wash").pressure_size);
    EXPECT_FLOAT_EQ(find(all, "wc_dry").jitter_position, 0.05f);

    const BrushTip& pixel = find(all, "digital_pixel").tip;
    EXPECT_EQ(pixel.style, BrushStyle::HardRound);
    EXPECT_FLOAT_EQ(pixel.size, 8);
    EXPECT_FLOAT_EQ(pixel.spacing, 0.05f);
    EXPECT_FLOAT_EQ(pixel.flow, 1);
    EXPECT_FLOAT_EQ(pixel.roundness, 1);
    EXPECT_FLOAT_EQ(pixel.ink_depletion, 0.3f);

    const BrushTip& knife = find(all, "oil_palette_knife").tip;
    EXPECT_EQ(knife.style, BrushStyle::PaletteKnife);
    EXPECT_FLOAT_EQ(knife.impasto_altitude, 70);
    EXPECT_FLOAT_EQ(knife.paint_thickness, 0.95f);
    EXPECT_FLOAT_EQ(knife.drying_half_life_secs, 50);
    EXPECT_TRUE(knife.drawing_angle);
    const BrushTip& hairy = find(all, "ink_sumi_hairy").tip;
    EXPECT_TRUE(hairy.bristle_ink);
    EXPECT_FLOAT_EQ(hairy.ink_depletion, 0.5f);
    // 0.78539816 is a quarter of pi, 45 degrees in radians.
    EXPECT_FLOAT_EQ(find(all, "ink_pressure").tip.angle, 0.78539816f);
    EXPECT_EQ(find(all, "digital_fx_particles").tip.spray_density, 120u);
    EXPECT_FLOAT_EQ(find(all, "acrylic_fluid").tip.impasto_altitude, 45);
    EXPECT_FLOAT_EQ(find(all, "mixer_clean_blender").tip.wetness_deposit, 0);
}
