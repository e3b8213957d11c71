#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "mesk/selection/feather.hpp"
#include "mesk/support/progress.hpp"
#include "reference.hpp"

using namespace mesk::selection;

TEST(Feather, FallOffOutsideTheSelectionScaledByEachPixelsShare) {
    // Distance 1 with radius 4: smoothstep(0.75) = 0.84375, so 215.16 from a
    // fully selected pixel and 101.25 from one selected at 120; distance 4
    // gives 0. A partly selected pixel keeps its share.
    const struct {
        std::uint8_t centre;
        SelectionMask expected;
    } cases[] = {
        {255, {0, 40, 128, 215, 255, 215, 128, 40, 0}},
        {120, {0, 19, 60, 101, 120, 101, 60, 19, 0}},
    };
    for (const auto& c : cases) {
        SelectionMask m(9 * 1, 0);
        m[4] = c.centre;
        feather_mask(m, 9, 1, 4.0f);
        EXPECT_EQ(m, c.expected) << int(c.centre);
    }
}

TEST(Feather, AnAntiAliasedEdgeStaysSoftAndFeatheringAgainNeverHardens) {
    // A hard run with an anti-aliased edge: the edge pixel takes the fall-off
    // of its full neighbour (215 at radius 4), not 255, and each pixel beyond
    // it the larger of the two shares (at x = 4: 255 x 0.15625 = 40 from the
    // full pixel, 128 x 0.5 = 64 from the edge pixel).
    SelectionMask edge = {255, 255, 128, 0, 0, 0, 0, 0};
    feather_mask(edge, 8, 1, 4.0f);
    EXPECT_EQ(edge, (SelectionMask{255, 255, 215, 128, 64, 20, 0, 0}));

    // A 4 x 4 block feathered twice: the fully selected part stays the block,
    // and the second pass only softens (never lowers, never makes 255).
    constexpr int w = 24, h = 24;
    SelectionMask block(w * h, 0);
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x) block[y * w + x] = 255;
    SelectionMask once = block;
    feather_mask(once, w, h, 3.0f);
    SelectionMask twice = once;
    feather_mask(twice, w, h, 3.0f);
    for (int i = 0; i < w * h; ++i) {
        EXPECT_EQ(twice[i] == 255, block[i] == 255) << i;
        EXPECT_GE(twice[i], once[i]) << i;
    }
    EXPECT_GT(twice[10 * w + 15], once[10 * w + 15]);  // two pixels out: softened further
}

TEST(Feather, NonPositiveRadiusChangesNothing) {
    const SelectionMask m = {0, 100, 255, 0};
    for (float r : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SelectionMask same = m;
        feather_mask(same, 2, 2, r);
        EXPECT_EQ(same, m);
    }
}

TEST(Feather, EmptySelectionStaysEmptyForAnyRadius) {
    for (float r : {1.0f, 50.0f, std::numeric_limits<float>::infinity()}) {
        SelectionMask m(5 * 3, 0);
        feather_mask(m, 5, 3, r);
        EXPECT_EQ(m, SelectionMask(15, 0)) << r;
    }
}

TEST(Feather, MatchesTheWindowScanOnRandomMasks) {
    std::mt19937 rng(99);
    const int sizes[][2] = {{1, 1}, {1, 9}, {8, 1}, {10, 7}, {23, 19}};
    for (const auto& sz : sizes) {
        const int w = sz[0], h = sz[1];
        for (int density : {1, 8, 40}) {
            // Partial values of every kind, and of only two kinds (which at
            // the larger radii are spread one value at a time).
            const SelectionMask m = ref::random_mask(rng, w, h, density);
            SelectionMask two = m;
            for (auto& v : two)
                if (v != 0 && v != 255) v = v < 128 ? 100 : 200;
            for (const SelectionMask* source : {&m, static_cast<const SelectionMask*>(&two)})
                for (float r : {0.5f, 1.0f, 1.5f, 2.3f, 4.0f, 7.75f, 40.0f}) {
                    SelectionMask a = *source;
                    feather_mask(a, w, h, r);
                    EXPECT_EQ(a, ref::feather(*source, w, h, r)) << w << "x" << h << " radius " << r;
                }
        }
    }
}

TEST(Feather, MatchesTheWindowScanOnSoftShapes) {
    // Wide soft edges hold every value in nested rings, and a ramp holds them
    // in bands: each value's pixels lie just beside the next one's.
    constexpr int w = 48, h = 40;
    SelectionMask disc(w * h, 0), ramp(w * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = std::hypot(float(x - 20), float(y - 17));
            disc[y * w + x] = d < 6.0f ? 255 : d < 8.0f ? 128 : 0;
            if (x > 10 && x < 40 && y > 8) ramp[y * w + x] = static_cast<std::uint8_t>((x - 10) * 8 + y % 3);
        }
    SelectionMask soft = ref::feather(disc, w, h, 9.0f);
    for (const SelectionMask* source : {&disc, &soft, &ramp})
        for (float r : {1.0f, 3.5f, 12.0f, 30.0f}) {
            SelectionMask a = *source;
            EXPECT_TRUE(feather_mask(a, w, h, r));
            EXPECT_EQ(a, ref::feather(*source, w, h, r)) << "radius " << r;
        }
}

TEST(Feather, AStopRequestLeavesTheMaskAsItWas) {
    constexpr int w = 40, h = 30;
    SelectionMask m(w * h, 0);
    for (int y = 5; y < 20; ++y)
        for (int x = 5; x < 30; ++x) m[y * w + x] = static_cast<std::uint8_t>(100 + x * 5);
    const SelectionMask before = m;
    mesk::progress::Control control;
    control.request_stop();
    {
        const mesk::progress::Scope scope(control);
        EXPECT_FALSE(feather_mask(m, w, h, 6.0f));
    }
    EXPECT_EQ(m, before);
    // Unwatched, the same call runs to the end and reports its progress.
    mesk::progress::Control watched;
    {
        const mesk::progress::Scope scope(watched);
        EXPECT_TRUE(feather_mask(m, w, h, 6.0f));
    }
    EXPECT_NE(m, before);
    EXPECT_GT(watched.fraction(), 0.5);
}
