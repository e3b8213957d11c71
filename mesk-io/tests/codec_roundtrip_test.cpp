/*
 * Encodes small in-memory RGBA pictures to file bytes, decodes those bytes again and compares the
 * pixels with what went in. A parameterised test applies one round trip to a table of formats,
 * each with its own tolerance, while GIF, PNM and AVIF get tests for rules that the table cannot
 * express. Further tests check refused sizes, PNG pictures of awkward shapes, and progress
 * reporting with a requested stop. Results are asserted before they are dereferenced, so a failed
 * encode or decode ends its test with the codec's message.
 */
#include <avif/avif.h>
#include <gtest/gtest.h>

#include <cstring>

#include "mesk/io/codec.hpp"
#include "mesk/support/progress.hpp"
#include "test_support.hpp"

namespace mesk::io {
namespace {

using test::max_difference;
using test::on_white_reference;
using test::opaque_reference;
using test::reference_picture;

// One row of the format table. keeps_alpha chooses the expected picture: the source itself, or the
// source flattened onto white. A tolerance of 0 demands an exact copy.
struct RoundTrip {
    ImageFormat format;
    bool keeps_alpha;
    int tolerance;  // per colour channel
};

class CodecRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CodecRoundTrip, ReadsBackWhatItWrote) {
    const auto [format, keeps_alpha, tolerance] = GetParam();
    const RgbaImage source = reference_picture();
    auto encoded = encode_picture(source.pixels.data(), source.width, source.height, format);
    ASSERT_TRUE(encoded) << encoded.error().text;
    auto decoded = decode_picture(*encoded, format);
    ASSERT_TRUE(decoded) << decoded.error().text;
    ASSERT_EQ(decoded->width, 8u);
    ASSERT_EQ(decoded->height, 8u);
    if (keeps_alpha) {
        EXPECT_LE(max_difference(source, *decoded), tolerance);
    } else {
        // Alpha comes back as 255: the picture is flattened onto white (whose
        // edge against the ramp rings across JPEG's block).
        const RgbaImage expected = on_white_reference();
        EXPECT_LE(max_difference(expected, *decoded), tolerance);
    }
    // What the decoder reads back is also what guessing the format finds.
    if (format != ImageFormat::Tga) {
        // TGA is left out because the format has no signature at its start to guess from. The
        // others must give the same pixels by either route, even the lossy ones, since both calls
        // read the same bytes.
        auto guessed = decode_picture_guessed(*encoded);
        ASSERT_TRUE(guessed) << guessed.error().text;
        EXPECT_EQ(guessed->pixels, decoded->pixels);
    }
}

// HDR and JPEG are the two entries that lose alpha and need a tolerance. Test names must be
// unique, so the zero-based index follows the three letters taken from the format name; JPEG, the
// twelfth entry, ends in 11.
INSTANTIATE_TEST_SUITE_P(
    AllWritableFormats, CodecRoundTrip,
    ::testing::Values(RoundTrip{ImageFormat::Png, true, 0}, RoundTrip{ImageFormat::Farbfeld, true, 0},
                      RoundTrip{ImageFormat::Bmp, true, 0}, RoundTrip{ImageFormat::Tiff, true, 0},
                      RoundTrip{ImageFormat::Ico, true, 0}, RoundTrip{ImageFormat::Pnm, true, 0},
                      RoundTrip{ImageFormat::Qoi, true, 0}, RoundTrip{ImageFormat::Tga, true, 0},
                      RoundTrip{ImageFormat::WebP, true, 0}, RoundTrip{ImageFormat::OpenExr, true, 0},
                      RoundTrip{ImageFormat::Hdr, false, 10}, RoundTrip{ImageFormat::Jpeg, false, 56}),
    [](const auto& info) { return std::string(format_name(info.param.format)).substr(0, 3) + std::to_string(info.index); });

TEST(CodecRoundTrip, GifKeepsExactColoursAndBinaryTransparency) {
    RgbaImage source = reference_picture();
    // GIF pixels are either opaque or fully transparent, so alpha is first forced to one of those:
    // 127 becomes 0 and 128 becomes 255. With 64 pixels there are at most 64 colours, which fit a
    // 256-entry palette, and the comparison can demand no difference.
    for (std::size_t i = 3; i < source.pixels.size(); i += 4) source.pixels[i] = source.pixels[i] >= 128 ? 255 : 0;
    auto encoded = encode_picture(source.pixels.data(), 8, 8, ImageFormat::Gif);
    ASSERT_TRUE(encoded) << encoded.error().text;
    auto decoded = decode_picture(*encoded, ImageFormat::Gif);
    ASSERT_TRUE(decoded) << decoded.error().text;
    EXPECT_EQ(max_difference(source, *decoded), 0);
}

TEST(CodecRoundTrip, GifReducesManyColoursToAClosePalette) {
    // Red follows x and green follows y, so all 4096 pixels differ in colour and cannot fit 256
    // palette entries. The largest channel value is (63 + 63) * 2 = 252, so nothing wraps.
    RgbaImage source{64, 64, mesk::PixelBytes(64 * 64 * 4, 0)};
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            std::uint8_t* p = source.pixels.data() + (y * 64 + x) * 4;
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 4);
            p[2] = static_cast<std::uint8_t>((x + y) * 2);
            p[3] = 255;
        }
    auto encoded = encode_picture(source.pixels.data(), 64, 64, ImageFormat::Gif);
    ASSERT_TRUE(encoded) << encoded.error().text;
    auto decoded = decode_picture(*encoded, ImageFormat::Gif);
    ASSERT_TRUE(decoded);
    EXPECT_LE(max_difference(source, *decoded), 24);
}

TEST(CodecRoundTrip, PnmIsPlainPpmWhenOpaqueAndPamWithAlpha) {
    const RgbaImage opaque = opaque_reference();
    auto ppm = encode_picture(opaque.pixels.data(), 8, 8, ImageFormat::Pnm);
    ASSERT_TRUE(ppm);
    EXPECT_EQ(std::string(ppm->begin(), ppm->begin() + 2), "P6");
    // The header is 11 bytes and the pixels are 8 * 8 * 3 = 192, so the file must be exactly 203
    // bytes, with no alpha and nothing trailing.
    EXPECT_EQ(ppm->size(), std::string("P6\n8 8\n255\n").size() + 8 * 8 * 3);
    const RgbaImage clear = reference_picture();
    auto pam = encode_picture(clear.pixels.data(), 8, 8, ImageFormat::Pnm);
    ASSERT_TRUE(pam);
    EXPECT_EQ(std::string(pam->begin(), pam->begin() + 2), "P7");
}

TEST(CodecRoundTrip, AvifReadsBackWhatItWrote) {
    const RgbaImage source = reference_picture();
    auto encoded = encode_picture(source.pixels.data(), 8, 8, ImageFormat::Avif);
    ASSERT_TRUE(encoded) << encoded.error().text;
    auto ours = decode_picture(*encoded, ImageFormat::Avif);
    ASSERT_TRUE(ours) << ours.error().text;
    EXPECT_LE(max_difference(source, *ours), 16);  // lossy colour, lossless alpha

    // Another decoder sees the same picture.
    avifDecoder* decoder = avifDecoderCreate();
    avifImage* image = avifImageCreateEmpty();
    ASSERT_EQ(avifDecoderReadMemory(decoder, image, encoded->data(), encoded->size()), AVIF_RESULT_OK);
    avifRGBImage rgb;
    // The defaults come from the decoded image, so format and depth are overridden afterwards, and
    // both must be set before the allocation that sizes the buffer from them.
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    avifRGBImageAllocatePixels(&rgb);
    ASSERT_EQ(avifImageYUVToRGB(image, &rgb), AVIF_RESULT_OK);
    // Taken before the buffer is freed. The length of 256 bytes relies on rows of 32 bytes with no
    // padding between them.
    RgbaImage back{8, 8, mesk::pixel_bytes_of({rgb.pixels, 8 * 8 * 4})};
    avifRGBImageFreePixels(&rgb);
    avifImageDestroy(image);
    avifDecoderDestroy(decoder);
    EXPECT_EQ(back.pixels, ours->pixels);

    // Damaged data is a decoding error.
    std::vector<std::uint8_t> cut(encoded->begin(), encoded->begin() + static_cast<std::ptrdiff_t>(encoded->size() / 2));
    auto broken = decode_picture(cut, ImageFormat::Avif);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, ImageErrorKind::Decoding);
}

TEST(CodecRoundTrip, EncodersRefuseWhatTheirFormatCannotHold) {
    // One white buffer serves all the sizes below, as each needs no more than its 360,000 bytes.
    std::vector<std::uint8_t> big(300 * 300 * 4, 255);
    auto ico = encode_picture(big.data(), 300, 300, ImageFormat::Ico);
    ASSERT_FALSE(ico);
    EXPECT_EQ(ico.error().kind, ImageErrorKind::Encoding);
    auto at_limit = encode_picture(big.data(), 256, 256, ImageFormat::Ico);
    ASSERT_TRUE(at_limit);
    // The ICO header takes six bytes, so byte 6 is the width in the first directory entry.
    EXPECT_EQ((*at_limit)[6], 0);  // 256 is stored as 0 in the directory
    auto back = decode_picture(*at_limit, ImageFormat::Ico);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 256u);

    // A size as small as 4 x 4 is still refused, and with a different kind from the oversized
    // icon.
    auto dds = encode_picture(big.data(), 4, 4, ImageFormat::Dds);
    ASSERT_FALSE(dds);
    EXPECT_EQ(dds.error().kind, ImageErrorKind::Unsupported);

    // The pixel pointer is valid here, so the zero size alone must cause the refusal.
    for (ImageFormat f : {ImageFormat::Png, ImageFormat::Gif, ImageFormat::WebP, ImageFormat::Tiff, ImageFormat::Jpeg,
                          ImageFormat::OpenExr, ImageFormat::Ico})
        EXPECT_FALSE(encode_picture(big.data(), 0, 0, f)) << format_name(f);
}

}  // namespace
}  // namespace mesk::io

namespace mesk::io {
namespace {

// The PNG encoder filters rows in blocks side by side and deflates in pieces:
// pictures of every shape, up to several pieces, read back exactly (libpng
// checks every chunk's CRC and the stream's Adler-32 on the way).
TEST(PngEncoder, PicturesOfEveryShapeReadBackExactly) {
    for (const auto& [w, h] : {std::pair<std::uint32_t, std::uint32_t>{1, 1}, {3, 200}, {257, 65}, {1100, 2100}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
        // The seed depends on the shape, so each picture differs but is the same on every run.
        std::uint32_t state = w * 7 + h;
        for (std::size_t i = 0; i < px.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            // Every eleventh byte is noise and the rest form steps five pixels wide, offset by 60
            // per channel. At width 257, byte 42 is channel 2 of pixel 10: 10 / 5 + 2 * 60 = 122.
            // Larger sums wrap: column 1099 gives alpha 219 + 180 = 399, stored as 143. As 11 and
            // 4 share no factor, the noise reaches all four channels.
            px[i] = static_cast<std::uint8_t>(i % 11 == 0 ? state >> 24 : (i / 4 % w) / 5 + i % 4 * 60);
        }
        auto png = encode_picture(px.data(), w, h, ImageFormat::Png);
        ASSERT_TRUE(png) << png.error().text;
        auto back = decode_picture(*png, ImageFormat::Png);
        ASSERT_TRUE(back) << back.error().text;
        EXPECT_EQ(back->width, w);
        EXPECT_EQ(back->height, h);
        EXPECT_EQ(back->pixels, px);
    }
}

}  // namespace
}  // namespace mesk::io

namespace mesk::io {
namespace {

// A picture of noise: large enough that its WebP stream reaches the decoder
// in several pieces and the row decoders report more than once.
RgbaImage noise_picture(std::uint32_t width, std::uint32_t height) {
    RgbaImage image{width, height, PixelBytes(static_cast<std::size_t>(width) * height * 4, 0)};
    std::uint32_t state = 12345;
    for (auto& b : image.pixels) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<std::uint8_t>(state >> 24);
    }
    // Opaque alpha means that flattening onto white, as JPEG needs, leaves the colours alone.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    return image;
}

// The decoders that work row by row tell watched work how far they are and
// stop when asked, ending in an error and not a picture cut short.
TEST(CodecProgress, RowDecodersReportRowsAndStopWhenAsked) {
    const RgbaImage source = noise_picture(1024, 640);
    for (const ImageFormat format : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::WebP}) {
        SCOPED_TRACE(format_name(format));
        auto encoded = encode_picture(source.pixels.data(), source.width, source.height, format);
        ASSERT_TRUE(encoded) << encoded.error().text;
        {
            // decode_picture takes no control argument; the Scope is what ties this one to the
            // call. The enclosing braces end it before the second decode sets up a fresh control.
            progress::Control control;
            const progress::Scope scope(control);
            auto decoded = decode_picture(*encoded, format);
            ASSERT_TRUE(decoded) << decoded.error().text;
            if (format != ImageFormat::Jpeg) EXPECT_EQ(decoded->pixels, source.pixels);
            // The bound above one half rejects a decoder that reports only its first rows.
            EXPECT_GT(control.fraction(), 0.5);
            EXPECT_LE(control.fraction(), 1.0);
        }
        progress::Control control;
        const progress::Scope scope(control);
        // Stopping before the decode begins keeps the result independent of timing. The same bytes
        // have just decoded, so the failure comes from the request.
        control.request_stop();
        auto stopped = decode_picture(*encoded, format);
        ASSERT_FALSE(stopped);
        EXPECT_NE(stopped.error().text.find(progress::kStoppedText), std::string::npos) << stopped.error().text;
    }
}

}  // namespace
}  // namespace mesk::io
