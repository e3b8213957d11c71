/*
 * Checks saving and loading of pictures through real files in a scratch folder: which codec a name
 * selects, which pixels come back, and which error texts and log records appear. The usual path
 * encodes a small reference picture, puts it on disk under a chosen name, and reads it back with
 * load_picture or decode_picture_file. Lossless formats are compared exactly and lossy ones within
 * a tolerance. Where a round trip could hide a mistake shared by reader and writer, the file is
 * written or read with OpenEXR or libpng directly. Further tests cover what a failed save leaves
 * on disk, the decoding size limit and peak memory.
 */
#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <png.h>

#include <cstdio>

#include "mesk/io/codec.hpp"
#include "mesk/io/picture_format.hpp"
#include "mesk/io/picture_io.hpp"
#include "mesk/support/log.hpp"
#include "resident_memory.hpp"
#include "save_checks.hpp"
#include "test_support.hpp"

namespace mesk::io {
namespace {

using test::ScratchDir;

// The check is an EXPECT because gtest's ASSERT macros return void and cannot stand in a function
// that returns a value.
std::vector<std::uint8_t> png_of(const RgbaImage& img) {
    auto bytes = encode_picture(img.pixels.data(), img.width, img.height, ImageFormat::Png);
    EXPECT_TRUE(bytes);
    return *bytes;
}

// gtest builds a new fixture object for each test, so names such as a.png or p.exr can be reused
// between tests, and a test may count the entries of its own folder.
class PictureFiles : public ::testing::Test {
protected:
    ScratchDir dir;
    // The tests save this as 8 by 8 RGBA, so its pixel buffer has to hold at least 256 bytes; a
    // shorter one is refused as an invalid pixel buffer.
    RgbaImage picture = test::reference_picture();
};

// Lower-casing applies to the choice of decoder and not to the name, which stays "Photo". The stem
// drops the last extension alone, so archive.tar.png gives "archive.tar".
TEST_F(PictureFiles, LoadPicksTheDecoderByLowerCasedExtensionAndNamesByStem) {
    test::write_bytes(dir / "Photo.PNG", png_of(picture));
    test::write_bytes(dir / "archive.tar.png", png_of(picture));
    auto photo = load_picture(dir / "Photo.PNG");
    ASSERT_TRUE(photo) << photo.error();
    EXPECT_EQ(photo->name, "Photo");
    EXPECT_EQ(photo->image.pixels, picture.pixels);
    auto archive = load_picture(dir / "archive.tar.png");
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->name, "archive.tar");
}

TEST_F(PictureFiles, LoadNeverGuessesFromContent) {
    // The contents are a valid PNG in all three files, so a loader that looked at the bytes would
    // succeed. The failures below therefore come from the names alone.
    for (const char* name : {"noext", "pic.jpgx", ".jpg"}) test::write_bytes(dir / name, png_of(picture));
    // A name that is just a dot and letters has no extension in std::filesystem, which is why
    // ".jpg" gives the same text as "noext" and does not reach the JPEG decoder. The unknown
    // extension is quoted back with its dot.
    const std::pair<const char*, const char*> cases[] = {
        {"noext", "The image format could not be determined"},
        {"pic.jpgx", "The file extension `.jpgx` was not recognized as an image format"},
        {".jpg", "The image format could not be determined"},
    };
    for (auto [name, text] : cases) {
        auto result = load_picture(dir / name);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), text);
    }
    // A PNG named otherwise goes to that format's decoder and fails there.
    for (const auto& [ext, decoder] : {std::pair{"jpg", "JPEG"}, std::pair{"bmp", "BMP"}, std::pair{"tga", "TGA"},
                                       std::pair{"gif", "GIF"}, std::pair{"qoi", "QOI"}}) {
        const auto path = dir / (std::string("wrong.") + ext);
        test::write_bytes(path, png_of(picture));
        auto wrong = load_picture(path);
        ASSERT_FALSE(wrong) << ext;
        // Just the start of the text is compared, up to the decoder's name; what follows describes
        // the decoder's own complaint and differs between formats.
        EXPECT_TRUE(wrong.error().starts_with(std::string("Format error decoding ") + decoder)) << wrong.error();
    }
    // The PNG decoder says so too, not that the data ended early.
    auto jpeg = encode_picture(picture.pixels.data(), picture.width, picture.height, ImageFormat::Jpeg);
    ASSERT_TRUE(jpeg);
    test::write_bytes(dir / "photo.png", *jpeg);
    auto named_png = load_picture(dir / "photo.png");
    ASSERT_FALSE(named_png);
    EXPECT_EQ(named_png.error(), "Format error decoding PNG: Not a PNG file");
}

TEST_F(PictureFiles, AvifIsWrittenAndRead) {
    // The save gets the extension as its own argument, while the load takes it from the path, so
    // both have to name the same format.
    ASSERT_TRUE(save_picture(picture.pixels, 8, 8, dir / "out.avif", "avif"));
    auto loaded = load_picture(dir / "out.avif");
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->image.width, 8u);
    // Up to 16 steps of difference are allowed here because the AVIF encoding is lossy.
    EXPECT_LE(test::max_difference(picture, loaded->image), 16);
}

TEST_F(PictureFiles, LoadFailuresAreLoggedWithTheirText) {
    // The capture has to exist before the first load, since the records of that load are among
    // those checked.
    log::Capture capture;
    auto missing = load_picture(dir / "missing.png");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(capture.contains("[mesk-io] load_image: path='" + (dir / "missing.png").string() + "'"));
    // The logged text is built from the returned error, so a change to one without the other fails
    // here.
    EXPECT_TRUE(capture.contains("[mesk-io] load_image: open_and_decode FAILED: " + missing.error()));
    test::write_bytes(dir / "ok.png", png_of(picture));
    ASSERT_TRUE(load_picture(dir / "ok.png"));
    EXPECT_TRUE(capture.contains("[mesk-io] load_image: rgba8 8x8"));
    // The record's target is spelled with an underscore, unlike the "[mesk-io]" prefix inside the
    // messages; a log filter has to use the former.
    for (const auto& r : capture.records()) EXPECT_EQ(r.target, "mesk_io");
}

// decode_picture_file follows the same extension rules and gives the same error texts as
// load_picture, but leaves the log alone on success and on both kinds of failure.
TEST_F(PictureFiles, DecodeFileChoosesByExtensionAndLogsNothing) {
    log::Capture capture;
    test::write_bytes(dir / "shot.PNG", png_of(picture));
    test::write_bytes(dir / "shot.jpg", png_of(picture));
    auto good = decode_picture_file(dir / "shot.PNG");
    ASSERT_TRUE(good) << good.error();
    EXPECT_EQ(good->pixels, picture.pixels);
    auto wrong = decode_picture_file(dir / "shot.jpg");
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(wrong.error().starts_with("Format error decoding JPEG")) << wrong.error();
    auto missing = decode_picture_file(dir / "missing.png");
    ASSERT_FALSE(missing);
    // This has to come before the last check, because load_picture does log its failure and the
    // capture is still active.
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(missing.error(), load_picture(dir / "missing.png").error());
}

TEST_F(PictureFiles, SaveChecksTheBufferAndTheExtension) {
    // A 10 x 10 RGBA picture needs 400 bytes, so these are one byte short and one byte over. The
    // short buffer is refused before a file appears; the long one is accepted and its extra byte
    // is ignored.
    const std::vector<std::uint8_t> short_buffer(399, 7), long_buffer(401, 7);
    EXPECT_EQ(save_picture(short_buffer, 10, 10, dir / "a.png", "png").error(), "Invalid pixel buffer");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
    ASSERT_TRUE(save_picture(long_buffer, 10, 10, dir / "a.png", "png"));
    auto back = load_picture(dir / "a.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->image.pixels, std::vector<std::uint8_t>(400, 7));

    // The size must not be worked out in 32 bits: 0xffffffff times itself wraps to 1 there, and
    // times 4 gives 4 bytes, which the 401-byte buffer would satisfy.
    EXPECT_EQ(save_picture(long_buffer, 0xffffffffu, 0xffffffffu, dir / "b.png", "png").error(), "Invalid pixel buffer");
    // The extension is not trimmed, and the message repeats it as the caller wrote it, here with
    // the trailing space and below in capitals. Lower-casing serves the lookup only.
    EXPECT_EQ(save_picture(long_buffer, 10, 10, dir / "b.bmp ", "bmp ").error(), "Unsupported format: bmp ");
    EXPECT_EQ(save_picture(long_buffer, 10, 10, dir / "b.PAM", "PAM").error(), "Unsupported format: PAM");
    EXPECT_FALSE(std::filesystem::exists(dir / "b.bmp "));
}

TEST_F(PictureFiles, SaveExtensionIsCaseInsensitive) {
    // Each value is the signature the format's files start with, so the test proves which encoder
    // ran and not merely that something was saved. "jpg" and "JPEG", like "farbfeld" and "ff", are
    // two names for one encoder. The TIFF signature stops before its zero byte, as a view made
    // from a literal would end there anyway.
    const std::pair<const char*, std::string_view> cases[] = {
        {"PNG", "\x89PNG"}, {"Png", "\x89PNG"}, {"png", "\x89PNG"}, {"jpg", "\xff\xd8\xff"}, {"JPEG", "\xff\xd8\xff"},
        {"farbfeld", "farbfeld"}, {"ff", "farbfeld"}, {"TIF", "II*"}, {"Qoi", "qoif"},
    };
    for (auto [ext, magic] : cases) {
        const auto path = dir / (std::string("x.") + ext);
        ASSERT_TRUE(save_picture(picture.pixels, 8, 8, path, ext)) << ext;
        const auto bytes = test::read_bytes(path);
        // The view covers just the signature's length of the file, so the bytes after it, which
        // depend on the picture, play no part.
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bytes.data()), magic.size()), magic) << ext;
    }
}

TEST_F(PictureFiles, EveryWritableAndReadableExtensionRoundTripsThroughAFile) {
    // Alpha loss changes the picture to compare with, and tolerance is the largest difference
    // accepted against it. EXR gets 0 although it stores linear floats, because 8-bit values
    // survive that conversion exactly; HDR shares one exponent between its colours and needs some
    // slack.
    const struct {
        const char* ext;
        bool keeps_alpha;
        int tolerance;
    } cases[] = {{"ff", true, 0},   {"png", true, 0},  {"bmp", true, 0},  {"tif", true, 0},   {"tiff", true, 0},
                 {"ico", true, 0},  {"pnm", true, 0},  {"qoi", true, 0},  {"tga", true, 0},   {"webp", true, 0},
                 {"exr", true, 0},  {"hdr", false, 10}, {"jpg", false, 56}, {"jpeg", false, 56}};
    for (const auto& c : cases) {
        // The stem is the same for all formats while the extension differs, so the files do not
        // overwrite one another and the loaded name can be checked against one constant.
        const auto path = dir / (std::string("round.") + c.ext);
        ASSERT_TRUE(save_picture(picture.pixels, 8, 8, path, c.ext)) << c.ext;
        auto back = load_picture(path);
        ASSERT_TRUE(back) << c.ext << ": " << back.error();
        EXPECT_EQ(back->name, "round");
        // Formats without alpha show the picture over white (JPEG's white
        // where the picture was clear rings across the block).
        const RgbaImage expected = c.keeps_alpha ? picture : test::on_white_reference();
        EXPECT_LE(test::max_difference(expected, back->image), c.tolerance) << c.ext;
    }
    // GIF keeps on/off transparency only.
    RgbaImage binary = picture;
    // Starting at 3 and stepping by 4 visits the alpha bytes alone. Alpha 127 becomes 0 and 128
    // becomes 255, which leaves the picture with nothing for GIF to round and allows an exact
    // comparison.
    for (std::size_t i = 3; i < binary.pixels.size(); i += 4) binary.pixels[i] = binary.pixels[i] >= 128 ? 255 : 0;
    ASSERT_TRUE(save_picture(binary.pixels, 8, 8, dir / "round.gif", "gif"));
    auto gif = load_picture(dir / "round.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(test::max_difference(binary, gif->image), 0);
}

TEST_F(PictureFiles, JpegFlattensOntoWhite) {
    // Clear, half-covered and opaque bands (one JPEG block each) of a colour
    // that transparency hides: the file shows white, the blend, the colour.
    std::vector<std::uint8_t> px(8 * 24 * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // A row is 8 pixels of 4 bytes, so byte 256 is the start of row 8 and of the half-covered
        // band.
        const std::size_t row = i / (8 * 4);
        px[i] = 200, px[i + 1] = 40, px[i + 2] = 90, px[i + 3] = row < 8 ? 0 : row < 16 ? 128 : 255;
    }
    ASSERT_TRUE(save_picture(px, 8, 24, dir / "c.jpg", "jpg"));
    auto back = load_picture(dir / "c.jpg");
    ASSERT_TRUE(back);
    // The middle band is the blend at alpha 128 over white: red is 200 * 128/255 + 255 * 127/255,
    // about 227, and green and blue come to 147 and 172 in the same way.
    const struct { std::size_t row; int r, g, b; } bands[] = {{4, 255, 255, 255}, {12, 227, 147, 172}, {20, 200, 40, 90}};
    for (const auto& e : bands) {
        // Column 4 of rows 4, 12 and 20 lies inside its 8 x 8 block. For row 12 the offset is (12
        // * 8 + 4) * 4 = 400.
        const std::uint8_t* p = back->image.pixels.data() + (e.row * 8 + 4) * 4;
        // The margin of 4 covers JPEG's colour conversion and quantisation; alpha needs none, as a
        // JPEG has no alpha and loads as opaque.
        EXPECT_NEAR(p[0], e.r, 4) << e.row;
        EXPECT_NEAR(p[1], e.g, 4) << e.row;
        EXPECT_NEAR(p[2], e.b, 4) << e.row;
        EXPECT_EQ(p[3], 255);
    }
}

TEST_F(PictureFiles, ExrWritesLinearFloatsWithAlphaOnlyWhereSomePixelIsTranslucent) {
    // A translucent pixel keeps its alpha, colour premultiplied as OpenEXR
    // stores it; an opaque picture has no A channel.
    const struct {
        std::uint8_t alpha;
        bool has_alpha;
    } cases[] = {{128, true}, {255, false}};
    for (const auto& e : cases) {
        SCOPED_TRACE(int(e.alpha));
        const std::vector<std::uint8_t> px{255, 0, 51, e.alpha};
        ASSERT_TRUE(save_picture(px, 1, 1, dir / "p.exr", "exr"));
        // Reading with OpenEXR directly shows the stored floats. A round trip alone would also
        // pass if saving and loading both left out the premultiplication.
        Imf::InputFile file((dir / "p.exr").c_str());
        const auto& channels = file.header().channels();
        EXPECT_EQ(channels.findChannel("A") != nullptr, e.has_alpha);
        // Alpha starts at 1 because no slice is bound to it for the opaque picture, and the check
        // against a = 1 below then still holds.
        float rgba[4] = {0, 0, 0, 1};
        Imf::FrameBuffer fb;
        const char* names[] = {"R", "G", "B", "A"};
        for (int c = 0; c < (e.has_alpha ? 4 : 3); ++c) {
            ASSERT_NE(channels.findChannel(names[c]), nullptr);
            EXPECT_EQ(channels.findChannel(names[c])->type, Imf::FLOAT);
            // One float is bound per channel. With a single pixel at (0, 0) the strides are
            // multiplied by zero, so their values do not matter here.
            fb.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(&rgba[c]), sizeof(float), sizeof(float)));
        }
        // OpenEXR has to know the destination before readPixels; the arguments 0 and 0 are the
        // first and last scan line.
        file.setFrameBuffer(fb);
        file.readPixels(0, 0);
        // Linear light: sRGB 51 is about 0.0331.
        const float a = e.alpha / 255.0f;
        EXPECT_FLOAT_EQ(rgba[3], a);
        // Red is 1.0 in linear light, so after premultiplying it equals alpha itself: about 0.502
        // for alpha 128. Blue is 0.0331 * 0.502, about 0.0166.
        EXPECT_FLOAT_EQ(rgba[0], a);
        EXPECT_EQ(rgba[1], 0.0f);
        EXPECT_NEAR(rgba[2], 0.0331f * a, 0.0002f);
        auto back = load_picture(dir / "p.exr");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->image.pixels, px);
    }
}

TEST_F(PictureFiles, FloatSamplesClampAndRound) {
    // Written by the OpenEXR library itself: one 32-bit float RGB row.
    const float row[3][3] = {{0.5f, -0.2f, 3.0f}, {0.0f, 1.0f, 0.25f}, {2.0f, 0.001f, 0.999f}};
    {
        // The inner block matters: the file is completed when the OutputFile is destroyed, which
        // has to happen before load_picture opens it. Channels are added first because the header
        // is passed to the constructor.
        Imf::Header header(3, 1);
        for (const char* n : {"R", "G", "B"}) header.channels().insert(n, Imf::Channel(Imf::FLOAT));
        Imf::OutputFile out((dir / "f.exr").c_str(), header);
        Imf::FrameBuffer fb;
        const char* names[] = {"R", "G", "B"};
        // Samples of one channel lie a whole pixel apart, so the step in x is the 12 bytes of
        // row[0]. With one row the step in y is never used and stays 0.
        for (int c = 0; c < 3; ++c)
            fb.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(const_cast<float*>(&row[0][c])),
                                           sizeof row[0], 0));
        out.setFrameBuffer(fb);
        out.writePixels(1);
    }
    auto back = load_picture(dir / "f.exr");
    ASSERT_TRUE(back) << back.error();
    // Linear 0.5, 0.25, 0.001 and 0.999 are sRGB 188, 137, 3 and 255.
    EXPECT_EQ(back->image.pixels, (std::vector<std::uint8_t>{188, 0, 255, 255, 0, 255, 137, 255, 255, 3, 255, 255}));
}

TEST_F(PictureFiles, ExrColourIsUnpremultiplied) {
    // Premultiplied as the format stores it: linear 0.5 red at half alpha.
    const float px[4] = {0.25f, 0.0f, 0.0f, 0.5f};
    {
        Imf::Header header(1, 1);
        for (const char* n : {"R", "G", "B", "A"}) header.channels().insert(n, Imf::Channel(Imf::FLOAT));
        Imf::OutputFile out((dir / "a.exr").c_str(), header);
        Imf::FrameBuffer fb;
        const char* names[] = {"R", "G", "B", "A"};
        for (int c = 0; c < 4; ++c)
            fb.insert(names[c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(const_cast<float*>(&px[c])), sizeof px, 0));
        out.setFrameBuffer(fb);
        out.writePixels(1);
    }
    auto back = load_picture(dir / "a.exr");
    ASSERT_TRUE(back) << back.error();
    // Red is divided by alpha before the sRGB curve: 0.25 / 0.5 = 0.5, which is 188. Without the
    // division it would be 137. Alpha is linear, so 0.5 * 255 = 127.5 rounds to 128.
    EXPECT_EQ(back->image.pixels, (std::vector<std::uint8_t>{188, 0, 0, 128}));
}

// The saves fail at different stages: DDS has no writer at all, ICO has one that refuses the size,
// and the last cannot create its target. In each case what was on disk has to survive byte for
// byte.
TEST_F(PictureFiles, FailedSavesLeaveTheOldFileUntouched) {
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    // The buffer has the full 360000 bytes that 300 x 300 needs, so the save gets past the buffer
    // check and fails in the encoder.
    const std::vector<std::uint8_t> big(300 * 300 * 4, 9);
    for (const char* name : {"keep.dds", "keep.ico"}) test::write_bytes(dir / name, old);
    EXPECT_EQ(save_picture(picture.pixels, 8, 8, dir / "keep.dds", "dds").error(), "Writing DDS images is not supported");
    auto ico = save_picture(big, 300, 300, dir / "keep.ico", "ico");
    ASSERT_FALSE(ico);
    EXPECT_EQ(ico.error(), "Format error encoding ICO: ICO pictures are 1 to 256 pixels a side");
    for (const char* name : {"keep.dds", "keep.ico"}) EXPECT_EQ(test::read_bytes(dir / name), old) << name;

    // A target that cannot be created: its folder is a plain file.
    test::write_bytes(dir / "not_a_dir", old);
    auto unwritable = save_picture(picture.pixels, 8, 8, dir / "not_a_dir" / "x.png", "png");
    ASSERT_FALSE(unwritable);
    EXPECT_EQ(test::read_bytes(dir / "not_a_dir"), old);
    // No temporary files are left beside the targets.
    std::size_t entries = 0;
    // The bool adds 1 for each regular file. The three expected are keep.dds, keep.ico and
    // not_a_dir; a leftover temporary file would raise the count.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 3u);
}

TEST_F(PictureFiles, SavesKeepModeAndLinksAndFailOverAFileSizeLimit) {
    // Noise that compresses badly, so that encoded files stay large. The seed is the side length,
    // which makes runs repeatable, and the top byte of the generator is taken because its low bits
    // repeat after short periods.
    const auto noise = [](std::uint32_t side) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(side) * side * 4);
        std::uint32_t seed = side;
        for (auto& b : px) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        return px;
    };
    const auto small = noise(8);
    for (const char* ext : {"ff", "png", "jpg", "bmp", "gif", "tif", "ico", "pnm", "qoi", "tga", "webp", "avif", "hdr",
                            "exr"}) {
        SCOPED_TRACE(ext);
        mesk::save_checks::expect_save_keeps_mode_and_links(
            [&](const std::filesystem::path& p) { return save_picture(small, 8, 8, p, ext); },
            std::string("doc.") + ext);
        // The icon format stops at 256 pixels a side; its noise still needs 256 KiB.
        const std::uint32_t side = std::string_view(ext) == "ico" ? 256 : 384;
        // A side of 384 gives 589824 bytes of raw pixels, well over the 64 KiB that the encoded
        // form has to exceed below.
        const auto big = noise(side);
        auto encoded = encode_picture(big.data(), side, side, *save_format_for_extension(ext));
        ASSERT_TRUE(encoded);
        // This guards the next check: had the noise compressed to a small file, it could fit under
        // the size limit and the save would succeed.
        ASSERT_GT(encoded->size(), 64u * 1024u);
        mesk::save_checks::expect_save_fails_cleanly_over_size_limit(
            [&](const std::filesystem::path& p) { return save_picture(big, side, side, p, ext); },
            std::string("big.") + ext);
    }
}

TEST_F(PictureFiles, FilesAboveTheDecodingLimitAreRefused) {
    // A sparse file: large on paper, nothing written.
    const auto path = dir / "huge.qoi";
    test::write_bytes(path, {'q', 'o', 'i', 'f'});
    // One byte more than the limit is enough. The file's own length triggers the refusal, as the
    // four bytes written do not state any picture size.
    std::filesystem::resize_file(path, kDecodeAllocationLimit + 1);
    auto result = load_picture(path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "The image is too large to decode: it would need more than 512 MiB of memory");
}

// A PNG of `color_type` and `depth` whose samples (before packing) are
// sample(x, y, channel), written with libpng.
template <class Sample>
void write_png_samples(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int color_type,
                       int depth, Sample sample) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this helper and not from the calling test, which then goes on
    // to its own checks.
    ASSERT_TRUE(file);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // The lowest real compression level keeps the test quick: the 16-bit RGBA case alone passes 32
    // MiB through libpng.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, depth, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // libpng derives the count from the colour type, for instance 2 for grey with alpha, so the
    // callback sees channel numbers 0 and 1 there.
    const int channels = png_get_channels(png, info);
    std::vector<std::uint8_t> row(std::size_t(width) * channels * (depth / 8));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const std::uint32_t v = sample(x, y, c);
                // Byte offset of the sample. With 4 channels of 16 bits, channel 2 of pixel 1 is
                // at (4 + 2) * 2 = 12. Dividing the depth by 8 limits this helper to depths 8 and
                // 16.
                const std::size_t at = (std::size_t(x) * channels + c) * (depth / 8);
                if (depth == 16) {
                    // PNG stores 16-bit samples with the high byte first, whatever the machine's
                    // own order.
                    row[at] = std::uint8_t(v >> 8);
                    row[at + 1] = std::uint8_t(v);
                } else {
                    row[at] = std::uint8_t(v);
                }
            }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// A large PNG read in one pass holds no more than its 8-bit picture: the
// samples in the file's form (16-bit ones twice its size) are converted row
// by row, to the same values as ever: 16 bits to the nearest 8-bit value,
// grey to all three channels, a missing alpha to opaque.
TEST_F(PictureFiles, AOnePassPngHoldsOnlyItsEightBitPicture) {
    // The RGBA8 result takes 2048 * 2048 * 4 bytes, 16 MiB, large enough to stand out from the
    // process's other memory use.
    constexpr std::uint32_t kSide = 2048;
    struct Case {
        const char* name;
        int color_type;
        int depth;
    };
    const Case cases[] = {{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
                          {"rgb16", PNG_COLOR_TYPE_RGB, 16},
                          {"grey_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
                          {"rgb8", PNG_COLOR_TYPE_RGB, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t top = c.depth == 16 ? 0xffff : 0xff;
        // A pure function of position, so the expected pixels can be computed again after decoding
        // without keeping the samples in memory. The factor 4099 makes the channels differ, also
        // modulo 256, so swapped channels are noticed.
        const auto sample = [top](std::uint32_t x, std::uint32_t y, int channel) {
            return (x * 257 + y * 31 + std::uint32_t(channel) * 4099) % (top + 1);
        };
        const auto path = dir / (std::string(c.name) + ".png");
        write_png_samples(path, kSide, kSide, c.color_type, c.depth, sample);
        // Memory freed by the cases before goes back to the system, so that
        // reusing it does not hide what this one holds.
        ::malloc_trim(0);
        // Measuring starts after the file is written and freed memory is returned, and the peak is
        // read straight after decoding, so that just the decoder is counted.
        ASSERT_TRUE(resident_memory::start());
        auto decoded = decode_picture_file(path);
        const std::int64_t touched = resident_memory::peak_growth();
        ASSERT_TRUE(decoded) << decoded.error();
        const std::int64_t picture = std::int64_t{kSide} * kSide * 4;
        // The bound is 24 MiB. Holding the file's samples beside the 16 MiB result would take 48
        // MiB for rgba16, 40 for rgb16, 32 for grey_alpha16 and 28 for rgb8, so each case would
        // exceed it.
        EXPECT_LT(touched, picture * 3 / 2) << "the samples in the file's form were held whole";

        // Adding 128 before dividing rounds to nearest: 128 gives 256 / 257 = 0 and 129 gives 1.
        const auto eight = [&](std::uint32_t v) { return c.depth == 16 ? std::uint32_t((v + 128) / 257) : v; };
        const bool grey = c.color_type == PNG_COLOR_TYPE_GRAY_ALPHA;
        const bool alpha = c.color_type != PNG_COLOR_TYPE_RGB;
        // Mismatches are counted and reported once, as a check per sample could print many
        // thousands of failures. The steps of 7 and 3 thin out the pixels to keep the loop short.
        std::size_t wrong = 0;
        for (std::uint32_t y = 0; y < kSide; y += 7)
            for (std::uint32_t x = 0; x < kSide; x += 3) {
                const std::uint8_t* p = &decoded->pixels[(std::size_t(y) * kSide + x) * 4];
                for (int ch = 0; ch < 3; ++ch) wrong += p[ch] != eight(sample(x, y, grey ? 0 : ch));
                // Alpha is channel 1 in a grey file and channel 3 in a colour one.
                wrong += p[3] != (alpha ? eight(sample(x, y, grey ? 1 : 3)) : 255u);
            }
        EXPECT_EQ(wrong, 0u);
    }
}

}  // namespace
}  // namespace mesk::io
