// The floating transform box: placement, hit test, resize, normalise, the
// covered rectangle and drawing into the canvas.
#include "transform/transform_box.hpp"

#include "rgba_pixels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

using namespace mesk::ordra_gui;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TransformBox box_at(float x, float y, float w, float h, float angle = 0) {
    TransformBox b;
    b.x = x, b.y = y, b.width = w, b.height = h, b.angle = angle;
    b.source_width = 2, b.source_height = 1;
    b.pixels.assign(8, 255);
    return b;
}

using Rgba = std::array<std::uint8_t, 4>;
using test::pixel;
using test::solid;

}  // namespace

TEST(TransformBoxCentered, PlacesThePictureAtItsOwnSize) {
    auto box = TransformBox::centered(std::vector<std::uint8_t>(100 * 100 * 4), 100, 100, 101, 101);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->x, 0.5f);
    EXPECT_EQ(box->y, 0.5f);
    EXPECT_EQ(box->width, 100.0f);
    EXPECT_EQ(box->source_height, 100u);
    EXPECT_EQ(box->angle, 0.0f);
    auto larger = TransformBox::centered(std::vector<std::uint8_t>(30 * 10 * 4), 30, 10, 20, 20);
    ASSERT_TRUE(larger);
    EXPECT_EQ(larger->x, -5.0f);
    EXPECT_EQ(larger->y, 5.0f);
    // One byte short, or an empty side: no box.
    EXPECT_FALSE(TransformBox::centered(std::vector<std::uint8_t>(100 * 100 * 4 - 1), 100, 100, 101, 101));
    EXPECT_FALSE(TransformBox::centered({}, 0, 5, 10, 10));
    EXPECT_FALSE(TransformBox::centered(std::vector<std::uint8_t>(16), 0x40000000, 0x40000000, 10, 10));
}

TEST(TransformBoxHitTest, HandlesAtEveryZoom) {
    const TransformBox b = box_at(0, 0, 100, 50);
    EXPECT_EQ(b.hit_test_handle(50, -20, 1), BoxHandle::Rotate);
    EXPECT_EQ(b.hit_test_handle(3, -3, 1), BoxHandle::TopLeft);
    EXPECT_EQ(b.hit_test_handle(100, 50, 1), BoxHandle::BottomRight);
    EXPECT_EQ(b.hit_test_handle(50, 53, 1), BoxHandle::Bottom);
    EXPECT_EQ(b.hit_test_handle(104, 25, 1), BoxHandle::Right);
    EXPECT_EQ(b.hit_test_handle(60, 20, 1), BoxHandle::Move);
    EXPECT_EQ(b.hit_test_handle(105, 25, 1), BoxHandle::None);
    // Zoom 0 counts as 0.01: 800 canvas px wide handle squares.
    EXPECT_EQ(b.hit_test_handle(300, 300, 0), BoxHandle::TopLeft);
    EXPECT_EQ(b.hit_test_handle(300, 300, 0.01f), BoxHandle::TopLeft);
    EXPECT_EQ(b.hit_test_handle(300, 300, 1), BoxHandle::None);
    // Turned a quarter about (50, 25): the knob lies right of the box.
    const TransformBox turned = box_at(0, 0, 100, 50, kPi / 2);
    EXPECT_EQ(turned.hit_test_handle(95, 25, 1), BoxHandle::Rotate);
    EXPECT_EQ(turned.hit_test_handle(75, -25, 1), BoxHandle::TopLeft);
    EXPECT_EQ(turned.hit_test_handle(50, 70, 1), BoxHandle::Move);  // inside only once turned
}

TEST(TransformBoxResize, DraggedEdgesMoveAndTheOthersStay) {
    TransformBox b = box_at(10, 10, 100, 50);
    EXPECT_EQ(b.resize_from_handle(BoxHandle::Right, 10, 5), BoxHandle::Right);
    EXPECT_EQ(std::tuple(b.x, b.y, b.width, b.height), std::tuple(10.0f, 10.0f, 110.0f, 50.0f));
    b.resize_from_handle(BoxHandle::TopLeft, -10, -10);
    EXPECT_EQ(std::tuple(b.x, b.y, b.width, b.height), std::tuple(0.0f, 0.0f, 120.0f, 60.0f));
    b.resize_from_handle(BoxHandle::BottomLeft, 500, 0);  // stops 1 px before the right edge
    EXPECT_EQ(std::tuple(b.x, b.width), std::tuple(119.0f, 1.0f));
    TransformBox same = b;
    same.resize_from_handle(BoxHandle::Move, 40, 40);
    same.resize_from_handle(BoxHandle::Rotate, 40, 40);
    EXPECT_EQ(std::tuple(same.x, same.y, same.width, same.height), std::tuple(b.x, b.y, b.width, b.height));

    // Turned a quarter: the pointer moving 10 down drags the local right edge;
    // the local left edge stays where it was on the canvas.
    TransformBox turned = box_at(0, 0, 100, 50, kPi / 2);
    turned.resize_from_handle(BoxHandle::Right, 0, 10);
    EXPECT_NEAR(turned.width, 110, 1e-4f);
    EXPECT_NEAR(turned.height, 50, 1e-4f);
    EXPECT_NEAR(turned.x, -5, 1e-4f);
    EXPECT_NEAR(turned.y, 5, 1e-4f);
}

TEST(TransformBoxNormalize, MakesThePlacementUsable) {
    TransformBox square = box_at(0, 0, 50, 50);
    square.source_width = 200, square.source_height = 100;
    square.normalize(true);
    EXPECT_EQ(std::pair(square.width, square.height), std::pair(100.0f, 50.0f));
    TransformBox tall = square;
    tall.width = 10, tall.height = 80;
    tall.normalize(true);  // the smaller side grows
    EXPECT_EQ(std::pair(tall.width, tall.height), std::pair(160.0f, 80.0f));

    TransformBox flipped = box_at(100, 100, -40, -20);
    flipped.normalize(false);
    EXPECT_EQ(std::tuple(flipped.x, flipped.y, flipped.width, flipped.height), std::tuple(60.0f, 80.0f, 40.0f, 20.0f));
    TransformBox broken = box_at(kNaN, 3, kNaN, 5);
    broken.normalize(false);
    EXPECT_EQ(std::tuple(broken.x, broken.y, broken.width, broken.height), std::tuple(0.0f, 0.0f, 2.0f, 1.0f));
    TransformBox tiny = box_at(0, 0, 0.25f, 0);
    tiny.normalize(false);
    EXPECT_EQ(std::pair(tiny.width, tiny.height), std::pair(1.0f, 1.0f));
}

TEST(TransformBoxBounds, CoveredPixelsClippedToTheCanvas) {
    EXPECT_EQ(box_at(1.5f, 2.25f, 3, 2).canvas_bounds(10, 10), (DirtyRect{1, 2, 5, 5}));
    EXPECT_EQ(box_at(-5, -5, 8, 8).canvas_bounds(10, 10), (DirtyRect{0, 0, 3, 3}));
    // A square turned by 45 degrees covers its diagonal.
    const auto turned = box_at(10, 10, 10, 10, kPi / 4).canvas_bounds(100, 100);
    ASSERT_TRUE(turned);
    EXPECT_EQ(*turned, (DirtyRect{7, 7, 23, 23}));
    EXPECT_FALSE(box_at(-50, 0, 20, 20).canvas_bounds(100, 100));  // left of the canvas
    EXPECT_FALSE(box_at(0, 0, 20, 20).canvas_bounds(0, 100));
    TransformBox empty = box_at(0, 0, 20, 20);
    empty.pixels.clear();
    EXPECT_FALSE(empty.canvas_bounds(100, 100));
}

TEST(TransformBoxRender, StraightAlphaSourceOverAgainstAHandComputedImage) {
    // Source: opaque red, then half-transparent blue (alpha 128).
    TransformBox b = box_at(1, 1, 2, 1);
    b.pixels = {255, 0, 0, 255, 0, 0, 255, 128};
    for (const auto& [dst, expected_blue] : {std::pair{Rgba{100, 100, 100, 255}, Rgba{50, 50, 178, 255}},
                                             std::pair{Rgba{0, 0, 0, 0}, Rgba{0, 0, 255, 128}},
                                             std::pair{Rgba{200, 10, 10, 128}, Rgba{66, 3, 174, 192}}}) {
        auto canvas = solid(4, 3, dst);
        const auto covered = TransformBox::render_into(canvas, 4, 3, b);
        ASSERT_TRUE(covered);
        EXPECT_EQ(*covered, (DirtyRect{1, 1, 3, 2}));
        EXPECT_EQ(pixel(canvas, 4, 1, 1), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(pixel(canvas, 4, 2, 1), expected_blue);
        EXPECT_EQ(pixel(canvas, 4, 0, 1), dst);
        EXPECT_EQ(pixel(canvas, 4, 1, 0), dst);
    }
}

// A turned box is drawn with smooth edges that cover as much as its area,
// not with the stair steps of the nearest pixel.
TEST(TransformBoxRender, ATurnedBoxHasSmoothEdges) {
    TransformBox b = box_at(10, 10, 10, 10, kPi / 6);
    b.pixels.assign(10 * 10 * 4, 0);
    for (std::size_t i = 0; i < b.pixels.size(); i += 4) b.pixels[i] = 200, b.pixels[i + 3] = 255;
    auto canvas = solid(30, 30, {0, 0, 0, 0});
    ASSERT_TRUE(TransformBox::render_into(canvas, 30, 30, b));
    double coverage = 0;
    std::size_t partial = 0;
    for (std::uint32_t y = 0; y < 30; ++y)
        for (std::uint32_t x = 0; x < 30; ++x) {
            const auto px = pixel(canvas, 30, x, y);
            coverage += px[3] / 255.0;
            if (px[3] > 0 && px[3] < 255) ++partial;
            if (px[3] > 0) EXPECT_EQ(px[0], 200) << x << "," << y;  // no dark fringe
        }
    EXPECT_GT(partial, 20u);              // every edge pixel is partly covered
    EXPECT_NEAR(coverage, 100.0, 2.0);    // the box's area, 10 x 10
    EXPECT_EQ(pixel(canvas, 30, 15, 15)[3], 255);
}

TEST(TransformBoxRender, StretchesRotatesAndLeavesTheRestAlone) {
    TransformBox b = box_at(0, 0, 4, 2);  // 2 x 1 source stretched to 4 x 2
    b.pixels = {10, 0, 0, 255, 20, 0, 0, 255};
    auto canvas = solid(4, 2, {0, 0, 0, 0});
    TransformBox::render_into(canvas, 4, 2, b);
    // Between the two source pixels the colour is blended; the edges repeat.
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(pixel(canvas, 4, x, y)[0], (std::array<int, 4>{10, 13, 18, 20}[x])) << x << "," << y;
            EXPECT_EQ(pixel(canvas, 4, x, y)[3], 255) << x << "," << y;
        }

    // Half a turn swaps the two pixels.
    TransformBox turned = box_at(0, 0, 2, 1, kPi);
    turned.pixels = {10, 0, 0, 255, 20, 0, 0, 255};
    auto flipped = solid(2, 1, {0, 0, 0, 0});
    TransformBox::render_into(flipped, 2, 1, turned);
    EXPECT_EQ(pixel(flipped, 2, 0, 0)[0], 20);
    EXPECT_EQ(pixel(flipped, 2, 1, 0)[0], 10);

    // Nothing is drawn left of the canvas or into a short buffer.
    auto untouched = solid(4, 2, {1, 2, 3, 4});
    const auto before = untouched;
    EXPECT_FALSE(TransformBox::render_into(untouched, 4, 2, box_at(-50, 0, 20, 2)));
    std::vector<std::uint8_t> short_buffer(4 * 2 * 4 - 1, 7);
    EXPECT_FALSE(TransformBox::render_into(short_buffer, 4, 2, b));
    EXPECT_EQ(untouched, before);
    // A source buffer shorter than its size leaves those pixels alone.
    TransformBox truncated = box_at(0, 0, 2, 1);
    truncated.pixels = {9, 9, 9, 255};
    auto partial = solid(2, 1, {1, 2, 3, 4});
    TransformBox::render_into(partial, 2, 1, truncated);
    EXPECT_EQ(pixel(partial, 2, 0, 0), (Rgba{9, 9, 9, 255}));
    EXPECT_EQ(pixel(partial, 2, 1, 0), (Rgba{1, 2, 3, 4}));
}

// A box at its own size and upright lays each pixel on one canvas pixel
// wherever it stands: a picture pasted at a half-pixel position, or moved by
// a fraction at a zoom that is not 100 %, stays as sharp as it was, its edges
// opaque, instead of every pixel being spread over two.
TEST(TransformBoxRender, AnUnscaledUprightBoxBetweenPixelsStaysSharp) {
    TransformBox b = box_at(0, 0, 3, 2);
    b.source_width = 3, b.source_height = 2;
    b.pixels = {10, 0, 0, 255, 200, 0, 0, 255, 30, 0, 0, 255, 40, 0, 0, 255, 250, 0, 0, 255, 60, 0, 0, 255};
    const struct {
        float x, y;
        std::uint32_t left, top;  // where the first source pixel lands
    } cases[] = {{2.5f, 1.5f, 3, 2}, {2.4f, 1.6f, 2, 2}, {2.6f, 1.4f, 3, 1}, {-0.5f, 0.5f, 0, 1}, {4.0f, 1.0f, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        b.x = c.x, b.y = c.y;
        auto canvas = solid(9, 5, {0, 0, 0, 0});
        ASSERT_TRUE(TransformBox::render_into(canvas, 9, 5, b));
        for (std::uint32_t y = 0; y < 5; ++y)
            for (std::uint32_t x = 0; x < 9; ++x) {
                const std::int64_t sx = std::int64_t(x) - c.left, sy = std::int64_t(y) - c.top;
                const bool inside = sx >= 0 && sx < 3 && sy >= 0 && sy < 2;
                const Rgba expected = inside ? pixel(b.pixels, 3, std::uint32_t(sx), std::uint32_t(sy)) : Rgba{};
                EXPECT_EQ(pixel(canvas, 9, x, y), expected) << x << "," << y;
            }
    }
}

// A box drawn smaller than its source averages the source under each pixel:
// a one-pixel line in every fourth column, shrunk to a quarter, shows as a
// quarter-strength grey everywhere instead of vanishing between the samples;
// shrunk by a factor that is not whole it stays near that grey too.
TEST(TransformBoxRender, AShrunkBoxAveragesTheSourceUnderEachPixel) {
    constexpr std::uint32_t kSource = 32;
    for (const std::uint32_t size : {8u, 7u}) {
        SCOPED_TRACE(size);
        TransformBox b = box_at(0, 0, float(size), float(size));
        b.source_width = b.source_height = kSource;
        b.pixels = solid(kSource, kSource, {0, 0, 0, 255});
        for (std::uint32_t y = 0; y < kSource; ++y)
            for (std::uint32_t x = 0; x < kSource; x += 4) std::fill_n(&b.pixels[(y * kSource + x) * 4], 3, 255);
        auto canvas = solid(size, size, {0, 0, 0, 255});
        ASSERT_TRUE(TransformBox::render_into(canvas, size, size, b));
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x) {
                const auto px = pixel(canvas, size, x, y);
                if (size == 8) EXPECT_NEAR(px[0], 64, 1) << x << "," << y;
                else EXPECT_TRUE(px[0] > 30 && px[0] < 100) << int(px[0]) << " at " << x << "," << y;
                EXPECT_EQ(px[3], 255);
            }
    }
}
