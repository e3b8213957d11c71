/*
 * Checks colour conversion between packed RGB and HSL, in both directions, and the drift applied
 * to a colour. Known colours are converted and brought back, then red is drifted past the ends of
 * each range, and last the random factor is sampled for its bounds.
 */
#include "mesk/support/hsl.hpp"
#include "mesk/support/rng.hpp"

#include <gtest/gtest.h>

#include <cstdint>

using namespace mesk::color;

namespace {
// Red sits in the lowest byte and alpha in the highest: rgba(255, 0, 0, 200) is 0xC80000FF.
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}
}  // namespace

TEST(Hsl, ConversionsOfPrimariesAndGreys) {
    struct Case {
        std::uint32_t color;
        float hue, saturation, lightness;
    };
    // Greys have no hue, so 0 is expected for it.
    const Case cases[] = {
        {rgba(255, 0, 0, 255), 0.0f, 1.0f, 0.5f},     {rgba(0, 255, 0, 255), 120.0f, 1.0f, 0.5f},
        {rgba(0, 0, 255, 255), 240.0f, 1.0f, 0.5f},   {rgba(255, 0, 255, 255), 300.0f, 1.0f, 0.5f},
        {rgba(128, 128, 128, 7), 0.0f, 0.0f, 128 / 255.0f}, {rgba(0, 0, 0, 0), 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const Hsl h = rgb_to_hsl(c.color);
        EXPECT_FLOAT_EQ(h.hue, c.hue) << std::hex << c.color;
        EXPECT_FLOAT_EQ(h.saturation, c.saturation) << std::hex << c.color;
        EXPECT_FLOAT_EQ(h.lightness, c.lightness) << std::hex << c.color;
        // Back again, with the alpha byte of the original.
        EXPECT_EQ(hsl_to_rgb(h, c.color), c.color) << std::hex << c.color;
    }
}

TEST(Hsl, DriftWrapsTheHueAndClampsTheRest) {
    const std::uint32_t red = rgba(255, 0, 0, 200);
    const Hsl base = rgb_to_hsl(red);
    // -120 degrees from red is blue; lightness and saturation stay in range.
    EXPECT_EQ(drifted_color(red, base, HslDrift{-120.0f, 0.0f, 0.0f}), rgba(0, 0, 255, 200));
    // The second value moves lightness, which stops at 1 and gives white.
    EXPECT_EQ(drifted_color(red, base, HslDrift{0.0f, 2.0f, 0.0f}), rgba(255, 255, 255, 200));
    // A full turn leaves the hue at red, and saturation stops at 0. Lightness 0.5 is 127.5 of 255,
    // rounded to 128.
    EXPECT_EQ(drifted_color(red, base, HslDrift{360.0f, 0.0f, -5.0f}), rgba(128, 128, 128, 200));
}

TEST(Hsl, UnitSymmetricStaysInItsInterval) {
    mesk::rng::set_test_seed(7);
    for (int i = 0; i < 1000; ++i) {
        const float u = unit_symmetric();
        EXPECT_GE(u, -1.0f);
        EXPECT_LE(u, 1.0f);
    }
}
