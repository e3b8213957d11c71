/*
 * Compares the byte-image convolution, blur and sampling helpers with results worked by hand or by
 * a slow reference. The reference blur takes its weights from gaussian_kernel too, so comparing
 * blurs checks how weights are applied, while the size, sum and symmetry of the weights have a
 * test of their own. Inputs are tiny images or seeded noise, so the expected bytes are exact and
 * blurs are compared byte for byte.
 */
#include "filter_test_util.hpp"

#include "mesk/filter/util.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

// Clamps before the cast, because converting a float outside the range of a byte is undefined in
// C++. Halves round away from zero, so 49.5 gives 50.
std::uint8_t out_byte(float v) {
    float r = std::round(v);
    return r <= 0 ? 0 : r >= 255 ? 255 : static_cast<std::uint8_t>(r);
}

// The Gaussian written out tap by tap with clamped indices.
std::vector<std::uint8_t> reference_gaussian(const TestImage& img, float sigma) {
    const std::vector<float> w = gaussian_kernel(sigma);
    const int r = static_cast<int>(w.size() / 2);
    const int W = static_cast<int>(img.width), H = static_cast<int>(img.height);
    auto pass = [&](std::span<const std::uint8_t> src, bool horizontal) {
        std::vector<std::uint8_t> out(src.size());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int c = 0; c < 4; ++c) {
                    // The sum stays in float and runs from the first tap to the last: another
                    // order or precision can round differently, and the result is compared for
                    // exact equality.
                    float acc = 0.0f;
                    for (int i = 0; i <= 2 * r; ++i) {
                        int sx = horizontal ? std::clamp(x + i - r, 0, W - 1) : x;
                        int sy = horizontal ? y : std::clamp(y + i - r, 0, H - 1);
                        acc += w[i] * static_cast<float>(src[(sy * W + sx) * 4 + c]);
                    }
                    out[(y * W + x) * 4 + c] = out_byte(acc);
                }
        return out;
    };
    // Horizontal first, then vertical, with bytes in between. Rounding after the first pass makes
    // the order part of the result.
    return pass(pass(img.pixels, true), false);
}

}  // namespace

TEST(Convolve3x3, IdentityOneByOneAndClampedSharpening) {
    const TestImage img = noise(7, 5, 11);
    EXPECT_EQ(convolve_3x3(img.pixels, 7, 5, {0, 0, 0, 0, 1, 0, 0, 0, 0}), img.pixels);

    // A single pixel is all nine neighbours: the pixel times the weight sum.
    TestImage single = row({{10, 100, 200, 60}});
    EXPECT_EQ(convolve_3x3(single.pixels, 1, 1, {0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.1f, 0.1f, 0.1f, 0.1f}),
              (std::vector<std::uint8_t>{10, 100, 200, 60}));
    EXPECT_EQ(convolve_3x3(single.pixels, 1, 1, {0, 0, 0, 0, 2, 0, 0, 0, 0}),
              (std::vector<std::uint8_t>{20, 200, 255, 120}));

    // Sharpen: flat areas stay, edges overshoot and clamp, alpha changes where it varies.
    const std::array<float, 9> sharpen = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    TestImage edge = solid(4, 3, {60, 60, 60, 255});
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 2; x < 4; ++x) edge.set(x, y, {200, 200, 200, 100});
    auto out = convolve_3x3(edge.pixels, 4, 3, sharpen);
    auto px = [&](std::uint32_t x, std::uint32_t y) {
        const std::size_t o = (y * 4 + x) * 4;
        return Rgba{out[o], out[o + 1], out[o + 2], out[o + 3]};
    };
    EXPECT_EQ(px(0, 1), (Rgba{60, 60, 60, 255}));
    EXPECT_EQ(px(1, 1), (Rgba{0, 0, 0, 255}));      // 300 - 180 - 200 = -80; alpha 1275 - 765 - 100 = 410
    EXPECT_EQ(px(2, 1), (Rgba{255, 255, 255, 0}));  // 1000 - 600 - 60 = 340; alpha 500 - 300 - 255 = -55
    EXPECT_EQ(px(3, 1), (Rgba{200, 200, 200, 100}));
}

TEST(GaussianKernel, RadiusFollowsSigmaAndWeightsSumToOne) {
    // The sizes are 2r + 1, with r three sigma rounded up: 0.3 gives 1, 3 gives 3 and 30 gives 30.
    EXPECT_EQ(gaussian_kernel(0.1f).size(), 3u);
    EXPECT_EQ(gaussian_kernel(1.0f).size(), 7u);
    EXPECT_EQ(gaussian_kernel(10.0f).size(), 61u);
    auto w = gaussian_kernel(2.5f);
    float sum = 0;
    for (float v : w) sum += v;
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(w.front(), w.back());
    // Sigma is bounded, so an absurd value cannot allocate an absurd kernel.
    EXPECT_EQ(gaussian_kernel(1e30f).size(), 1501u);
    // 1501 taps are a radius of 750, the reach of a sigma of 250.
    EXPECT_EQ(gaussian_kernel(std::numeric_limits<float>::infinity()).size(), 1501u);
}

TEST(GaussianBlurRgba, MatchesTheTapByTapReferenceWithBytesBetweenPasses) {
    for (float sigma : {0.1f, 0.7f, 1.0f, 2.3f, 6.0f}) {
        const TestImage img = noise(23, 17, 12);
        // At sigma 6 the kernel has 37 taps, more than either side of 23 x 17, so for middle
        // pixels the indices are clamped at both ends.
        EXPECT_EQ(gaussian_blur_rgba(img.pixels, 23, 17, sigma), reference_gaussian(img, sigma)) << sigma;
    }
    // sigma 0.1: the outer weights are ~1e-22, so nothing moves.
    const TestImage img = noise(9, 9, 13);
    EXPECT_EQ(gaussian_blur_rgba(img.pixels, 9, 9, 0.1f), img.pixels);
    // A kernel wider than the image repeats the edges: uniform stays uniform.
    const TestImage flat = solid(5, 3, {12, 200, 77, 31});
    EXPECT_EQ(gaussian_blur_rgba(flat.pixels, 5, 3, 4.0f), flat.pixels);
}

TEST(SampleBilinear, ExactPositionsAndEdgesRepeatedOnBothSides) {
    TestImage img = row({{0, 40, 200, 255}, {100, 80, 0, 55}, {200, 120, 100, 0}});
    // Red lies in the lowest byte. Alpha is widened first because 255 << 24 does not fit a signed
    // int.
    auto pack = [](Rgba c) { return c[0] | (c[1] << 8) | (c[2] << 16) | (static_cast<std::uint32_t>(c[3]) << 24); };
    EXPECT_EQ(sample_bilinear(img.pixels, 3, 1, 1.0f, 0.0f), pack({100, 80, 0, 55}));
    EXPECT_EQ(sample_bilinear(img.pixels, 3, 1, 2.5f, 0.0f), pack({200, 120, 100, 0}));
    // Halfway between the first two pixels: (0 + 100) / 2 = 50, (40 + 80) / 2 = 60, (200 + 0) / 2
    // = 100, (255 + 55) / 2 = 155.
    EXPECT_EQ(sample_bilinear(img.pixels, 3, 1, 0.5f, 0.0f), pack({50, 60, 100, 155}));
    // Before the first pixel the first pixel repeats, as the last does after the end.
    EXPECT_EQ(sample_bilinear(img.pixels, 3, 1, -0.25f, 0.0f), pack({0, 40, 200, 255}));
    EXPECT_EQ(sample_bilinear(img.pixels, 3, 1, -1.75f, 0.0f), pack({0, 40, 200, 255}));
    // Positions this large do not fit an integer, so they have to be bounded before they become an
    // index.
    EXPECT_EQ(sample_bilinear(img.pixels, 3, 1, 1e30f, -1e30f), pack({200, 120, 100, 0}));
}
