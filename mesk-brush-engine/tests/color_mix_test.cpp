/*
 * Checks colour mixing against exact results and colour jitter against limits on hue. Colours are
 * packed with red in the low byte and alpha in the top one. Jitter keeps a drift between calls, so
 * its test fixes the seed and resets the drift before measuring a first step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mesk/brush_engine/color_mix.hpp"
#include "mesk/support/rng.hpp"

using namespace mesk::brush_engine;

TEST(ColorMix, LinearMixDarkensLikePigment) {
    // Black and white give 0x42, or 66, far below the plain byte average of about 128. The top
    // byte of a mix is 0 although both inputs have 0xFF there.
    EXPECT_EQ(mix_colors_linear(0xFF000000u, 0xFFFFFFFFu, 0.5f), 0x00424242u);
    // Red and blue mix to a dark purple with no green in it.
    EXPECT_EQ(mix_colors_linear(0xFF0000FFu, 0xFFFF0000u, 0.5f), 0x00420042u);
    // A colour mixed with itself stays as it is, black and pure red included.
    for (const std::uint32_t c : {0xFF000000u, 0xFF0000FFu, 0xFF808080u, 0xFF123456u})
        for (const float t : {0.1f, 0.5f, 0.9f})
            EXPECT_EQ(mix_colors_linear(c, c, t), c & 0x00FFFFFFu) << c << " " << t;
    EXPECT_EQ(mix_colors_linear(0xFF123456u, 0xFF654321u, 0.0f), 0x00123456u);
    EXPECT_EQ(mix_colors_linear(0xFF123456u, 0xFF654321u, 1.0f), 0x00654321u);
}

namespace {
float hue_of(std::uint32_t c) {
    const float r = (c & 255) / 255.0f, g = ((c >> 8) & 255) / 255.0f, b = ((c >> 16) & 255) / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    if (d == 0) return 0;
    // With blue above green the quotient is negative, so 6 is added: -0.25 becomes 5.75, which is
    // 345 degrees.
    if (mx == r) return 60.0f * std::fmod((g - b) / d + (g < b ? 6.0f : 0.0f), 6.0f);
    if (mx == g) return 60.0f * ((b - r) / d + 2.0f);
    return 60.0f * ((r - g) / d + 4.0f);
}
// Hue is a circle, so the shorter way round counts: 350 and 10 are 20 degrees apart, not 340.
float hue_distance(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}
}  // namespace

TEST(ColorMix, JitterIsABoundedWalkThatResets) {
    mesk::rng::set_test_seed(7);
    const std::uint32_t base = 0x800000FFu;  // red, alpha 0x80
    EXPECT_EQ(jitter_color(base, 0.0f), base);
    reset_color_jitter_drift();
    EXPECT_LE(hue_distance(hue_of(jitter_color(base, 1.0f)), 0.0f), 18.5f);
    for (int i = 0; i < 500; ++i) {
        const auto c = jitter_color(base, 1.0f);
        EXPECT_EQ(c >> 24, 0x80u);
        EXPECT_LE(hue_distance(hue_of(c), 0.0f), 61.0f);
    }
    // After 500 steps the hue may be up to 61 degrees off; the tighter first-step limit holds
    // again only if the reset drops that drift.
    reset_color_jitter_drift();
    EXPECT_LE(hue_distance(hue_of(jitter_color(base, 1.0f)), 0.0f), 18.5f);
    mesk::rng::clear_test_seed();
}
