// How a new selection combines with the current one, and the overlay mask.
#include "selection/masks.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;

TEST(CombineMasks, ModesAndMismatchedSizes) {
    const std::vector<std::uint8_t> current{0, 100, 200, 255}, added{50, 100, 250, 10};
    struct Case {
        std::uint8_t mode;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {0, added}, {1, {50, 100, 250, 255}}, {2, {0, 0, 0, 245}}, {3, {0, 100, 200, 10}}, {9, added},
    };
    for (const Case& c : cases) EXPECT_EQ(selection::combine_masks(current, added, c.mode), c.expected) << int(c.mode);
    EXPECT_EQ(selection::combine_masks(current, current, 2), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(selection::combine_masks(std::vector<std::uint8_t>(4, 255), added, 1), std::vector<std::uint8_t>(4, 255));
    // Another length: the new mask alone, also when intersecting.
    EXPECT_EQ(selection::combine_masks({255, 255}, added, 3), added);
}

TEST(OverlayMask, ASinglePixelIsBorderWithItsBounds) {
    std::vector<std::uint8_t> mask(5 * 4, 0);
    mask[2 * 5 + 3] = 200;
    const auto encoded = selection::encode_overlay_mask(mask, 5, 4);
    EXPECT_EQ(encoded.overlay[2 * 5 + 3], 255);
    EXPECT_EQ(std::count(encoded.overlay.begin(), encoded.overlay.end(), 0), 19);
    EXPECT_EQ(encoded.bounds, (DirtyRect{3, 2, 4, 3}));
    EXPECT_FALSE(selection::encode_overlay_mask(std::vector<std::uint8_t>(20, 127), 5, 4).bounds);
    EXPECT_TRUE(selection::encode_overlay_mask(mask, 4, 4).overlay.empty());
}

TEST(OverlayMask, AFullSelectionHasNoBorderAtTheImageEdge) {
    const auto full = selection::encode_overlay_mask(std::vector<std::uint8_t>(5 * 4, 255), 5, 4);
    EXPECT_EQ(full.overlay, std::vector<std::uint8_t>(5 * 4, 128));
    EXPECT_EQ(full.bounds, (DirtyRect{0, 0, 5, 4}));
    // A hole makes its eight neighbours border pixels, and only those.
    std::vector<std::uint8_t> holed(5 * 4, 255);
    holed[1 * 5 + 2] = 0;
    const auto encoded = selection::encode_overlay_mask(holed, 5, 4);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 5; ++x) {
            const std::uint8_t expected = (x == 2 && y == 1) ? 0 : (x >= 1 && x <= 3 && y <= 2) ? 255 : 128;
            EXPECT_EQ(encoded.overlay[y * 5 + x], expected) << x << "," << y;
        }
}
