#include <gtest/gtest.h>

#include <cmath>

#include "mesk/engine_api/raster_ops.hpp"
#include "resident_memory.hpp"

using namespace mesk::engine_api;
using mesk::protocol::Layer;

namespace {
Layer layer_of(std::uint32_t w, std::uint32_t h, std::uint32_t fill = 0) {
    Layer l;
    l.width = w;
    l.height = h;
    l.pixels.resize(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < l.pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c) l.pixels[i + c] = static_cast<std::uint8_t>(fill >> (8 * c));
    l.dirty = false;
    return l;
}
int painted(const Layer& l) {
    int n = 0;
    for (std::size_t i = 3; i < l.pixels.size(); i += 4) n += l.pixels[i] != 0;
    return n;
}
}  // namespace

TEST(FloodFill, FillsTheFourConnectedMatchingRegion) {
    Layer l = layer_of(4, 4);
    // A checkerboard: tolerance 0 fills only the seed.
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) l.put_pixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    l.dirty = false;
    flood_fill(l, 0, 0, 0xFF0000FFu, 0);
    EXPECT_EQ(l.get_pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(l.get_pixel(1, 1), 0xFF000000u);
    EXPECT_TRUE(l.dirty);

    Layer plain = layer_of(5, 5);
    flood_fill(plain, 2, 2, 0xFF00FF00u, 0);
    EXPECT_EQ(painted(plain), 25);
}

// A fill that stays in a small walled area of a large canvas touches memory
// for its own rows, not a map of the whole canvas.
TEST(FloodFill, ASmallFillOnALargeCanvasCostsItsOwnRows) {
    constexpr std::uint32_t kSide = 4096;
    mesk::PixelBytes pixels(static_cast<std::size_t>(kSide) * kSide * 4, 0);  // empty: no memory yet
    const auto wall = [&](std::uint32_t x, std::uint32_t y) {
        std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * kSide + x) * 4;
        p[0] = p[3] = 255;
    };
    for (std::uint32_t i = 100; i <= 120; ++i) wall(i, 100), wall(i, 120), wall(100, i), wall(120, i);
    ASSERT_TRUE(mesk::resident_memory::start());
    const auto plan = plan_flood_fill(pixels, kSide, kSide, 110, 110, 0xFF00FF00u, 0);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->changed, (mesk::document::Rect{101, 101, 120, 120}));
    EXPECT_LT(mesk::resident_memory::peak_growth(), std::int64_t{4} << 20);  // the canvas has 16 MiB of pixels
}

TEST(FloodFill, AColourCloseToTheSeedStillFills) {
    // A region of two near greys, filled with a third grey within the
    // tolerance of the seed: the whole region takes the new colour.
    Layer l = layer_of(6, 4, 0xFF808080u);
    l.put_pixel(2, 2, 0xFF848484u);
    l.put_pixel(5, 0, 0xFF000000u);  // out of tolerance: kept
    l.dirty = false;
    flood_fill(l, 0, 0, 0xFF8C8C8Cu, 32);
    EXPECT_TRUE(l.dirty);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(l.get_pixel(x, y), x == 5 && y == 0 ? 0xFF000000u : 0xFF8C8C8Cu) << x << "," << y;

    // The same with the seed's own colour and a tolerance that takes the
    // neighbours in, on the contiguous and the global road.
    for (const bool contiguous : {true, false}) {
        Layer g = layer_of(3, 1, 0xFF101010u);
        g.put_pixel(2, 0, 0xFF121212u);
        flood_fill(g, 0, 0, 0xFF101010u, 2, nullptr, contiguous);
        EXPECT_EQ(g.get_pixel(2, 0), 0xFF101010u) << contiguous;
    }
}

TEST(FloodFill, ATransparentAreaFillsWholeWhateverItsHiddenBytes) {
    // Erased pixels keep different colour bytes under alpha 0; the bucket
    // fills the transparent area as one.
    Layer l = layer_of(4, 1, 0x00000000u);
    l.put_pixel(1, 0, 0x0000FF00u);
    l.put_pixel(2, 0, 0x00FF00FFu);
    l.put_pixel(3, 0, 0xFF000000u);  // opaque black: kept
    flood_fill(l, 0, 0, 0xFF0000FFu, 0);
    EXPECT_EQ(l.get_pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(l.get_pixel(1, 0), 0xFF0000FFu);
    EXPECT_EQ(l.get_pixel(2, 0), 0xFF0000FFu);
    EXPECT_EQ(l.get_pixel(3, 0), 0xFF000000u);
}

TEST(FloodFill, NoChangeCases) {
    Layer l = layer_of(4, 4, 0xFF101010u);
    flood_fill(l, 1, 1, 0xFF101010u, 2);  // already that colour
    flood_fill(l, 9, 1, 0xFF0000FFu, 0);  // seed outside the layer
    SelectionBytes mask(16, 0);
    flood_fill(l, 1, 1, 0xFF0000FFu, 0, &mask);  // seed unselected
    EXPECT_FALSE(l.dirty);
    EXPECT_EQ(l.get_pixel(1, 1), 0xFF101010u);

    SelectionBytes short_mask(8, 255);  // rows 0..1 only
    flood_fill(l, 1, 1, 0xFF0000FFu, 0, &short_mask);
    EXPECT_EQ(l.get_pixel(3, 1), 0xFF0000FFu);
    EXPECT_EQ(l.get_pixel(1, 2), 0xFF101010u);
}

TEST(ShapeFills, RectangleCoversTouchedPixels) {
    Layer l = layer_of(4, 4);
    fill_rect(l, 1.5f, 1.5f, 0.5f, 0.5f, 0xFF0000FFu);
    EXPECT_EQ(painted(l), 4);
    EXPECT_EQ(l.get_pixel(1, 1), 0xFF0000FFu);
    Layer z = layer_of(4, 4);
    fill_rect(z, 3, 0, 3, 4, 0xFF0000FFu);
    EXPECT_EQ(painted(z), 0);
    fill_rect(z, -5, -5, 50, 50, 0xFF0000FFu);
    EXPECT_EQ(painted(z), 16);
}

TEST(ShapeFills, CircleEdgesAndEllipse) {
    struct Case {
        float radius;
        int painted;
    };
    for (const Case c : {Case{0.0f, 0}, Case{0.5f, 1}, Case{1.0f, 1}, Case{2.0f, 9}}) {
        Layer l = layer_of(9, 9);
        fill_circle(l, 4, 4, c.radius, 0xFF0000FFu);
        EXPECT_EQ(painted(l), c.painted) << c.radius;
    }
    Layer half = layer_of(3, 3);
    fill_circle(half, 1, 1, 0.5f, 0xFF0000FFu);
    EXPECT_EQ(half.get_pixel(1, 1) >> 24, 128u);
    Layer two = layer_of(9, 9);
    fill_circle(two, 4, 4, 2.0f, 0xFF0000FFu);
    EXPECT_EQ(two.get_pixel(4, 3) >> 24, 255u);
    EXPECT_EQ(two.get_pixel(3, 3) >> 24, static_cast<std::uint32_t>(std::round((2 - std::sqrt(2.0f)) * 255)));

    Layer e = layer_of(9, 9);
    fill_ellipse(e, 4, 4, 0, 2, 0xFF0000FFu);
    EXPECT_EQ(painted(e), 0);
    fill_ellipse(e, 4, 4, 3, 1, 0xFF0000FFu);
    EXPECT_EQ(e.get_pixel(6, 4) >> 24, 255u);
    EXPECT_EQ(e.get_pixel(7, 4) >> 24, 0u);  // the right end cx + rx is exclusive
    EXPECT_EQ(e.get_pixel(4, 6) >> 24, 0u);
}

TEST(PaintDabs, DabCountsAlongThePolyline) {
    mesk::brush_engine::BrushTip tip;
    tip.size = 2;
    tip.spacing = 1;  // step 2
    tip.hardness = 1;
    // Dabs of diameter 2 at 2-px steps on a row leave a pixel at every even x.
    Layer l = layer_of(40, 3);
    const std::vector<DabPoint> pts{{5, 1, 1}, {5, 1, 1}, {25, 1, 1}};
    paint_dabs(l, pts, 0xFF0000FFu, tip, false);
    for (int x = 5; x <= 25; ++x) EXPECT_GT(l.get_pixel(x, 1) >> 24, 0u) << x;
    EXPECT_EQ(l.get_pixel(2, 1) >> 24, 0u);
    EXPECT_EQ(l.get_pixel(28, 1) >> 24, 0u);
}

TEST(PaintDabs, CoverageCapsTheStroke) {
    mesk::brush_engine::BrushTip tip;
    tip.size = 6;
    tip.opacity = 0.5f;
    tip.hardness = 1;
    Layer l = layer_of(20, 20);
    const auto before = l.pixels;
    mesk::PixelBytes coverage(400, 0);
    const std::vector<DabPoint> pts{{10, 10, 1}, {10.5f, 10, 1}, {11, 10, 1}};
    paint_dabs(l, pts, 0xFF0000FFu, tip, false, nullptr, &coverage, &before);
    EXPECT_EQ(coverage[10 * 20 + 10], 128);
    EXPECT_EQ(l.get_pixel(10, 10) >> 24, 128u);
    // Without the stroke buffers the dabs pile up.
    Layer piled = layer_of(20, 20);
    paint_dabs(piled, pts, 0xFF0000FFu, tip, false);
    EXPECT_GT(piled.get_pixel(10, 10) >> 24, 200u);
}

TEST(PaintDabs, JitterDabColorKeepsAlphaAndAmountZeroIsIdentity) {
    EXPECT_EQ(jitter_dab_color(0x80336699u, 0.0f), 0x80336699u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(jitter_dab_color(0x80336699u, 1.0f) >> 24, 0x80u);
}
