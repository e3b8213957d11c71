#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mesk/selection/magic_wand.hpp"

using namespace mesk::selection;

namespace {

// One character per pixel: 'a' red, 'b' slightly different red, 'c' blue,
// 't' transparent red (alpha differs), 'u' transparent with green bytes.
std::vector<std::uint8_t> image(const std::vector<std::string>& rows) {
    std::vector<std::uint8_t> px;
    for (const auto& r : rows)
        for (char c : r) {
            switch (c) {
                case 'a': px.insert(px.end(), {200, 10, 10, 255}); break;
                case 'b': px.insert(px.end(), {205, 10, 10, 255}); break;
                case 'c': px.insert(px.end(), {10, 10, 200, 255}); break;
                case 'u': px.insert(px.end(), {0, 250, 0, 0}); break;  // transparent, other hidden colour
                default: px.insert(px.end(), {200, 10, 10, 0}); break;
            }
        }
    return px;
}

std::string draw(const SelectionMask& m, std::uint32_t w) {
    std::string s;
    for (std::size_t i = 0; i < m.size(); ++i) {
        s += m[i] == 255 ? '#' : m[i] == 0 ? '.' : '?';
        if ((i + 1) % w == 0) s += '\n';
    }
    return s;
}

}  // namespace

TEST(MagicWand, ContiguousRegionWithinToleranceOfTheSeed) {
    const auto px = image({"aab.", "acca", "ccaa", "a.aa"});
    // Tolerance 0: only exact matches, never across a diagonal.
    EXPECT_EQ(draw(*magic_wand_mask(px, 4, 4, 0, 0, 0), 4), "##..\n#...\n....\n....\n");
    // Tolerance 5 takes in 'b' but not the transparent pixel (alpha counts).
    EXPECT_EQ(draw(*magic_wand_mask(px, 4, 4, 0, 0, 5), 4), "###.\n#...\n....\n....\n");
    EXPECT_EQ(draw(*magic_wand_mask(px, 4, 4, 3, 3, 0), 4), "....\n...#\n..##\n..##\n");
    // Tolerance 255 takes everything connected.
    EXPECT_EQ(draw(*magic_wand_mask(px, 4, 4, 1, 1, 255), 4), "####\n####\n####\n####\n");
}

TEST(MagicWand, ATransparentAreaIsOneAreaWhateverItsHiddenBytes) {
    const auto px = image({"tuta", "utua", "aaaa"});
    for (const bool contiguous : {true, false})
        EXPECT_EQ(draw(*magic_wand_mask(px, 4, 3, 0, 0, 0, contiguous), 4), "###.\n###.\n....\n") << contiguous;
    // From an opaque seed the transparent pixels stay out.
    EXPECT_EQ(draw(*magic_wand_mask(px, 4, 3, 3, 0, 0), 4), "...#\n...#\n####\n");
}

TEST(MagicWand, OutsideSeedsAndShortBuffers) {
    const auto px = image({"aaa", "aaa"});
    EXPECT_EQ(*magic_wand_mask(px, 3, 2, 3, 0, 255), SelectionMask(6, 0));
    EXPECT_EQ(*magic_wand_mask(px, 3, 2, 0, 2, 255), SelectionMask(6, 0));
    // Only the first four pixels and three bytes of the fifth are present.
    std::vector<std::uint8_t> short_px(px.begin(), px.begin() + 19);
    EXPECT_EQ(draw(*magic_wand_mask(short_px, 3, 2, 0, 0, 0), 3), "###\n#..\n");
    EXPECT_EQ(*magic_wand_mask(short_px, 3, 2, 2, 1, 0), SelectionMask(6, 0));
    EXPECT_FALSE(magic_wand_mask(px, 70000, 70000, 0, 0, 0));
}

TEST(MagicWand, EverywhereTakesEveryMatchingPixel) {
    const auto px = image({"aab.", "acca", "ccaa", "a.aa"});
    EXPECT_EQ(draw(*magic_wand_mask(px, 4, 4, 0, 0, 0, false), 4), "##..\n#..#\n..##\n#.##\n");
    EXPECT_EQ(draw(*magic_wand_mask(px, 4, 4, 0, 0, 5, false), 4), "###.\n#..#\n..##\n#.##\n");
    // Pixels past the end of a short buffer stay unselected.
    const auto row = image({"aaa", "aaa"});
    const std::vector<std::uint8_t> short_px(row.begin(), row.begin() + 19);
    EXPECT_EQ(draw(*magic_wand_mask(short_px, 3, 2, 0, 0, 0, false), 3), "###\n#..\n");
}

// Rows long enough for the wide loop and its leftover pixels: every pixel is
// compared with the seed's colour on its own, near colours, alpha steps and
// transparent pixels with stray colour bytes alike.
TEST(MagicWand, EverywhereMatchesAPixelByPixelCheckOnWideRows) {
    std::mt19937 rng(99);
    const auto near = [&](int v) { return std::uint8_t(std::clamp(v + int(rng() % 21) - 10, 0, 255)); };
    for (const std::uint32_t w : {16u, 37u, 67u, 130u}) {
        const std::uint32_t h = 5;
        std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
        for (std::size_t i = 0; i < px.size(); i += 4) {
            const std::uint32_t kind = rng() % 4;
            const std::uint8_t a = kind == 0 ? 0 : kind == 1 ? near(128) : 255;
            px[i] = near(200), px[i + 1] = near(30), px[i + 2] = std::uint8_t(rng() % 2 ? near(60) : rng());
            px[i + 3] = a;
        }
        const auto shown = [&](std::size_t i, int c) { return px[i * 4 + 3] == 0 ? 0 : int(px[i * 4 + c]); };
        for (const std::uint8_t tolerance : {0, 6, 40, 255})
            for (const std::uint32_t seed : {0u, w + 3, 2 * w + w / 2, w * h - 1}) {
                const auto mask = magic_wand_mask(px, w, h, seed % w, seed / w, tolerance, false);
                ASSERT_TRUE(mask);
                for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
                    bool within = true;
                    for (int c = 0; c < 4; ++c) within = within && std::abs(shown(i, c) - shown(seed, c)) <= tolerance;
                    ASSERT_EQ((*mask)[i], within ? 255 : 0)
                        << w << " wide, tolerance " << int(tolerance) << ", seed " << seed << ", pixel " << i;
                }
            }
    }
}
