#include "mesk/blend/blend_pixel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "mesk/support/rng.hpp"

namespace mesk::blend {
namespace {

constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}
std::uint32_t blend(std::uint32_t backdrop, std::uint32_t source, BlendMode mode, float opacity = 1.0f) {
    return blend_pixel(backdrop, source, static_cast<std::uint32_t>(mode), opacity);
}

// Expected values were computed independently with a float32 emulation of
// the mode formulas, the compositing step and its half-up rounding.
struct ModeCase {
    BlendMode mode;
    std::array<std::uint32_t, 3> expected;
};

TEST(BlendPixel, EveryModeMatchesItsFormula) {
    const std::array<std::uint32_t, 3> backdrops = {rgba(200, 100, 30, 255), rgba(40, 128, 250, 255),
                                                    rgba(200, 100, 30, 160)};
    const std::array<std::uint32_t, 3> sources = {rgba(60, 180, 240, 255), rgba(128, 127, 0, 255),
                                                  rgba(60, 180, 240, 200)};
    const std::array<float, 3> opacities = {1.0f, 1.0f, 0.7f};
    const ModeCase cases[] = {
        {BlendMode::Normal, {0xFFF0B43C, 0xFF007F80, 0xD4A9996C}},
        {BlendMode::Darken, {0xFF1E643C, 0xFF007F28, 0xD452786C}},
        {BlendMode::Multiply, {0xFF1C472F, 0xFF004014, 0xD4516B66}},
        {BlendMode::ColorBurn, {0xFF102315, 0xFF000000, 0xD44C5D5C}},
        {BlendMode::LinearBurn, {0xFF0F1905, 0xFF000000, 0xD44B5955}},
        {BlendMode::DarkerColor, {0xFF1E64C8, 0xFF007F80, 0xD45278A6}},
        {BlendMode::Lighten, {0xFFF0B4C8, 0xFFFA8080, 0xD4A999A6}},
        {BlendMode::Screen, {0xFFF2D1D5, 0xFFFABF94, 0xD4A9A5AB}},
        {BlendMode::ColorDodge, {0xFFFFFFFF, 0xFFFAFF50, 0xD4AFB8BC}},
        {BlendMode::LinearDodge, {0xFFFFFFFF, 0xFFFAFFA8, 0xD4AFB8BC}},
        {BlendMode::LighterColor, {0xFFF0B43C, 0xFFFA8028, 0xD4A9996C}},
        {BlendMode::Overlay, {0xFF388DAB, 0xFFF58028, 0xD45D899A}},
        {BlendMode::SoftLight, {0xFF517DB1, 0xFFF58028, 0xD467829C}},
        {BlendMode::HardLight, {0xFFE5A45E, 0xFF007F29, 0xD4A4927A}},
        {BlendMode::VividLight, {0xFFFFAA8A, 0xFF008028, 0xD4AF958C}},
        {BlendMode::LinearLight, {0xFFFFCD41, 0xFF007F29, 0xD4AFA36E}},
        {BlendMode::PinLight, {0xFFE16978, 0xFF008028, 0xD4A27A84}},
        {BlendMode::HardMix, {0xFFFFFFFF, 0xFF000000, 0xD4AFB8BC}},  // 128 + 127 is a tie: black
        {BlendMode::Difference, {0xFFD2508C, 0xFFFA0158, 0xD49C6F8D}},
        {BlendMode::Exclusion, {0xFFD68BA6, 0xFFFA8080, 0xD49E8897}},
        {BlendMode::Subtract, {0xFF00008C, 0xFFFA0100, 0xD4454E8D}},
        {BlendMode::Divide, {0xFF208EFF, 0xFFFFFF50, 0xD45289BC}},
        {BlendMode::Hue, {0xFFCF9625, 0xFF008182, 0xD49B8C62}},
        {BlendMode::Saturation, {0xFF1963CD, 0xFFC57B45, 0xD44F77A7}},
        {BlendMode::Color, {0xFFD49820, 0xFF028182, 0xD49D8D60}},
        {BlendMode::Luminosity, {0xFF3A80E4, 0xFFF87E26, 0xD45D83B1}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(blend(backdrops[i], sources[i], c.mode, opacities[i]), c.expected[i])
                << blend_mode_name(c.mode) << " case " << i << std::hex << " got 0x"
                << blend(backdrops[i], sources[i], c.mode, opacities[i]);
        }
    }
}

TEST(BlendPixel, CompileTimeDispatchAgreesWithRuntimeMode) {
    const std::uint32_t b = rgba(90, 200, 17, 180);
    const std::uint32_t s = rgba(250, 3, 128, 99);
    for (std::uint32_t m = 0; m < 27; ++m) {
        if (m == static_cast<std::uint32_t>(BlendMode::Dissolve)) continue;
        const std::uint32_t hoisted = dispatch_blend_mode(m, [&](auto mode) {
            return blend_pixel_as<decltype(mode)::value>(b, s, 0.8f);
        });
        EXPECT_EQ(hoisted, blend_pixel(b, s, m, 0.8f)) << m;
    }
}

TEST(BlendPixel, NormalOpaqueSourceIsReturnedBitForBit) {
    for (std::uint32_t backdrop : {0u, rgba(1, 2, 3, 4), 0xFFFFFFFFu}) {
        EXPECT_EQ(blend(backdrop, rgba(12, 34, 56, 255), BlendMode::Normal), rgba(12, 34, 56, 255));
    }
}

TEST(BlendPixel, NothingVisibleGivesAllZeroBytes) {
    for (std::uint32_t m = 0; m < 27; ++m) {
        EXPECT_EQ(blend_pixel(rgba(200, 10, 30, 0), rgba(40, 50, 60, 0), m, 1.0f), 0u) << m;
        EXPECT_EQ(blend_pixel(rgba(200, 10, 30, 0), rgba(40, 50, 60, 255), m, 0.0f), 0u) << m;
    }
}

TEST(BlendPixel, AnyModeOverTransparentBackdropGivesTheSource) {
    const std::uint32_t source = rgba(60, 180, 240, 200);
    for (std::uint32_t m = 0; m < 27; ++m) {
        if (m == static_cast<std::uint32_t>(BlendMode::Dissolve)) continue;  // all or nothing, below
        // Alpha: 200/255 * 0.5 * 255 + 0.5 = 100.5 -> 100.
        EXPECT_EQ(blend_pixel(rgba(90, 90, 90, 0), source, m, 0.5f), rgba(60, 180, 240, 100)) << m;
    }
}

TEST(BlendPixel, HalfOpacityRoundsHalfUp) {
    EXPECT_EQ(blend(rgba(0, 0, 255, 255), rgba(255, 0, 0, 255), BlendMode::Normal, 0.5f), rgba(128, 0, 128, 255));
}

TEST(BlendPixel, ChannelEdgeCases) {
    struct Case {
        BlendMode mode;
        std::uint32_t backdrop, source, expected;
    };
    const Case cases[] = {
        // No jump between black and white around a mid-grey source.
        {BlendMode::VividLight, rgba(128, 128, 128, 255), rgba(128, 128, 128, 255), rgba(129, 129, 129, 255)},
        {BlendMode::VividLight, rgba(128, 128, 128, 255), rgba(127, 127, 127, 255), rgba(128, 128, 128, 255)},
        // A grey source takes the backdrop's luminosity (0.3*10 + 0.59*200 + 0.11*90 = 130.9).
        {BlendMode::Hue, rgba(10, 200, 90, 255), rgba(128, 128, 128, 255), rgba(131, 131, 131, 255)},
        // Ties keep the backdrop.
        {BlendMode::DarkerColor, rgba(10, 20, 30, 255), rgba(10, 20, 30, 255), rgba(10, 20, 30, 255)},
        {BlendMode::LighterColor, rgba(50, 50, 50, 255), rgba(50, 50, 50, 255), rgba(50, 50, 50, 255)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blend(c.backdrop, c.source, c.mode), c.expected) << blend_mode_name(c.mode) << std::hex << " got 0x"
                                                                   << blend(c.backdrop, c.source, c.mode);
    }
}

// The limits where other editors and the compositing formulas agree: one
// channel per column, so red, green and blue each test one point.
TEST(BlendPixel, LimitsOtherEditorsAgreeOn) {
    struct Case {
        BlendMode mode;
        std::array<std::uint8_t, 3> backdrop, source, expected;
    };
    const Case cases[] = {
        // A white backdrop stays white under any burn; black burns to black.
        {BlendMode::ColorBurn, {255, 255, 0}, {0, 1, 0}, {255, 255, 0}},
        {BlendMode::ColorBurn, {254, 128, 0}, {0, 255, 255}, {0, 128, 0}},
        // A black backdrop stays black under any dodge; white dodges to white.
        {BlendMode::ColorDodge, {0, 0, 255}, {255, 254, 0}, {0, 0, 255}},
        {BlendMode::ColorDodge, {1, 128, 255}, {255, 0, 255}, {255, 128, 255}},
        // Divide by zero: white, but black over black stays black.
        {BlendMode::Divide, {0, 1, 255}, {0, 0, 0}, {0, 255, 255}},
        {BlendMode::Divide, {0, 100, 100}, {255, 200, 255}, {0, 128, 100}},
        // Vivid Light at its ends: burn or dodge with the same limits.
        {BlendMode::VividLight, {255, 200, 0}, {0, 0, 0}, {255, 0, 0}},
        {BlendMode::VividLight, {0, 50, 255}, {255, 255, 255}, {0, 255, 255}},
        // Hard Mix: channels that add up to exactly 255 give black, more gives white.
        {BlendMode::HardMix, {254, 128, 255}, {1, 127, 0}, {0, 0, 0}},
        {BlendMode::HardMix, {254, 128, 255}, {2, 128, 1}, {255, 255, 255}},
        {BlendMode::HardMix, {68, 102, 85}, {187, 153, 170}, {0, 0, 0}},
    };
    auto px = [](const std::array<std::uint8_t, 3>& c) { return rgba(c[0], c[1], c[2], 255); };
    for (const auto& c : cases) {
        const std::uint32_t got = blend(px(c.backdrop), px(c.source), c.mode);
        EXPECT_EQ(got, px(c.expected)) << blend_mode_name(c.mode) << std::hex << " got 0x" << got;
    }
}

TEST(BlendPixel, PassThroughAndUnknownNumbersBlendAsNormal) {
    const std::uint32_t b = rgba(0, 0, 255, 255);
    const std::uint32_t s = rgba(255, 0, 0, 160);
    const std::uint32_t normal = blend(b, s, BlendMode::Normal, 0.9f);
    EXPECT_EQ(blend(b, s, BlendMode::PassThrough, 0.9f), normal);
    EXPECT_EQ(blend_pixel(b, s, 200, 0.9f), normal);
}

TEST(SetLuminosity, ShiftsAndClipsIntoGamut) {
    const Rgb grey = set_luminosity(0.2f, 0.2f, 0.2f, 0.7f);
    EXPECT_FLOAT_EQ(grey.r, 0.7f);
    EXPECT_FLOAT_EQ(grey.b, 0.7f);
    // Pure red lifted to luminosity 0.9 overflows and is pulled back to 1 while
    // keeping the target luminosity.
    const Rgb lifted = set_luminosity(1.0f, 0.0f, 0.0f, 0.9f);
    EXPECT_FLOAT_EQ(lifted.r, 1.0f);
    EXPECT_NEAR(mix::lum(lifted), 0.9f, 1e-6f);
    EXPECT_GT(lifted.g, 0.0f);
    // Pure blue lowered to 0: the negative channels are pulled up to 0.
    const Rgb dark = set_luminosity(0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(dark.r, 0.0f, 1e-6f);
    EXPECT_NEAR(dark.b, 0.0f, 1e-6f);
}

// An opaque layer at full opacity in Dissolve looks exactly as in Normal: no
// draw leaves a hole of backdrop in it; a clear source never shows.
TEST(Dissolve, OpaqueSourceAtFullOpacityAlwaysShowsAndAClearOneNever) {
    rng::set_test_seed(1234);
    const std::uint32_t backdrop = rgba(0, 0, 255, 255);
    for (int i = 0; i < 256 * 64; ++i) {
        ASSERT_EQ(blend(backdrop, rgba(255, 0, 0, 255), BlendMode::Dissolve), rgba(255, 0, 0, 255)) << i;
        ASSERT_EQ(blend(backdrop, rgba(255, 0, 0, 0), BlendMode::Dissolve), backdrop) << i;
    }
    rng::clear_test_seed();
}

TEST(Dissolve, AlphaTimesOpacitySetsTheShareOfFullSourcePixels) {
    rng::set_test_seed(99);
    // Alpha 128/255 (or opacity 0.5) beats r/255 for r <= 127, 128 of the 255
    // values drawn: about half the draws show the source at full strength, the
    // others leave the backdrop as it was.
    struct Case {
        std::uint32_t backdrop, source;
        float opacity;
    };
    const Case cases[] = {
        {rgba(0, 0, 255, 255), rgba(255, 0, 0, 128), 1.0f},
        {rgba(0, 0, 255, 255), rgba(255, 0, 0, 255), 0.5f},
        {rgba(0, 0, 0, 0), rgba(255, 0, 0, 255), 0.5f},
    };
    for (const Case& c : cases) {
        constexpr int kCalls = 100000;
        int shown = 0;
        for (int i = 0; i < kCalls; ++i) {
            const std::uint32_t out = blend(c.backdrop, c.source, BlendMode::Dissolve, c.opacity);
            const bool source = out == (c.source | 0xFF000000u);
            ASSERT_TRUE(source || out == c.backdrop) << std::hex << out;
            shown += source;
        }
        EXPECT_NEAR(shown, kCalls / 2, 1500) << std::hex << c.backdrop << " " << c.opacity;
    }
    rng::clear_test_seed();
}

TEST(Dissolve, IsRepeatableUnderATestSeed) {
    const auto run = [] {
        rng::set_test_seed(7);
        std::uint64_t hash = 0;
        for (int i = 0; i < 5000; ++i)
            hash = hash * 31 + blend(rgba(0, 0, 255, 255), rgba(255, 0, 0, 200), BlendMode::Dissolve);
        return hash;
    };
    EXPECT_EQ(run(), run());
    rng::clear_test_seed();
}

}  // namespace
}  // namespace mesk::blend
