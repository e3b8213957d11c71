#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "mesk/selection/feather.hpp"
#include "reference.hpp"

using namespace mesk::selection;

TEST(Feather, FallOffOutsideTheSelection) {
    SelectionMask m(9 * 1, 0);
    m[4] = 120;  // partial values become full
    feather_mask(m, 9, 1, 4.0f);
    // Distance 1 with radius 4: smoothstep(0.75) * 255 = 215.16; distance 4 gives 0.
    EXPECT_EQ(m, (SelectionMask{0, 40, 128, 215, 255, 215, 128, 40, 0}));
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
            const SelectionMask m = ref::random_mask(rng, w, h, density);
            for (float r : {0.5f, 1.0f, 1.5f, 2.3f, 4.0f, 7.75f, 40.0f}) {
                SelectionMask a = m;
                feather_mask(a, w, h, r);
                EXPECT_EQ(a, ref::feather(m, w, h, r)) << w << "x" << h << " radius " << r;
            }
        }
    }
}
