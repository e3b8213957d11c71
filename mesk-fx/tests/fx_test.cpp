#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "mesk/fx/apply_effects.hpp"
#include "mesk/fx/impasto.hpp"
#include "mesk/protocol/fx_effect.hpp"

namespace mesk::fx {
namespace {

TEST(ApplyEffects, FillOpacityScalesOnlyAlpha) {
    const std::vector<std::uint8_t> px = {10, 20, 30, 255, 40, 50, 60, 1, 70, 80, 90, 0, 1, 2, 3, 100};
    EXPECT_EQ(apply_effects(px, 2, 2, {}, 1.0f), px);
    EXPECT_EQ(apply_effects(px, 2, 2, {}, std::nanf("")), px);
    // round(255 * 0.5) = 128, round(1 * 0.5) = 1, round(100 * 0.5) = 50.
    const std::vector<std::uint8_t> half = {10, 20, 30, 128, 40, 50, 60, 1, 70, 80, 90, 0, 1, 2, 3, 50};
    EXPECT_EQ(apply_effects(px, 2, 2, {}, 0.5f), half);
    const std::vector<std::uint8_t> none = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 0};
    EXPECT_EQ(apply_effects(px, 2, 2, {}, 0.0f), none);
}

TEST(ApplyEffects, ResultHasTheLayerSizeAndLeavesTheInputAlone) {
    const std::vector<std::uint8_t> px = {9, 9, 9, 200};
    const std::vector<std::uint8_t> before = px;
    const std::vector<protocol::FxEffect> effects = {protocol::FxEffect{protocol::fx::ColorOverlay{}}};
    const auto out = apply_effects(px, 2, 1, effects, 0.5f);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[3], 100);
    EXPECT_EQ(out[7], 0);  // missing input pixels are transparent
    EXPECT_EQ(px, before);
}

struct ImpastoLayer {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> heights;
};

// A 4 x 1 strip of grey 100: heights 0, 0, 255, 255 (one step between
// columns 1 and 2); the last pixel is transparent.
ImpastoLayer step_strip() {
    ImpastoLayer l;
    l.pixels = {100, 100, 100, 255, 100, 100, 100, 255, 100, 100, 100, 255, 100, 100, 100, 0};
    l.heights = {0, 0, 255, 255};
    return l;
}

TEST(Impasto, LightsSlopesByDirectionAndThickness) {
    struct Case {
        float angle;
        std::uint8_t thin, thick;  // columns 1 and 2 (heights 0 and 255)
    };
    // Light from the right darkens the slope rising to the right; from the
    // left it brightens it. Thicker paint shows more relief.
    for (const Case c : {Case{0.0f, 92, 58}, Case{180.0f, 106, 129}}) {
        auto l = step_strip();
        apply_impasto(l.pixels, 4, 1, 0, 0, 4, 1, l.heights, 1.0f, c.angle, 45.0f);
        const std::vector<std::uint8_t> expected = {100,     100,     100,     255, c.thin, c.thin, c.thin, 255,
                                                    c.thick, c.thick, c.thick, 255, 100,    100,    100,    0};
        EXPECT_EQ(l.pixels, expected) << c.angle;
    }
}

TEST(Impasto, LeavesPixelsAloneWithoutReliefOrDepth) {
    auto l = step_strip();
    const auto before = l.pixels;
    apply_impasto(l.pixels, 4, 1, 0, 0, 4, 1, l.heights, 0.0f, 0.0f, 45.0f);
    apply_impasto(l.pixels, 4, 1, 0, 0, 4, 1, l.heights, -1.0f, 0.0f, 45.0f);
    const std::vector<std::uint8_t> flat(4, 77);
    apply_impasto(l.pixels, 4, 1, 0, 0, 4, 1, flat, 1.0f, 0.0f, 45.0f);
    EXPECT_EQ(l.pixels, before);
}

TEST(Impasto, DepthAboveOneActsAsOneAndRectangleIsClamped) {
    auto a = step_strip();
    auto b = step_strip();
    apply_impasto(a.pixels, 4, 1, 0, 0, 4, 1, a.heights, 1.0f, 0.0f, 45.0f);
    apply_impasto(b.pixels, 4, 1, 0, 0, 4, 1, b.heights, 2.0f, 0.0f, 45.0f);
    EXPECT_EQ(a.pixels, b.pixels);
    // A rectangle starting beyond the layer still lights the last column; here
    // only column 2 of the strip is inside [2, 3).
    auto c = step_strip();
    apply_impasto(c.pixels, 4, 1, 2, 0, 3, 9, c.heights, 1.0f, 0.0f, 45.0f);
    EXPECT_EQ(c.pixels[4], 100);
    EXPECT_EQ(c.pixels[8], 58);
}

}  // namespace
}  // namespace mesk::fx
