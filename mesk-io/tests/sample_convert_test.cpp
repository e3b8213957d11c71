/*
 * Pins down how decoded samples of differing depth and layout become 8-bit RGBA, and how large a
 * picture may be before decoding is refused. The scalar conversions are tested at their rounding
 * boundaries first, then to_rgba8 on single pixels, where the same rules show up per layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "codecs/codecs.hpp"
#include "sample_convert.hpp"

namespace mesk::io::detail {
namespace {

// Neighbouring results lie 257 apart, so rounding switches halfway: 128 / 257 is 0.498 and gives
// 0, 129 / 257 is 0.502 and gives 1.
TEST(SampleConvert, SixteenBitGoesToTheNearestEightBitValue) {
    const std::pair<std::uint16_t, std::uint8_t> cases[] = {{0, 0}, {128, 0}, {129, 1}, {257, 1}, {385, 1}, {386, 2},
                                                            {32896, 128}, {65406, 254}, {65407, 255}, {65535, 255}};
    for (auto [in, out] : cases) EXPECT_EQ(u16_to_u8(in), out) << in;
    for (int v = 0; v < 256; ++v) EXPECT_EQ(u16_to_u8(static_cast<std::uint16_t>(v * 257)), v);
}

// 0.5 * 255 = 127.5 goes up to 128, while 0.998 * 255 = 254.49 goes down. NaN maps to 255.
TEST(SampleConvert, FloatsClampAndRoundHalfAwayFromZero) {
    const std::pair<float, std::uint8_t> cases[] = {
        {0.5f, 128},  {-0.2f, 0}, {3.0f, 255}, {1.0f, 255}, {0.0f, 0}, {0.998f, 254}, {0.999f, 255},
        {std::numeric_limits<float>::quiet_NaN(), 255}, {-std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::infinity(), 255}, {51.0f / 255.0f, 51}};
    for (auto [in, out] : cases) EXPECT_EQ(f32_to_u8(in), out) << in;
}

TEST(SampleConvert, EveryLayoutBecomesRgba8) {
    auto decoded = [](SampleLayout layout, std::vector<std::uint8_t> samples) {
        Decoded d;
        d.width = 1;
        d.height = 1;
        d.layout = layout;
        d.samples = samples;
        return to_rgba8(std::move(d)).pixels;
    };
    auto u16s = [](std::initializer_list<std::uint16_t> v) {
        std::vector<std::uint8_t> out(v.size() * 2);
        // Samples wider than a byte are held in the machine's own byte order, hence the plain
        // copy.
        std::memcpy(out.data(), std::data(v), out.size());
        return out;
    };
    auto f32s = [](std::initializer_list<float> v) {
        std::vector<std::uint8_t> out(v.size() * 4);
        std::memcpy(out.data(), std::data(v), out.size());
        return out;
    };
    using V = std::vector<std::uint8_t>;
    EXPECT_EQ(decoded(SampleLayout::L8, {7}), (V{7, 7, 7, 255}));
    EXPECT_EQ(decoded(SampleLayout::La8, {7, 9}), (V{7, 7, 7, 9}));
    EXPECT_EQ(decoded(SampleLayout::Rgb8, {1, 2, 3}), (V{1, 2, 3, 255}));
    EXPECT_EQ(decoded(SampleLayout::L16, u16s({65535})), (V{255, 255, 255, 255}));
    EXPECT_EQ(decoded(SampleLayout::La16, u16s({129, 128})), (V{1, 1, 1, 0}));
    EXPECT_EQ(decoded(SampleLayout::Rgb16, u16s({257, 514, 65535})), (V{1, 2, 255, 255}));
    EXPECT_EQ(decoded(SampleLayout::Rgba16, u16s({0, 32896, 65535, 386})), (V{0, 128, 255, 2}));
    // Float colour is linear light, encoded with the sRGB curve; alpha is not.
    EXPECT_EQ(decoded(SampleLayout::Rgb32F, f32s({0.5f, -0.2f, 3.0f})), (V{188, 0, 255, 255}));
    EXPECT_EQ(decoded(SampleLayout::Rgba32F, f32s({0.0f, 1.0f, 0.2f, 0.5f})), (V{0, 255, 124, 128}));
}

// Decoding from linear float has to undo the encoding for all 256 values, or repeated saves would
// shift colours.
TEST(SampleConvert, EightBitValuesSurviveLinearFloat) {
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(linear_f32_to_u8(u8_to_linear_f32(static_cast<std::uint8_t>(v))), v) << v;
    EXPECT_NEAR(u8_to_linear_f32(188), 0.5f, 0.003f);
}

// The first case is 8192 * 16384 * 4 = 536870912 bytes, which is still allowed. The third has 256
// MiB of samples but would become 1 GiB of RGBA. The fourth multiplies to over 2^80, which would
// wrap to 0 in 64 bits.
TEST(SampleConvert, DecodeLimitIsHalfAGibibyte) {
    EXPECT_TRUE(decode_buffer_size(8192, 16384, 4));   // exactly 512 MiB of RGBA
    EXPECT_FALSE(decode_buffer_size(8192, 16385, 4));
    EXPECT_FALSE(decode_buffer_size(16384, 16384, 1));  // small samples, but the RGBA result is too big
    EXPECT_FALSE(decode_buffer_size(1ULL << 40, 1ULL << 40, 4));
    auto err = decode_buffer_size(100000, 100000, 4).error();
    EXPECT_EQ(err.kind, ImageErrorKind::Limits);
}

}  // namespace
}  // namespace mesk::io::detail
