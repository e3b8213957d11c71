/*
 * Checks the preview maker by reading its PNG bytes back with libpng's simplified API and
 * comparing size and pixels with what went in. A small picture has to come back unchanged, larger
 * ones have to come out with a longer side of 512, and a flat colour has to survive the reduction
 * exactly. The resizer is also called directly on one-row pictures.
 */
#include "mesk/native/preview.hpp"

#include <gtest/gtest.h>
#include <png.h>

namespace native = mesk::native;

namespace {

struct Decoded {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

Decoded decode_png(const std::vector<std::uint8_t>& bytes) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()));
    // Set before PNG_IMAGE_SIZE and the final read, which both take the bytes per pixel from it:
    // four here, so 3 by 2 needs 24 bytes.
    img.format = PNG_FORMAT_RGBA;
    Decoded d{img.width, img.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(img))};
    EXPECT_TRUE(png_image_finish_read(&img, nullptr, d.rgba.data(), 0, nullptr));
    return d;
}

std::vector<std::uint8_t> solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> c) {
    std::vector<std::uint8_t> v(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = c[i % 4];
    return v;
}

}  // namespace

TEST(Preview, SmallPicturesAreKeptExactly) {
    std::vector<std::uint8_t> px(3 * 2 * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 11);
    auto p = native::make_native_preview(px, 3, 2);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 3u);
    EXPECT_EQ(p->height, 2u);
    auto d = decode_png(p->bytes);
    EXPECT_EQ(d.width, 3u);
    EXPECT_EQ(d.rgba, px);
    EXPECT_FALSE(native::encode_png({}, 0, 0));
}

TEST(Preview, LargePicturesAreReducedToTheLongerSide) {
    // The shorter side scales with the longer but does not drop to zero: 300 by 1500 gives 300 *
    // 512 / 1500 = 102.4, so 102, while 4000 by 3 gives 0.384 and is held at 1.
    const std::pair<std::array<std::uint32_t, 2>, std::array<std::uint32_t, 2>> cases[] = {
        {{2048, 1024}, {512, 256}},
        {{300, 1500}, {102, 512}},
        {{513, 1}, {512, 1}},
        {{4000, 3}, {512, 1}},
    };
    for (const auto& [src, dst] : cases) {
        auto p = native::make_native_preview(solid(src[0], src[1], {10, 200, 30, 255}), src[0], src[1]);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->width, dst[0]);
        EXPECT_EQ(p->height, dst[1]);
        auto d = decode_png(p->bytes);
        ASSERT_EQ(d.rgba.size(), std::size_t{dst[0]} * dst[1] * 4);
        // A flat picture stays flat: the weights are normalised.
        EXPECT_EQ(d.rgba, solid(dst[0], dst[1], {10, 200, 30, 255}));
    }
}

TEST(Preview, TriangleFilterAverages) {
    // Halving alternating black and white columns gives mid grey away from
    // the edges; a ramp stays a ramp.
    std::vector<std::uint8_t> stripes;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t v = i % 2 ? 255 : 0;
        stripes.insert(stripes.end(), {v, v, v, 255});
    }
    auto half = native::resize_triangle(stripes, 16, 1, 8, 1);
    // Inside the row black and white columns weigh the same, and 127.5 rounds up to 128.
    for (int o = 1; o < 7; ++o) EXPECT_EQ(half[o * 4], 128) << o;
    EXPECT_EQ(half[3], 255);
    std::vector<std::uint8_t> ramp;
    for (int i = 0; i < 8; ++i) ramp.insert(ramp.end(), {static_cast<std::uint8_t>(i * 32), 0, 0, 255});
    auto r = native::resize_triangle(ramp, 8, 1, 4, 1);
    for (int i = 1; i < 4; ++i) EXPECT_GT(r[i * 4], r[(i - 1) * 4]);
}
