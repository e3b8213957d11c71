// Pictures written by other programs (the fixtures of tests/data, made by
// ImageMagick and the WebP tools; see make_fixtures.sh) and by the codec
// libraries themselves.
#include <gtest/gtest.h>
#include <tiffio.h>

#include "mesk/io/codec.hpp"
#include "mesk/io/picture_format.hpp"
#include "test_support.hpp"

namespace mesk::io {
namespace {

using test::max_difference;

enum class Reference {
    Exact,        // the reference picture, alpha included
    Opaque,       // the reference with alpha 255 (the format keeps no alpha)
    BinaryAlpha,  // alpha thresholded to 0 or 255 (palette transparency)
};

struct Fixture {
    const char* file;
    ImageFormat format;
    Reference reference;
    int tolerance;                  // per colour channel
    const char* decoded = nullptr;  // compare with this PAM (how the writing program decodes it) instead
};

RgbaImage reference_for(Reference r) {
    RgbaImage img = r == Reference::Opaque ? test::opaque_reference() : test::reference_picture();
    if (r == Reference::BinaryAlpha)
        for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = img.pixels[i] >= 128 ? 255 : 0;
    return img;
}

class ForeignFile : public ::testing::TestWithParam<Fixture> {};

TEST_P(ForeignFile, DecodesToTheReferencePicture) {
    const auto& f = GetParam();
    auto img = decode_picture(test::read_fixture(f.file), f.format);
    ASSERT_TRUE(img) << f.file << ": " << img.error().text;
    RgbaImage expected = reference_for(f.reference);
    if (f.decoded) {
        auto theirs = decode_picture(test::read_fixture(f.decoded), ImageFormat::Pnm);
        ASSERT_TRUE(theirs);
        expected = *theirs;
    }
    EXPECT_LE(max_difference(expected, *img), f.tolerance) << f.file;
}

using R = Reference;

INSTANTIATE_TEST_SUITE_P(
    ImageMagickAndWebpTools, ForeignFile,
    ::testing::Values(
        Fixture{"ref.pam", ImageFormat::Pnm, R::Exact, 0}, Fixture{"ref.png", ImageFormat::Png, R::Exact, 0},
        Fixture{"rgba16.png", ImageFormat::Png, R::Exact, 0},
        Fixture{"palette.png", ImageFormat::Png, R::BinaryAlpha, 0},
        Fixture{"interlaced.png", ImageFormat::Png, R::Exact, 0}, Fixture{"opaque.ppm", ImageFormat::Pnm, R::Opaque, 0},
        Fixture{"rgb16.ppm", ImageFormat::Pnm, R::Opaque, 0}, Fixture{"rgb.jpg", ImageFormat::Jpeg, R::Opaque, 16},
        Fixture{"progressive.jpg", ImageFormat::Jpeg, R::Opaque, 16},
        Fixture{"cmyk.jpg", ImageFormat::Jpeg, R::Opaque, 24}, Fixture{"anim.gif", ImageFormat::Gif, R::BinaryAlpha, 0},
        Fixture{"lossless.webp", ImageFormat::WebP, R::Exact, 0},
        Fixture{"lossy.webp", ImageFormat::WebP, R::Exact, 40}, Fixture{"rgba16.tif", ImageFormat::Tiff, R::Exact, 0},
        Fixture{"tiled.tif", ImageFormat::Tiff, R::Exact, 1}, Fixture{"tiled_rgb.tif", ImageFormat::Tiff, R::Opaque, 0},
        Fixture{"cmyk16.tif", ImageFormat::Tiff, R::Opaque, 1},
        Fixture{"palette_alpha_gimp.tif", ImageFormat::Tiff, R::Exact, 0, "palette_alpha_gimp_decoded.pam"},
        Fixture{"palette_alpha4.tif", ImageFormat::Tiff, R::Exact, 0, "palette_alpha4_decoded.pam"},
        Fixture{"rle.tga", ImageFormat::Tga, R::Exact, 0}, Fixture{"rgb24.bmp", ImageFormat::Bmp, R::Opaque, 0},
        Fixture{"rle8.bmp", ImageFormat::Bmp, R::Opaque, 0, "rle8_decoded.pam"},
        Fixture{"bottom_left.tga", ImageFormat::Tga, R::Exact, 0},
        Fixture{"bottom_left_rle.tga", ImageFormat::Tga, R::Exact, 0},
        Fixture{"multi.ico", ImageFormat::Ico, R::Exact, 0},
        // Float pictures hold linear light (written by OpenImageIO from
        // the sRGB reference); RGBE keeps 8 bits per pixel's exponent, so
        // dark channels beside bright ones lose a few levels.
        Fixture{"linear.hdr", ImageFormat::Hdr, R::Opaque, 10},
        Fixture{"linear.exr", ImageFormat::OpenExr, R::Opaque, 1},
        Fixture{"linear_float.tif", ImageFormat::Tiff, R::Opaque, 1},
        // GIMP at half-float linear precision: 16-bit float samples.
        Fixture{"half_linear_gimp.tif", ImageFormat::Tiff, R::Exact, 1},
        // Lossy with half-resolution chroma: the writing program's own
        // decoding lies up to 30 levels off the source as well.
        Fixture{"ref.avif", ImageFormat::Avif, R::Opaque, 30},
        Fixture{"dxt1.dds", ImageFormat::Dds, R::Opaque, 2, "dxt1_decoded.pam"},
        Fixture{"dxt5.dds", ImageFormat::Dds, R::Exact, 2, "dxt5_decoded.pam"},
        Fixture{"plain.dds", ImageFormat::Dds, R::Exact, 0}),
    [](const auto& info) {
        std::string n = info.param.file;
        for (auto& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(ForeignFile, GreyBecomesRgbAndSixteenBitsRound) {
    auto grey16 = decode_picture(test::read_fixture("grey16.png"), ImageFormat::Png);
    ASSERT_TRUE(grey16);
    EXPECT_EQ(grey16->pixels,
              (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 1, 1, 1, 255, 0, 0, 0, 255}));

    auto grey_alpha = decode_picture(test::read_fixture("grey_alpha.png"), ImageFormat::Png);
    ASSERT_TRUE(grey_alpha);
    for (std::size_t i = 0; i < grey_alpha->pixels.size(); i += 4) {
        EXPECT_EQ(grey_alpha->pixels[i], grey_alpha->pixels[i + 1]);
        EXPECT_EQ(grey_alpha->pixels[i], grey_alpha->pixels[i + 2]);
    }
    EXPECT_EQ(grey_alpha->pixels[3], 255);
    EXPECT_EQ(grey_alpha->pixels[8 * 8 * 4 - 1], 0);

    for (const auto& [file, format] : {std::pair{"grey.jpg", ImageFormat::Jpeg}, std::pair{"grey.tif", ImageFormat::Tiff}}) {
        auto img = decode_picture(test::read_fixture(file), format);
        ASSERT_TRUE(img) << file;
        for (std::size_t i = 0; i < img->pixels.size(); i += 4) {
            EXPECT_EQ(img->pixels[i], img->pixels[i + 2]) << file;
            EXPECT_EQ(img->pixels[i + 3], 255) << file;
        }
    }
}

// A float TIFF and a 16-bit grey TIFF as libtiff writes them.
std::vector<std::uint8_t> tiff_file(std::uint16_t bits, std::uint16_t format, std::uint16_t spp, std::uint16_t photometric,
                                    const void* row, std::size_t row_bytes, std::uint32_t width) {
    const auto path = std::filesystem::temp_directory_path() / ("mesk-io-" + std::to_string(::getpid()) + ".tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, format);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_DEFLATE);
    std::vector<std::uint8_t> buf(static_cast<const std::uint8_t*>(row), static_cast<const std::uint8_t*>(row) + row_bytes);
    TIFFWriteScanline(tif, buf.data(), 0, 0);
    TIFFClose(tif);
    auto bytes = test::read_bytes(path);
    std::filesystem::remove(path);
    return bytes;
}

TEST(ForeignFile, TiffFloatAndSixteenBitSamplesUseTheCommonConversions) {
    const float rgb[] = {0.5f, -0.2f, 3.0f};
    auto f = decode_picture(tiff_file(32, SAMPLEFORMAT_IEEEFP, 3, PHOTOMETRIC_RGB, rgb, sizeof rgb, 1), ImageFormat::Tiff);
    ASSERT_TRUE(f) << f.error().text;
    EXPECT_EQ(f->pixels, (std::vector<std::uint8_t>{188, 0, 255, 255}));  // linear 0.5 is sRGB 188
    // The same samples as half floats.
    const std::uint16_t half_rgb[] = {0x3800, 0xB266, 0x4200};
    auto h = decode_picture(tiff_file(16, SAMPLEFORMAT_IEEEFP, 3, PHOTOMETRIC_RGB, half_rgb, sizeof half_rgb, 1),
                            ImageFormat::Tiff);
    ASSERT_TRUE(h) << h.error().text;
    EXPECT_EQ(h->pixels, f->pixels);

    const std::uint16_t grey[] = {65535, 128, 129};
    auto g = decode_picture(tiff_file(16, SAMPLEFORMAT_UINT, 1, PHOTOMETRIC_MINISBLACK, grey, sizeof grey, 3),
                            ImageFormat::Tiff);
    ASSERT_TRUE(g) << g.error().text;
    EXPECT_EQ(g->pixels, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 1, 1, 1, 255}));

    const std::uint8_t white_is_zero[] = {0, 255};
    auto w = decode_picture(tiff_file(8, SAMPLEFORMAT_UINT, 1, PHOTOMETRIC_MINISWHITE, white_is_zero, 2, 2),
                            ImageFormat::Tiff);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->pixels, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255}));

    // 32-bit integers (GIMP's 32-bit integer precision), colour and grey:
    // each sample its nearest 8-bit level.
    const std::uint32_t rgb32[] = {0xFFFFFFFFu, 0x80000000u, 0x00800000u};
    auto i =
        decode_picture(tiff_file(32, SAMPLEFORMAT_UINT, 3, PHOTOMETRIC_RGB, rgb32, sizeof rgb32, 1), ImageFormat::Tiff);
    ASSERT_TRUE(i) << i.error().text;
    EXPECT_EQ(i->pixels, (std::vector<std::uint8_t>{255, 128, 0, 255}));
    const std::uint32_t grey32[] = {0xFFFFFFFFu, 0, 0x80808080u};
    auto gi = decode_picture(tiff_file(32, SAMPLEFORMAT_UINT, 1, PHOTOMETRIC_MINISBLACK, grey32, sizeof grey32, 3),
                             ImageFormat::Tiff);
    ASSERT_TRUE(gi) << gi.error().text;
    EXPECT_EQ(gi->pixels, (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255}));
}

TEST(ForeignFile, OrientationTagStandsThePictureUpright) {
    // Each is stored sideways with a tag saying how to turn it; the upright
    // PAM is how ImageMagick shows it (turned by it for PNG and WebP).
    const struct {
        const char* file;
        ImageFormat format;
        const char* upright;
        int tolerance;
    } cases[] = {
        // EXIF, big-endian: a quarter clockwise; little-endian: anticlockwise.
        {"orient6.jpg", ImageFormat::Jpeg, "orient6_upright.pam", 2},
        {"orient8.jpg", ImageFormat::Jpeg, "orient8_upright.pam", 2},
        {"orient6.png", ImageFormat::Png, "orient6_png_upright.pam", 0},  // eXIf after the pixels
        {"orient8.webp", ImageFormat::WebP, "orient8_webp_upright.pam", 0},
        {"orient6_anim.webp", ImageFormat::WebP, "orient6_anim_upright.pam", 0},  // first frame of an animation
        // AVIF's own boxes: a quarter anticlockwise; three quarters, then left and right exchanged.
        {"orient_irot1.avif", ImageFormat::Avif, "orient_irot1_upright.pam", 0},
        {"orient_irot3_imir1.avif", ImageFormat::Avif, "orient_irot3_imir1_upright.pam", 0},
        // TIFF rows read as stored, and tiles through libtiff's premultiplied RGBA.
        {"orient_righttop.tif", ImageFormat::Tiff, "orient_righttop_upright.pam", 0},
        {"orient_leftbottom_tiled.tif", ImageFormat::Tiff, "orient_leftbottom_tiled_upright.pam", 1},
    };
    for (const auto& c : cases) {
        auto img = decode_picture(test::read_fixture(c.file), c.format);
        ASSERT_TRUE(img) << c.file << ": " << img.error().text;
        auto upright = decode_picture(test::read_fixture(c.upright), ImageFormat::Pnm);
        ASSERT_TRUE(upright);
        ASSERT_EQ(img->width, upright->width) << c.file;
        ASSERT_EQ(img->height, upright->height) << c.file;
        EXPECT_LE(max_difference(*upright, *img), c.tolerance) << c.file;
    }
}

TEST(ForeignFile, AnimatedGifYieldsItsFirstFrame) {
    // The second frame of anim.gif is the negative; the decoded picture is the first.
    auto img = decode_picture(test::read_fixture("anim.gif"), ImageFormat::Gif);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels[0], 0);
    EXPECT_EQ(img->pixels[2], 255);
}

TEST(ForeignFile, TruncatedFilesFailWithADecodingError) {
    // Formats whose decoders must notice a missing tail. The JPEG and BMP
    // decoders fill a missing tail in, but still refuse a file cut inside its
    // header; TGA has too little header to tell (GIF stops after its first frame).
    for (const auto* name : {"ref.png", "lossless.webp", "rgba16.tif", "half.exr", "multi.ico", "dxt5.dds",
                             "ref.pam", "ref.hdr"}) {
        auto bytes = test::read_fixture(name);
        const auto format = guess_format(bytes.data(), bytes.size());
        ASSERT_TRUE(format) << name;
        bytes.resize(bytes.size() * 2 / 3);
        auto img = decode_picture(bytes, *format);
        ASSERT_FALSE(img) << name;
        EXPECT_EQ(img.error().kind, ImageErrorKind::Decoding) << name << ": " << img.error().text;
    }
    for (const auto* name : {"rgb.jpg", "rgb24.bmp"}) {
        auto bytes = test::read_fixture(name);
        bytes.resize(20);
        const auto format = load_format_for_extension(std::string(name).substr(std::string(name).rfind('.') + 1));
        EXPECT_FALSE(decode_picture(bytes, *format)) << name;
    }
}

}  // namespace
}  // namespace mesk::io
