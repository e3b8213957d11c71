/*
 * Writes brush tips and presets as JSON text and reads them back, expecting equal values, then
 * checks that a tip with one member cut out is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "mesk/brush_engine/brush_json.hpp"

using namespace mesk::brush_engine;

TEST(BrushJson, TipRoundTripsWithEveryKeyInOrder) {
    BrushTip tip;
    tip.style = BrushStyle::PaletteKnife;
    tip.size = 12.5f;
    tip.bitmap_pixels = {0, 128, 255};
    tip.bitmap_w = 3;
    tip.bitmap_h = 1;
    tip.color_variant = true;
    const std::string text = mesk::json::to_text(tip);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that pins the first two keys and their order.
    EXPECT_EQ(text.rfind("{\"style\":\"PaletteKnife\",\"size\":12.5,", 0), 0u) << text;
    EXPECT_NE(text.find("\"bitmap_pixels\":[0,128,255]"), std::string::npos);
    const auto back = mesk::json::from_text<BrushTip>(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, tip);

    const auto preset = BrushPreset::make("digital_pixel", "Pixel", "Digital", tip);
    const auto p = mesk::json::from_text<BrushPreset>(mesk::json::to_text(preset));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, preset);
}

TEST(BrushJson, ATipMissingAnyKeyIsRejected) {
    const std::string full = mesk::json::to_text(BrushTip{});
    for (const char* key : {"\"style\"", "\"flow\"", "\"bitmap_pixels\"", "\"drying_half_life_secs\""}) {
        std::string text = full;
        const auto at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        // Drop the member (and the comma that joins it).
        auto end = text.find_first_of(",}", text.find(':', at) + (std::string(key) == "\"bitmap_pixels\"" ? 3 : 1));
        // A default tip has no bitmap pixels, so that value is [] and the search began 3 past the
        // colon to clear both brackets.
        if (text[end] == ',') ++end;
        text.erase(at, end - at);
        // Cutting the last member leaves ",}" at the end; this comma must go too, or broken syntax
        // rather than the missing key could cause the refusal.
        if (text[text.size() - 2] == ',') text.erase(text.size() - 2, 1);
        EXPECT_FALSE(mesk::json::from_text<BrushTip>(text).has_value()) << text;
    }
}
