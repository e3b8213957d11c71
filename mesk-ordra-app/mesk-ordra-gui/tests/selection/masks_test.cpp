// How a new selection combines with the current one, and the overlay mask.
#include "selection/masks.hpp"

#include <gtest/gtest.h>

using namespace mesk::ordra_gui;

TEST(CombineMasks, ModesAndMismatchedSizes) {
    const std::vector<std::uint8_t> current{0, 100, 200, 255}, added{50, 100, 250, 10};
    using enum SelectionCombineMode;
    struct Case {
        SelectionCombineMode mode;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {Replace, added},
        {Add, {50, 100, 250, 255}},
        {Subtract, {0, 0, 0, 245}},
        {Intersect, {0, 100, 200, 10}},
        {SelectionCombineMode{9}, added},  // an unknown stored byte acts as Replace
    };
    for (const Case& c : cases) EXPECT_EQ(selection::combine_masks(current, added, c.mode), c.expected) << int(c.mode);
    EXPECT_EQ(selection::combine_masks(current, current, Subtract), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(selection::combine_masks(std::vector<std::uint8_t>(4, 255), added, Add), std::vector<std::uint8_t>(4, 255));
    // Another length: the new mask alone, also when intersecting.
    EXPECT_EQ(selection::combine_masks({255, 255}, added, Intersect), added);
}

TEST(CombineMode, ModifierKeysOverrideTheStoredMode) {
    constexpr std::uint32_t S = 0x4, C = 0x20, A = 0x100, L = 0x800;
    using enum SelectionCombineMode;
    struct Case {
        std::uint32_t mods;
        SelectionCombineMode stored, expected;
    } cases[] = {
        {C | A, Replace, Subtract}, {C | S, Replace, Intersect}, {S | A, Replace, Intersect}, {C, Add, Add},
        {C, Intersect, Intersect},  {S, Replace, Add},           {S | L, Replace, Intersect}, {A, Replace, Subtract},
        {0, Subtract, Subtract},    {C | S | A, Replace, Intersect},
    };
    for (const auto& c : cases) EXPECT_EQ(selection::combine_mode(c.mods, c.stored), c.expected) << c.mods;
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
