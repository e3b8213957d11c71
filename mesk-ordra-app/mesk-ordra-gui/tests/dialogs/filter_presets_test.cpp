// The fixed parameters the menus apply textures and render filters with.
#include "dialogs/filter_presets.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace mesk::ordra_gui;
using nlohmann::json;

// Each row pins the whole parameter object of one texture, so a missing or extra key fails as
// surely as a changed value. Equality alone is not enough: nlohmann json treats 1.0 and 1 as
// equal, hence the separate number type checks.
TEST(FilterPresets, TexturePresets) {
    // Shared by the three wood rows; the three metal rows share the next object, so a preset that
    // drifts from its siblings fails under its own name.
    const json woods{{"scale", 1.0}, {"roughness", 0.5}, {"ring_density", 1.0}};
    const json metals{{"scale", 1.0}, {"roughness", 0.5}, {"angle_deg", 0.0}};
    const std::vector<std::pair<std::string, json>> table{
        {"texture_sand", {{"scale", 1.0}, {"roughness", 0.5}, {"angle_deg", 0.0}}},
        {"texture_dirt", {{"scale", 1.0}, {"roughness", 0.5}, {"darkness", 0.0}}},
        {"texture_rain", {{"scale", 1.0}, {"density", 0.5}, {"angle_deg", 45.0}, {"drop_len", 10.0}}},
        {"texture_grass", {{"scale", 1.0}, {"roughness", 0.5}}},
        {"texture_water", {{"scale", 1.0}, {"roughness", 0.5}, {"depth", 0.0}}},
        {"texture_stone", {{"scale", 1.0}, {"roughness", 0.5}}},
        {"texture_linen", {{"scale", 1.0}, {"roughness", 0.5}, {"thread_density", 5.0}}},
        {"texture_glass", {{"roughness", 0.5}, {"cell_size", 30.0}, {"tint_blue", 0.5}}},
        {"texture_clouds", {{"scale", 1.0}, {"roughness", 0.5}}},
        {"texture_bricks", {{"mortar_thick", 1.0}, {"brick_w", 40.0}, {"brick_h", 20.0}}},
        {"sky_replacement", {{"tolerance", 0.5}, {"feather", 0}, {"light_match", false}, {"sky_path", ""}}},
        {"texture_wood_oak", woods},
        {"texture_wood_pine", woods},
        {"texture_wood_dark", woods},
        {"texture_metal_gold", metals},
        {"texture_metal_steel", metals},
        {"texture_metal_copper", metals},
    };
    for (const auto& [name, expected] : table) {
        const json params = texture_preset_params(name);
        EXPECT_EQ(params, expected) << name;
        // Numbers written as decimals are floating point, not integers.
        for (const auto& [key, value] : params.items())
            if (key != "feather" && value.is_number()) {
                EXPECT_TRUE(value.is_number_float()) << name << " " << key;
            }
    }
    const json sky = texture_preset_params("sky_replacement");
    // Comparing with 0 would also pass for 0.0, so the integer type has to be asked for.
    EXPECT_TRUE(sky.at("feather").is_number_integer());
    EXPECT_EQ(sky.at("feather"), 0);
    EXPECT_TRUE(sky.at("sky_path").is_string());
    EXPECT_EQ(sky.at("sky_path"), "");
    EXPECT_TRUE(sky.at("light_match").is_boolean());
}

TEST(FilterPresets, UnknownTextureGivesTheEmptyObject) {
    // Near misses: wrong case, an unknown name with the usual prefix, no name, and a render
    // filter's name without the texture prefix.
    for (const char* name : {"Texture_glass", "texture_marble", "", "clouds"}) {
        const json params = texture_preset_params(name);
        // A null json also reports empty(), so only is_object tells an empty object from null.
        EXPECT_TRUE(params.is_object()) << name;
        EXPECT_TRUE(params.empty()) << name;
    }
}

TEST(FilterPresets, RenderPresets) {
    EXPECT_EQ(render_preset_params("clouds"), (json{{"scale", 1.0}, {"roughness", 0.5}}));
    EXPECT_EQ(render_preset_params("add_noise"), (json{{"amount", 0.1}}));
    // Known filters without parameters give an optional holding an empty object, which must stay
    // distinct from the nullopt of unknown names below.
    for (const char* name : {"emboss", "find_edges"}) {
        const auto params = render_preset_params(name);
        ASSERT_TRUE(params.has_value()) << name;
        EXPECT_TRUE(params->is_object() && params->empty()) << name;
    }
    for (const char* name : {"gaussian_blur", "Emboss", "", "texture_grass", "noise_pattern"})
        EXPECT_FALSE(render_preset_params(name).has_value()) << name;
}
