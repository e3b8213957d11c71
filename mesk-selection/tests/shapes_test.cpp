#include <gtest/gtest.h>

#include <string>

#include "mesk/selection/shapes.hpp"

using namespace mesk::selection;

namespace {

// Rows of '#' (255) and '.' (0) for readable expectations.
std::string draw(const SelectionMask& m, std::uint32_t w) {
    std::string s;
    for (std::size_t i = 0; i < m.size(); ++i) {
        s += m[i] == 255 ? '#' : m[i] == 0 ? '.' : '?';
        if ((i + 1) % w == 0) s += '\n';
    }
    return s;
}

}  // namespace

TEST(RectMask, CornersInAnyOrderClampedAndInclusive) {
    const auto a = rect_mask(5, 4, 1, 1, 3, 2);
    const auto b = rect_mask(5, 4, 3, 2, 1, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(draw(*a, 5), ".....\n.###.\n.###.\n.....\n");
    EXPECT_EQ(draw(*rect_mask(5, 4, 3, 2, 100, 100), 5), ".....\n.....\n...##\n...##\n");
    EXPECT_EQ(draw(*rect_mask(5, 4, 2, 1, 2, 1), 5), ".....\n..#..\n.....\n.....\n");
    EXPECT_EQ(draw(*rect_mask(5, 4, 5, 0, 9, 3), 5), ".....\n.....\n.....\n.....\n");
    EXPECT_EQ(draw(*rect_mask(5, 4, 0, 4, 4, 9), 5), ".....\n.....\n.....\n.....\n");
    EXPECT_TRUE(rect_mask(0, 0, 0, 0, 1, 1)->empty());
}

TEST(RectMask, RefusesSizesBeyondTheLimitInsteadOfWrapping) {
    // 65536 x 65537 bytes exceeds the 4 GiB limit; in 32 bits it would wrap to 65536.
    const auto r = rect_mask(65536, 65537, 0, 0, 1, 1);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "A 65536x65537 selection is too large");
    EXPECT_FALSE(new_mask(UINT32_MAX, UINT32_MAX));
}

TEST(EllipseMask, ZeroRadiiCountAsOne) {
    EXPECT_EQ(draw(*ellipse_mask(5, 5, 2, 2, 0, 0), 5), ".....\n..#..\n.###.\n..#..\n.....\n");
    EXPECT_EQ(draw(*ellipse_mask(7, 5, 3, 2, 3, 1), 7), ".......\n...#...\n#######\n...#...\n.......\n");
    // Centre off the canvas: only the part inside is selected.
    EXPECT_EQ(draw(*ellipse_mask(4, 3, 0, 0, 2, 2), 4), "###.\n##..\n#...\n");
}

TEST(PolygonMask, EvenOddScanlines) {
    SelectionMask m(8 * 8, 0);
    const MaskPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    fill_polygon_mask(m, 8, 8, square);
    EXPECT_EQ(draw(m, 8),
              "........\n........\n........\n..#####.\n..#####.\n..#####.\n..#####.\n........\n");

    // Fewer than three points write nothing; the mask is never cleared first.
    SelectionMask keep(4 * 4, 0);
    keep[0] = 255;
    const MaskPoint two[] = {{0, 0}, {3, 3}};
    fill_polygon_mask(keep, 4, 4, two);
    EXPECT_EQ(draw(keep, 4), "#...\n....\n....\n....\n");

    // A pentagram leaves its inner pentagon unselected.
    SelectionMask star(21 * 21, 0);
    const MaskPoint pts[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
    fill_polygon_mask(star, 21, 21, pts);
    EXPECT_EQ(star[10 * 21 + 10], 0);    // centre
    EXPECT_EQ(star[8 * 21 + 10], 0);     // inside the pentagon, just below its top edge
    EXPECT_EQ(star[3 * 21 + 10], 255);   // top point
    EXPECT_EQ(star[8 * 21 + 2], 255);    // left arm
    EXPECT_EQ(star[18 * 21 + 15], 255);  // lower right leg

    // Spans clip to the canvas.
    SelectionMask wide(4 * 3, 0);
    const MaskPoint big[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    fill_polygon_mask(wide, 4, 3, big);
    EXPECT_EQ(draw(wide, 4), "....\n####\n####\n");
}
