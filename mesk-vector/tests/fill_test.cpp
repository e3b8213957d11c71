#include "mesk/vector/fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "layer_fixture.hpp"

namespace mesk::vector {
namespace {

using protocol::PointF;
using testing::alpha_at;
using testing::blank_layer;
using testing::painted;

constexpr std::uint32_t kBlue = 0xFFFF0000u;

TEST(FillPolygon, ASquareCoversExactlyTheSamePixelsAcrossAndDown) {
    // Pixel (x, y) spans [x, x + 1) × [y, y + 1): the square from 2 to 6 is
    // four pixels wide and four high (it was once drawn five wide).
    auto l = blank_layer(10, 10);
    const std::vector<PointF> sq{{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    fill_polygon(l, sq, kBlue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool in = x >= 2 && x <= 5 && y >= 2 && y <= 5;
            EXPECT_EQ(l.get_pixel(x, y), in ? kBlue : 0u) << x << "," << y;
        }
}

// Off the pixel grid, a square's pixels are centred where the square is,
// down as across: rows are sampled through the middle of their pixels, as
// the span ends are measured across them (sampled at their tops, the rows
// sat half a pixel low).
TEST(FillPolygon, ASquareOffTheGridIsCentredWhereItIsDownAsAcross) {
    for (const float lo : {2.4f, 2.9f}) {
        const float hi = lo + 3.2f;
        auto l = blank_layer(10, 10);
        fill_polygon(l, std::vector<PointF>{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}, kBlue);
        double weight = 0.0, across = 0.0, down = 0.0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const double a = alpha_at(l, x, y) / 255.0;
                weight += a;
                across += a * (x + 0.5);
                down += a * (y + 0.5);
            }
        ASSERT_GT(weight, 0.0);
        EXPECT_NEAR(across / weight, (lo + hi) / 2.0, 0.05) << "from " << lo;
        EXPECT_NEAR(down / weight, (lo + hi) / 2.0, 0.05) << "from " << lo;
    }
}

TEST(FillPolygon, ADiamondIsSymmetricAboutItsAxis) {
    auto l = blank_layer(10, 10);
    fill_polygon(l, std::vector<PointF>{{4, 0}, {8, 4}, {4, 8}, {0, 4}}, kBlue);
    for (int y = 0; y < 10; ++y)
        for (int d = 0; d < 5; ++d)
            EXPECT_EQ(alpha_at(l, 4 + d, y), alpha_at(l, 3 - d, y)) << "row " << y << ", " << d << " from the axis";
    // Row 1 is sampled at y = 1.5, where the diamond spans 2.5 to 5.5.
    EXPECT_EQ(l.get_pixel(3, 1), kBlue);
    EXPECT_EQ(l.get_pixel(4, 1), kBlue);
    EXPECT_EQ(alpha_at(l, 5, 1), 128);
    EXPECT_EQ(alpha_at(l, 6, 1), 0);
    int row8 = 0;
    for (int x = 0; x < 10; ++x) row8 += alpha_at(l, x, 8) != 0;
    EXPECT_EQ(row8, 0);
}

TEST(FillPolygon, SoftSpanEnds) {
    struct Case {
        float a, b;
        std::vector<std::pair<int, int>> alphas;  // column, alpha
    };
    const Case cases[] = {
        {3.25f, 7.5f, {{2, 0}, {3, 191}, {4, 255}, {6, 255}, {7, 128}, {8, 0}}},
        {3.3f, 3.6f, {{2, 0}, {3, 76}, {4, 0}}},  // both ends in one pixel: the part between them
        {3.5f, 4.25f, {{3, 128}, {4, 64}, {5, 0}}},
        {-2.5f, 12.5f, {{0, 255}, {9, 255}}},  // clamped crossings give no end pixel
    };
    for (const auto& c : cases) {
        auto l = blank_layer(10, 3);
        // A parallelogram whose row 1 spans exactly a..b.
        fill_polygon(l, std::vector<PointF>{{c.a, 0}, {c.b, 0}, {c.b, 2}, {c.a, 2}}, kBlue);
        for (auto [x, a] : c.alphas) EXPECT_EQ(alpha_at(l, x, 1), a) << c.a << ".." << c.b << " column " << x;
    }
}

TEST(FillPolygon, PentagramLeavesItsCentreEmpty) {
    auto l = blank_layer(40, 40);
    std::vector<PointF> star;
    for (int k = 0; k < 5; ++k) {
        const float phi = static_cast<float>(k * 2) * 2.0f * 3.14159265f / 5.0f - 1.5707964f;
        star.push_back({20 + 18 * std::cos(phi), 20 + 18 * std::sin(phi)});
    }
    fill_polygon(l, star, kBlue);
    EXPECT_EQ(alpha_at(l, 20, 20), 0);
    EXPECT_EQ(alpha_at(l, 20, 8), 255);
}

TEST(FillPolygon, NothingForFewPointsFlatOrOutside) {
    auto l = blank_layer(10, 10);
    fill_polygon(l, std::vector<PointF>{{1, 1}, {8, 8}}, kBlue);
    fill_polygon(l, std::vector<PointF>{{1, 3}, {8, 3}, {5, 3.0000001f}}, kBlue);
    fill_polygon(l, std::vector<PointF>{{1, -9}, {8, -9}, {5, -2}}, kBlue);
    fill_polygon(l, std::vector<PointF>{{20, 1}, {30, 1}, {25, 8}}, kBlue);
    EXPECT_EQ(painted(l), 0);
    EXPECT_FALSE(l.dirty);
}

TEST(FillPolygon, NonFiniteCoordinatesDoNotStopTheFill) {
    auto l = blank_layer(10, 10);
    fill_polygon(l, std::vector<PointF>{{1, 1}, {NAN, 5}, {8, 8}, {INFINITY, 2}, {2, 8}}, kBlue);
    SUCCEED();
}

TEST(FillPolygon, TranslucentColourOverTransparentAndOpaque) {
    auto l = blank_layer(10, 3);
    const std::uint32_t half = 0x80FF0000u;
    fill_polygon(l, std::vector<PointF>{{2, 0}, {6.5f, 0}, {6.5f, 2}, {2, 2}}, half);
    EXPECT_EQ(l.get_pixel(3, 1), half);
    EXPECT_EQ(alpha_at(l, 6, 1), 64);  // coverage 0.5 of alpha 128
    EXPECT_EQ(alpha_at(l, 7, 1), 0);

    auto opaque = blank_layer(10, 3, 0xFF0000FFu);
    fill_polygon(opaque, std::vector<PointF>{{2, 0}, {6, 0}, {6, 2}, {2, 2}}, half);
    const std::uint32_t p = opaque.get_pixel(3, 1);
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 127, 1);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 1);
}

}  // namespace
}  // namespace mesk::vector
