/*
 * Checks the blur, median and unsharp filters, mostly byte for byte against plain reference
 * versions that sum or sort every window afresh. Filters are started by name through run, which
 * takes JSON parameters and changes the picture in place, so a test that needs the source keeps a
 * copy. Two kinds of alpha weighting appear: integer sums, where a pixel with nothing showing
 * keeps its own colour, and premultiplied floats, where that colour turns to 0. Exact comparison
 * means the references must keep their rounding and summation order.
 */
#include "filter_test_util.hpp"

#include "mesk/filter/blur.hpp"
#include "mesk/filter/limits.hpp"
#include "mesk/filter/util.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace mesk::filter;
using namespace mesk::filter::testing;

namespace {

// The mean of n pixels from sums of colour x alpha and of alpha: colours
// weighted by alpha, so a transparent pixel lends none; where nothing shows
// the pixel keeps its own colour.
void weighted_mean(std::uint8_t* out, const std::uint8_t* own, const unsigned long* sum, unsigned long n) {
    // Alpha is divided by the number of pixels, colour by the sum of alpha, and both drop the
    // fraction. One red pixel of alpha 255 among nine gives alpha 255 / 9 = 28 but red 255 * 255 /
    // 255 = 255. n must be at least 1.
    out[3] = static_cast<std::uint8_t>(sum[3] / n);
    for (int c = 0; c < 3; ++c) out[c] = sum[3] == 0 ? own[c] : static_cast<std::uint8_t>(sum[c] / sum[3]);
}

// The caller counts the pixels itself, because a transparent pixel adds nothing here yet still
// lowers the mean alpha.
void add_weighted(unsigned long* sum, const std::uint8_t* p) {
    for (int c = 0; c < 3; ++c) sum[c] += static_cast<unsigned long>(p[c]) * p[3];
    sum[3] += p[3];
}

// Box mean of the clipped window, every window summed afresh.
std::vector<std::uint8_t> reference_box(const TestImage& img, long r) {
    // Signed, so that y - r and x - r can go below zero before they are clipped.
    const long W = img.width, H = img.height;
    std::vector<std::uint8_t> out(img.pixels.size());
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x) {
            // n counts the pixels really inside the layer, so a corner window of radius 1 divides
            // by 4 and not by 9.
            unsigned long sum[4] = {}, n = 0;
            for (long yy = std::max(0L, y - r); yy < std::min(H, y + r + 1); ++yy)
                for (long xx = std::max(0L, x - r); xx < std::min(W, x + r + 1); ++xx, ++n)
                    add_weighted(sum, &img.pixels[(yy * W + xx) * 4]);
            weighted_mean(&out[(y * W + x) * 4], &img.pixels[(y * W + x) * 4], sum, n);
        }
    return out;
}

// The median of each channel over the window; the colours only over the
// pixels that show.
std::vector<std::uint8_t> reference_median(const TestImage& img, long r) {
    const long W = img.width, H = img.height;
    std::vector<std::uint8_t> out(img.pixels.size());
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x)
            for (int c = 0; c < 4; ++c) {
                // The centre pixel is in its own window, so the alpha list holds at least one
                // value. A colour list is empty when the whole window is transparent, and the
                // pixel then keeps its colour.
                std::vector<int> v;
                for (long yy = std::max(0L, y - r); yy <= std::min(H - 1, y + r); ++yy)
                    for (long xx = std::max(0L, x - r); xx <= std::min(W - 1, x + r); ++xx)
                        if (c == 3 || img.pixels[(yy * W + xx) * 4 + 3] != 0) v.push_back(img.pixels[(yy * W + xx) * 4 + c]);
                std::sort(v.begin(), v.end());
                // With an even count this takes the upper of the two middle values: index 2 of
                // four.
                out[(y * W + x) * 4 + c] =
                    v.empty() ? img.pixels[(y * W + x) * 4 + c] : static_cast<std::uint8_t>(v[v.size() / 2]);
            }
    return out;
}

// The noise picture made opaque.
TestImage opaque(TestImage img) {
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

}  // namespace

TEST(Blur, NeutralRadiiLeaveTheLayerUntouched) {
    const std::vector<std::pair<std::string, Json>> cases = {
        {"box_blur", {{"radius", 0}}},          {"median_filter", {{"radius", 0}}},
        {"box_blur_gamma", {{"radius", 0}}},    {"motion_blur", {{"distance", 0}}},
        {"motion_blur", {{"distance", 1}}},     {"gaussian_blur", {{"radius", 0}}},
        {"unsharp_mask", {{"amount", 0}}},
    };
    for (const auto& [id, params] : cases) {
        TestImage img = noise(11, 8, 21);
        auto r = run(img, id, params);
        // r tells whether the filter ran and *r whether it changed anything, so the first must
        // hold before the second is read.
        ASSERT_TRUE(r);
        EXPECT_FALSE(*r) << id << " " << params.dump();
        EXPECT_FALSE(img.dirty);
    }
}

TEST(Blur, BoxBlurMatchesFreshWindowSumsForEveryRadius) {
    const TestImage img = noise(37, 29, 22);
    // The layer is 37 x 29. At radius 20 windows near the middle are clipped on both sides at
    // once, and at 40 every window is the whole layer.
    for (long r : {1L, 2L, 3L, 7L, 20L, 40L}) {
        TestImage t = img;
        run(t, "box_blur", {{"radius", r}});
        EXPECT_EQ(t.pixels, reference_box(img, r)) << r;
    }
    // A radius far beyond the layer is the whole layer's mean.
    TestImage huge = img;
    // The low 32 bits of 1 << 40 are zero, so a radius cut to 32 bits would read as 0 and leave
    // the layer as it was. The reference's 100 already covers the layer from every pixel.
    run(huge, "box_blur", {{"radius", 1ULL << 40}});
    EXPECT_EQ(huge.pixels, reference_box(img, 100));
    // Floating-point and negative radii are not unsigned integers: the default 3.
    for (const Json& bad : {Json(2.0), Json(-1), Json("2")}) {
        TestImage t = img;
        run(t, "box_blur", {{"radius", bad}});
        EXPECT_EQ(t.pixels, reference_box(img, 3)) << bad.dump();
    }
}

TEST(Blur, RedCentreOnTransparentBlack) {
    TestImage img = solid(3, 3, {0, 0, 0, 0});
    img.set(1, 1, {255, 0, 0, 255});
    TestImage box = img, gamma = img;
    run(box, "box_blur", {{"radius", 1}});
    EXPECT_EQ(box.at(1, 1), (Rgba{255, 0, 0, 28}));  // the red stays red: transparent black lends no colour
    run(gamma, "box_blur_gamma", {{"radius", 1}});
    EXPECT_EQ(gamma.at(1, 1), (Rgba{255, 0, 0, 28}));  // only alpha is averaged
    // 255 / 4 is 63.75, which the float blur rounds to 64; the integer mean of reference_box would
    // drop the fraction and give 63.
    EXPECT_EQ(gamma.at(0, 0), (Rgba{255, 0, 0, 64}));  // corner window holds 4 pixels
}

TEST(Blur, SinglePixelLayers) {
    const std::vector<std::pair<std::string, Json>> cases = {
        {"box_blur", {{"radius", 5}}},       {"gaussian_blur", {{"radius", 3}}},
        {"motion_blur", {{"angle", 30}}},    {"median_filter", {{"radius", 2}}},
        {"box_blur_gamma", {{"radius", 2}}}, {"gaussian_blur_gamma", {{"radius", 3}}},
        {"unsharp_mask", {{"amount", 3}}},
    };
    for (const auto& [id, params] : cases) {
        // Alpha is 200 here, so the colour has to survive being weighted by alpha and divided
        // again. The only pixel is also the only one a window can read, so no filter may report a
        // change.
        TestImage opaque = row({{10, 120, 230, 200}});
        EXPECT_FALSE(run(opaque, id, params).value()) << id;
        TestImage clear = row({{10, 120, 230, 0}});
        run(clear, id, params);
        // With alpha 0 the premultiplied colour is 0 and cannot be recovered, so the _gamma
        // filters write 0. The others fall back to the pixel's own colour.
        const bool weighted = id.ends_with("_gamma");
        EXPECT_EQ(clear.at(0, 0), (weighted ? Rgba{0, 0, 0, 0} : Rgba{10, 120, 230, 0})) << id;
    }
}

TEST(Blur, MedianRemovesSpecklesAndTakesTheUpperMiddle) {
    TestImage speck = solid(5, 5, {0, 0, 0, 255});
    // Each window that reaches the speck is a full 3 x 3, so white is one value of nine and never
    // the middle one.
    speck.set(2, 2, {255, 255, 255, 255});
    run(speck, "median_filter", {{"radius", 1}});
    EXPECT_EQ(speck.pixels, solid(5, 5, {0, 0, 0, 255}).pixels);

    // On a 2 x 2 layer every window of radius 1 is the whole layer. Each channel holds 10, 20, 30
    // and 40 in a different order, so the answer is 30 three times, a colour that no single pixel
    // has.
    TestImage corner = solid(2, 2, {0, 0, 0, 255});
    corner.set(0, 0, {10, 40, 30, 255});
    corner.set(1, 0, {20, 30, 20, 255});
    corner.set(0, 1, {30, 20, 10, 255});
    corner.set(1, 1, {40, 10, 40, 255});
    run(corner, "median_filter", {{"radius", 1}});
    EXPECT_EQ(corner.at(0, 0), (Rgba{30, 30, 30, 255}));

    std::vector<float> v = {40, 10, 30, 20};
    // The second argument is how many values count, and a count of 0 gives 0.
    EXPECT_EQ(select_median(v, 4), 30.0f);
    EXPECT_EQ(select_median(v, 0), 0.0f);
}

TEST(Blur, MedianMatchesSortedWindowsOnBothPaths) {
    const TestImage img = noise(31, 23, 23);
    for (long r : {1L, 3L, 4L, 9L}) {  // small windows by selection, larger ones by histogram
        TestImage t = img;
        run(t, "median_filter", {{"radius", r}});
        EXPECT_EQ(t.pixels, reference_median(img, r)) << r;
    }
    TestImage huge = img;
    // As with the box blur, the low 32 bits of this radius are zero, so cutting it short would
    // turn the filter off.
    run(huge, "median_filter", {{"radius", 1ULL << 33}});  // bounded, and past the layer it is the layer
    EXPECT_EQ(huge.pixels, reference_median(img, 40));
}

TEST(Blur, MotionBlurSamplesAlongTheStreak) {
    TestImage h = noise(13, 3, 24);
    const TestImage src = h;
    run(h, "motion_blur", {{"angle", 0}, {"distance", 2}});
    for (int x = 0; x < 13; ++x) {
        unsigned long sum[4] = {};
        // The streak reaches the distance both ways in steps of 2. A sample beyond the edge
        // repeats the edge pixel and still counts, so the divisor stays 3, unlike the clipped box
        // window: at x = 0 the samples are 0, 0 and 2.
        for (int sx : {std::max(x - 2, 0), x, std::min(x + 2, 12)}) add_weighted(sum, src.at(sx, 1).data());
        Rgba want;
        weighted_mean(want.data(), src.at(x, 1).data(), sum, 3);
        EXPECT_EQ(h.at(x, 1), want) << x;
    }

    TestImage v = noise(3, 40, 25);
    const TestImage vsrc = v;
    run(v, "motion_blur", {{"angle", 90}, {"distance", 10}});
    for (int y = 0; y < 40; ++y) {
        unsigned long sum[4] = {};
        // From -10 to 10 in steps of 2 makes 11 samples, the divisor below.
        for (int k = -10; k <= 10; k += 2) add_weighted(sum, vsrc.at(2, std::clamp(y + k, 0, 39)).data());
        Rgba want;
        weighted_mean(want.data(), vsrc.at(2, y).data(), sum, 11);
        EXPECT_EQ(v.at(2, y), want) << y;
    }

    // The distance is bounded, so a huge one still finishes.
    TestImage big = noise(6, 6, 26);
    EXPECT_TRUE(run(big, "motion_blur", {{"angle", 45}, {"distance", 1ULL << 40}}));
}

TEST(Blur, GaussianUsesTheSharedKernelAndBoundsItsSigma) {
    // An opaque layer is blurred by the shared kernel itself.
    const TestImage img = opaque(noise(19, 14, 27));
    TestImage t = img;
    run(t, "gaussian_blur", {{"radius", 2.5}});
    EXPECT_EQ(t.pixels, gaussian_blur_rgba(img.pixels, 19, 14, 2.5f));
    // With transparency the colours are weighted by alpha, as the alpha-weighted
    // Gaussian does; a pixel that stays fully transparent keeps its colour.
    const TestImage clear = noise(19, 14, 27);
    TestImage weighted = clear, reference = clear;
    run(weighted, "gaussian_blur", {{"radius", 2.5}});
    run(reference, "gaussian_blur_gamma", {{"radius", 2.5}});
    for (std::uint32_t y = 0; y < 14; ++y)
        for (std::uint32_t x = 0; x < 19; ++x) {
            // The two filters part only where the blurred alpha rounds to 0: the _gamma one writes
            // colour 0 there, so the expected value takes the colour from the untouched picture.
            const Rgba want = reference.at(x, y)[3] == 0 ? Rgba{clear.at(x, y)[0], clear.at(x, y)[1], clear.at(x, y)[2], 0}
                                                         : reference.at(x, y);
            EXPECT_EQ(weighted.at(x, y), want) << x << "," << y;
        }
    // 1e300 is beyond the range of a float, so the sigma has to be bounded before a kernel can be
    // built. The weights sum to 1, so a flat layer must come back unchanged, even at alpha 4.
    TestImage flat = solid(8, 8, {1, 2, 3, 4});
    EXPECT_FALSE(run(flat, "gaussian_blur", {{"radius", 1e300}}).value());
}

TEST(Blur, UnsharpMaskKeepsAlphaAndFlatAreas) {
    TestImage flat = solid(6, 5, {90, 140, 10, 77});
    EXPECT_FALSE(run(flat, "unsharp_mask", {{"amount", 4}}).value());

    // Made opaque so that the plain Gaussian is the right reference; with transparency the filter
    // sharpens against an alpha-weighted blur.
    const TestImage img = opaque(noise(16, 12, 28));
    TestImage t = img;
    run(t, "unsharp_mask", {{"amount", 1.5}, {"radius", 2}});
    const auto blurred = gaussian_blur_rgba(img.pixels, 16, 12, 2.0f);
    for (std::size_t i = 0; i < img.pixels.size(); ++i) {
        if (i % 4 == 3) {
            EXPECT_EQ(t.pixels[i], img.pixels[i]);
            continue;
        }
        float o = img.pixels[i];
        // The difference from the blur is added back amount times: a value of 100 over a blurred
        // 80 gives 20 * 1.5 + 100 = 130. Clamping comes before the cast, since a float outside the
        // byte range has no defined conversion.
        float v = (o - static_cast<float>(blurred[i])) * 1.5f + o;
        v = std::clamp(v, 0.0f, 255.0f);
        EXPECT_EQ(t.pixels[i], static_cast<std::uint8_t>(std::round(v))) << i;
    }
}

TEST(BlurGamma, TransparentPixelsLendNoColour) {
    TestImage img = noise(12, 9, 29);
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 0;
    TestImage g = img, b = img;
    run(g, "gaussian_blur_gamma", {{"radius", 1.5}});
    EXPECT_EQ(g.pixels, std::vector<std::uint8_t>(img.pixels.size(), 0));
    run(b, "box_blur_gamma", {{"radius", 2}});
    EXPECT_EQ(b.pixels, std::vector<std::uint8_t>(img.pixels.size(), 0));

    // Opaque colour next to transparent pixels keeps its hue.
    TestImage edge = solid(6, 1, {0, 255, 0, 0});
    edge.set(0, 0, {200, 100, 50, 255});
    run(edge, "gaussian_blur_gamma", {{"radius", 1}});
    const Rgba p = edge.at(1, 0);
    // Alpha is set to 0 on both sides so that this compares the colour alone. Pixel 1 gets all its
    // colour from pixel 0, so dividing by the blurred alpha gives back 200, 100, 50.
    EXPECT_EQ((Rgba{p[0], p[1], p[2], 0}), (Rgba{200, 100, 50, 0}));
    EXPECT_GT(p[3], 0);
}

TEST(BlurGamma, BoundedRadiiFinish) {
    TestImage flat = solid(9, 7, {40, 80, 120, 200});
    EXPECT_FALSE(run(flat, "box_blur_gamma", {{"radius", 1ULL << 40}}).value());
    EXPECT_FALSE(run(flat, "gaussian_blur_gamma", {{"radius", 1e300}}).value());
}

namespace {

using Premul = std::vector<std::array<float, 4>>;

Premul premultiplied(const TestImage& img) {
    Premul p(img.pixels.size() / 4);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const float a = img.pixels[i * 4 + 3] / 255.0f;
        p[i] = {img.pixels[i * 4] / 255.0f * a, img.pixels[i * 4 + 1] / 255.0f * a, img.pixels[i * 4 + 2] / 255.0f * a,
                a};
    }
    return p;
}

std::vector<std::uint8_t> straight(const Premul& p) {
    auto b = [](float v) {
        float r = std::round(v);
        return static_cast<std::uint8_t>(r <= 0 ? 0 : r >= 255 ? 255 : r);
    };
    std::vector<std::uint8_t> out(p.size() * 4);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const float a = p[i][3];
        // Multiplies by the reciprocal instead of dividing by a, because the two can differ in the
        // last bit and tip a rounded byte. The test on a also avoids a division by zero.
        for (int c = 0; c < 3; ++c) out[i * 4 + c] = a > 0 ? b((p[i][c] * (1.0f / a)) * 255.0f) : 0;
        out[i * 4 + 3] = b(a * 255.0f);
    }
    return out;
}

// Both alpha-weighted blurs written out pixel by pixel, in the summation order
// of their definition.
std::vector<std::uint8_t> reference_box_gamma(const TestImage& img, long r) {
    const long W = img.width, H = img.height;
    const Premul src = premultiplied(img);
    // Columns are averaged first and rows second, with floats kept in between. Float addition
    // depends on its order, so swapping the passes could change a byte. Each mean divides by the
    // clipped window's length.
    Premul v(src.size()), h(src.size());
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x) {
            const long y0 = std::max(0L, y - r), y1 = std::min(H, y + r + 1);
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (long yy = y0; yy < y1; ++yy) s += src[yy * W + x][c];
                v[y * W + x][c] = s / static_cast<float>(y1 - y0);
            }
        }
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x) {
            const long x0 = std::max(0L, x - r), x1 = std::min(W, x + r + 1);
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (long xx = x0; xx < x1; ++xx) s += v[y * W + xx][c];
                h[y * W + x][c] = s / static_cast<float>(x1 - x0);
            }
        }
    return straight(h);
}

std::vector<std::uint8_t> reference_gaussian_gamma(const TestImage& img, float sigma) {
    const std::vector<float> w = gaussian_kernel(sigma);
    // The kernel has 2 * r + 1 weights, so half its size, rounded down, is the reach on either
    // side.
    const long r = static_cast<long>(w.size() / 2), W = img.width, H = img.height;
    const Premul src = premultiplied(img);
    // Rows come first here, the opposite of the box reference. Taps outside the layer repeat the
    // edge pixel instead of being dropped, so the weights still sum to 1.
    Premul h(src.size()), v(src.size());
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x)
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (long i = 0; i <= 2 * r; ++i) s += w[i] * src[y * W + std::clamp(x + i - r, 0L, W - 1)][c];
                h[y * W + x][c] = s;
            }
    for (long y = 0; y < H; ++y)
        for (long x = 0; x < W; ++x)
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (long i = 0; i <= 2 * r; ++i) s += w[i] * h[std::clamp(y + i - r, 0L, H - 1) * W + x][c];
                v[y * W + x][c] = s;
            }
    return straight(v);
}

}  // namespace

TEST(BlurGamma, MatchesTheDirectSumsInTheirOrder) {
    const TestImage img = noise(29, 21, 30);
    // Radius 25 is more than the 21 rows, so every vertical window spans the full height.
    for (long r : {1L, 2L, 6L, 25L}) {
        TestImage t = img;
        run(t, "box_blur_gamma", {{"radius", r}});
        EXPECT_EQ(t.pixels, reference_box_gamma(img, r)) << r;
    }
    // The kernel reaches ceil(3 * sigma) pixels: 1 for sigma 0.1, where the neighbours weigh
    // almost nothing, and 17 for 5.5, whose 35 taps are more than either side of the layer.
    for (float sigma : {0.1f, 0.8f, 2.0f, 5.5f}) {
        TestImage t = img;
        run(t, "gaussian_blur_gamma", {{"radius", sigma}});
        EXPECT_EQ(t.pixels, reference_gaussian_gamma(img, sigma)) << sigma;
    }
}
