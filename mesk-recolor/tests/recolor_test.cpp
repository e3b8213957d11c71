/*
 * Checks the colour conversions, the matching and target formulas, the sampling, the flood fill
 * and the brush session on small synthetic images. The helpers build solid images and read or
 * write single pixels as packed values, so results can be compared as colours. Most recolouring
 * cases turn red into blue with tolerance 0.595. Session cases depend on call order, since each
 * stroke or dab builds on the output and coverage left by the one before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mesk/recolor/recolor.hpp"

using namespace mesk::recolor;

namespace {

// Packed with red in the lowest byte and alpha in the highest, so 0xFF0000FF is opaque red and
// 0xFFFF0000 opaque blue.
constexpr std::uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u, kGreen = 0xFF00FF00u;

Bytes fill(std::uint32_t w, std::uint32_t h, std::uint32_t c) {
    Bytes px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4)
        for (int k = 0; k < 4; ++k) px[i + k] = static_cast<std::uint8_t>(c >> (8 * k));
    return px;
}

void put(Bytes& px, std::uint32_t w, std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    for (int k = 0; k < 4; ++k) px[(static_cast<std::size_t>(y) * w + x) * 4 + k] = static_cast<std::uint8_t>(c >> (8 * k));
}

// Recoloured to the blue target: blue clearly dominant, alpha kept.
bool bluish(std::uint32_t c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return b > 200 && r < 60 && g < 60 && (c >> 24) == 255;
}

std::uint32_t get(const Bytes& px, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
    // The alpha byte is widened to unsigned first, because 128 or more shifted by 24 does not fit
    // a signed int.
    return px[i] | (px[i + 1] << 8) | (px[i + 2] << 16) | (static_cast<std::uint32_t>(px[i + 3]) << 24);
}

}  // namespace

TEST(Oklab, KnownValuesAndRoundTrip) {
    struct Case {
        std::uint32_t c;
        float L, a, b;
    };
    const Case cases[] = {{0xFFFFFFFFu, 1.0f, 0.0f, 0.0f},
                          {0xFF000000u, 0.0f, 0.0f, 0.0f},
                          {kRed, 0.62796f, 0.22486f, 0.12585f},
                          {kGreen, 0.86644f, -0.23389f, 0.17950f},
                          {kBlue, 0.45201f, -0.03246f, -0.31153f}};
    for (const Case& c : cases) {
        const Lab lab = srgb_to_oklab(c.c);
        EXPECT_NEAR(lab[0], c.L, 2e-4f);
        EXPECT_NEAR(lab[1], c.a, 2e-4f);
        EXPECT_NEAR(lab[2], c.b, 2e-4f);
    }
    // The alpha byte is 0 here because the whole packed value is compared and Oklab carries no
    // alpha.
    for (std::uint32_t c : {0x00336699u, 0x00F0E0D0u, 0x00010203u, 0x00FF8000u})
        EXPECT_EQ(oklab_to_srgb(srgb_to_oklab(c)), c);
    // Out of gamut: chroma shrinks at fixed lightness until it fits.
    const Lab clipped = oklab_gamut_clip({0.7f, 0.4f, 0.0f});
    EXPECT_FLOAT_EQ(clipped[0], 0.7f);
    EXPECT_LT(clipped[1], 0.4f);
    EXPECT_GT(clipped[1], 0.1f);
    EXPECT_EQ(oklab_gamut_clip({1.5f, 0.0f, 0.0f}), (Lab{1.0f, 0.0f, 0.0f}));
}

TEST(RecolorWeight, DefaultsAndHardness) {
    // The full-weight zone ends at 0.595 * 0.45, about 0.268, so 0.26 lies just inside it.
    EXPECT_FLOAT_EQ(recolor_color_weight(0.26f, 0.595f, 0.45f), 1.0f);
    EXPECT_FLOAT_EQ(recolor_color_weight(0.595f, 0.595f, 0.45f), 0.0f);
    const float mid = recolor_color_weight(0.43f, 0.595f, 0.45f);
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
    // At hardness 1 that zone reaches the tolerance itself, so 0.5 still weighs 1.
    EXPECT_FLOAT_EQ(recolor_color_weight(0.5f, 0.595f, 1.0f), 1.0f);
    // A saturated source penalises the opposite hue much more than its own.
    const Lab red = srgb_to_oklab(kRed);
    // The first colour is a duller red, near the source; the second is a cyan, whose negative
    // projection on the red hue brings in the extra penalty.
    EXPECT_LT(recolor_distance(srgb_to_oklab(0xFF2020C0u), red), 0.1f);
    EXPECT_GT(recolor_distance(srgb_to_oklab(0xFFC0C000u), red), 0.6f);
}

TEST(RecolorTarget, KeepsShadingAndGreysOnGreyTarget) {
    const Lab src = srgb_to_oklab(kRed), tgt = srgb_to_oklab(kBlue);
    const Lab dark = recolor_target(srgb_to_oklab(0xFF000080u), src, tgt);
    const Lab full = recolor_target(src, src, tgt);
    EXPECT_LT(dark[0], full[0]);  // darker reds become darker blues
    EXPECT_LT(full[2], -0.2f);    // blue hue
    // The source's own chroma must not leak in: with a grey target both colour axes stay at
    // exactly zero.
    const Lab grey = recolor_target(src, src, srgb_to_oklab(0xFF808080u));
    EXPECT_FLOAT_EQ(grey[1], 0.0f);
    EXPECT_FLOAT_EQ(grey[2], 0.0f);
}

TEST(SampleSourceColor, WindowAndTransparency) {
    // Starts fully transparent, so only the two pixels put below can count in an average.
    Bytes px = fill(8, 8, 0);
    put(px, 8, 3, 3, 0xFF0000FFu);
    put(px, 8, 4, 3, 0xFF0000F0u);
    auto s = sample_source_color(px, 8, 8, 3, 3, 3);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rgba[0], 248);  // (255 + 240) / 2 rounded
    // Inside the image, but its window holds only transparent pixels; the next check fails because
    // x = 8 is past the last column.
    EXPECT_FALSE(sample_source_color(px, 8, 8, 7, 7, 3));
    EXPECT_FALSE(sample_source_color(px, 8, 8, 8, 0, 3));
    EXPECT_EQ(sample_source_color(px, 8, 8, 3, 3, 1)->rgba[0], 255);
}

TEST(FloodRecolor, ShortMaskReturnsNothing) {
    const Bytes px = fill(16, 16, kRed);
    // One row short: 240 entries for 256 pixels. The seed's own entry exists, so the refusal must
    // come from the size check.
    const std::optional<Mask> short_mask = Mask(16 * 15, 255);
    for (bool contiguous : {true, false})
        EXPECT_FALSE(flood_recolor(px, short_mask, 16, 16, 2, 2, 3, std::nullopt, kBlue, 0.45f, 0.595f, 1.0f, true,
                                   contiguous));
    EXPECT_TRUE(flood_recolor(px, Mask(16 * 16, 255), 16, 16, 2, 2, 3, std::nullopt, kBlue, 0.45f, 0.595f, 1.0f,
                              true, true));
}

TEST(FloodRecolor, ContiguousStopsAtALineTheGlobalFloodCrosses) {
    Bytes px = fill(12, 6, kRed);
    for (std::uint32_t y = 0; y < 6; ++y) put(px, 12, 6, y, 0xFFFFFFFFu);  // white wall
    // White is within tolerance of red, at a distance of about 0.12, because it differs only in
    // lightness and chroma. What halts the fill is the step between neighbours, about 0.45 in
    // plain Oklab against the limit of 0.28.
    auto c = flood_recolor(px, std::nullopt, 12, 6, 1, 1, 3, std::nullopt, kBlue, 0.45f, 0.595f, 1.0f, true, true);
    ASSERT_TRUE(c);
    EXPECT_TRUE(bluish(get(*c, 12, 1, 1)));
    EXPECT_EQ(get(*c, 12, 9, 1), kRed);
    EXPECT_EQ(get(*c, 12, 6, 1), 0xFFFFFFFFu);
    auto all = flood_recolor(px, std::nullopt, 12, 6, 1, 1, 3, std::nullopt, kBlue, 0.45f, 0.595f, 1.0f, true, false);
    ASSERT_TRUE(all);
    EXPECT_TRUE(bluish(get(*all, 12, 9, 1)));
    // Transparent seed or opacity 0: nothing.
    Bytes hole = px;
    // The 3x3 sample still finds red around the hole, so it is the transparent seed pixel that
    // ends the fill before anything is painted.
    put(hole, 12, 1, 1, 0);
    EXPECT_FALSE(flood_recolor(hole, std::nullopt, 12, 6, 1, 1, 3, std::nullopt, kBlue, 0.45f, 0.595f, 1.0f, true, true));
    EXPECT_FALSE(flood_recolor(px, std::nullopt, 12, 6, 1, 1, 3, std::nullopt, kBlue, 0.45f, 0.595f, 0.0f, true, false));
    // Alpha follows a transparent target when not preserved.
    auto clear = flood_recolor(px, std::nullopt, 12, 6, 1, 1, 3, std::nullopt, 0x00FF0000u, 1.0f, 0.595f, 1.0f, false,
                               true);
    ASSERT_TRUE(clear);
    // Full opacity and an exact match give strength 1, so alpha arrives at the target's 0.
    EXPECT_EQ(get(*clear, 12, 1, 1) >> 24, 0u);
}

TEST(RecolorSession, CreationStrokesAndContinuation) {
    // With no source given and nothing but transparent pixels, there is no colour to sample.
    EXPECT_FALSE(RecolorSession::create(fill(8, 8, 0), std::nullopt, 8, 8, 2, 2, 3, kBlue, std::nullopt));
    EXPECT_FALSE(RecolorSession::create(fill(8, 8, kRed), Mask(10, 255), 8, 8, 2, 2, 3, kBlue, std::nullopt));
    Bytes px = fill(40, 20, kRed);
    for (std::uint32_t y = 0; y < 20; ++y) put(px, 40, 20, y, kGreen);
    // The sampling window covers columns 4 to 6, well clear of the green line, so the source is
    // pure red.
    auto s = RecolorSession::create(px, std::nullopt, 40, 20, 5, 10, 3, kBlue, std::nullopt);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->changed);
    const SampledColor red{{255, 0, 0, 255}, srgb_to_oklab(kRed)};
    // The pixels already equal output, but no stroke has stored its settings yet.
    EXPECT_FALSE(s->can_continue(s->output, std::nullopt, 40, 20, red, kBlue, 1, 0.595f, 1, true, true));
    // Runs from the start point (5, 10): distance 30 with step 1 gives 31 dabs of radius 2.
    s->stroke_to(40, 20, 35, 10, 4, 1.0f, 0.595f, 1.0f, true, true);
    EXPECT_TRUE(s->changed);
    EXPECT_TRUE(bluish(get(s->output, 40, 10, 10)));
    EXPECT_EQ(get(s->output, 40, 20, 10), kGreen);        // other colours left alone
    EXPECT_EQ(get(s->output, 40, 10, 0), kRed);           // outside the dabs
    EXPECT_EQ(s->initial, px);
    EXPECT_TRUE(s->can_continue(s->output, std::nullopt, 40, 20, red, kBlue, 1, 0.595f, 1, true, true));
    EXPECT_FALSE(s->can_continue(s->output, std::nullopt, 40, 20, red, kBlue, 0.5f, 0.595f, 1, true, true));
    // The original pixels no longer equal output, as after an undo, so the session may not go on.
    EXPECT_FALSE(s->can_continue(px, std::nullopt, 40, 20, red, kBlue, 1, 0.595f, 1, true, true));
    // Another layer size is ignored.
    const Bytes before = s->output;
    s->stroke_to(41, 20, 10, 2, 10, 1.0f, 0.595f, 1.0f, true, true);
    EXPECT_EQ(s->output, before);
}

TEST(RecolorSession, TheDabSizeIsItsDiameter) {
    // As the cursor outline shows it: a dab of size 10 reaches 5 pixels.
    auto s = RecolorSession::create(fill(30, 30, kRed), std::nullopt, 30, 30, 15, 15, 3, kBlue, std::nullopt);
    ASSERT_TRUE(s);
    s->apply_dab(15, 15, 10, 1.0f, 0.595f, 1.0f, true, false);
    EXPECT_TRUE(bluish(get(s->output, 30, 18, 15)));  // pixel centre 3.5 away
    EXPECT_EQ(get(s->output, 30, 21, 15), kRed);       // 6.5 away
    EXPECT_EQ(get(s->output, 30, 15, 21), kRed);
}

TEST(RecolorSession, RepeatedDabsDoNotCompound) {
    auto s = RecolorSession::create(fill(30, 30, kRed), std::nullopt, 30, 30, 15, 15, 3, kBlue, std::nullopt);
    ASSERT_TRUE(s);
    // Hardness 0 makes the falloff start at the centre, so the dab leaves partial coverage behind.
    s->apply_dab(15, 15, 10, 0.0f, 0.595f, 0.5f, true, false);
    const Bytes once = s->output;
    s->apply_dab(15, 15, 10, 0.0f, 0.595f, 0.5f, true, false);
    // The second dab reaches the same coverage as the first, which is not more, so each pixel is
    // skipped.
    EXPECT_EQ(s->output, once);
    // Completing partial coverage brings the soft edge up to full strength.
    s->apply_dab(15, 15, 10, 0.0f, 0.595f, 0.5f, true, true);
    // Touched pixels now take falloff 1 in place of their soft value; the opacity of 0.5 still
    // applies.
    EXPECT_NE(s->output, once);
}
