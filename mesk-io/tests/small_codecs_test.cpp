// The codecs written here rather than taken from a library: PNM, Farbfeld,
// ICO, DDS and the BMP writer, on hand-made files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "allocation_watch.hpp"
#include "hostile_seed.hpp"
#include "mesk/io/codec.hpp"
#include "test_support.hpp"

namespace mesk::io {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The copy goes by the string's length, so zero bytes inside binary data are kept.
Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Raw bytes as a string, so headers and samples can be joined with +.
std::string raw(std::initializer_list<int> v) {
    std::string s;
    // The list holds ints because values from 128 up would be a narrowing error in a list of
    // signed chars.
    for (int b : v) s.push_back(static_cast<char>(b));
    return s;
}

// Appends the low n bytes of v, lowest first: put_le(b, 0x0102, 2) adds 02 01. put_be adds the
// same bytes in the opposite order.
void put_le(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_be(Bytes& b, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// On failure this records the error text and returns an empty vector, so callers that index into
// the result check its size first.
std::vector<std::uint8_t> decode_ok(const Bytes& data, ImageFormat format) {
    auto img = decode_picture(data, format);
    EXPECT_TRUE(img) << (img ? "" : img.error().text);
    return img ? std::vector<std::uint8_t>(img->pixels.begin(), img->pixels.end()) : std::vector<std::uint8_t>{};
}

// --- PNM ---------------------------------------------------------------------

TEST(Pnm, ReadsEveryVariant) {
    struct Case {
        const char* name;
        std::string data;
        Bytes pixels;
    };
    // In P1 and P4 a set bit is black, so the byte 0x80 with width 2 gives black then white, and
    // the rest of the byte is padding. Other maxvals are scaled to 255 with rounding: in the 1023
    // case, 0x0200 is 512 and 512 * 255 / 1023 = 127.6 gives 128. The 16-bit samples have their
    // high byte first, and 0x0081 = 129 just reaches 1.
    const Case cases[] = {
        {"P1 with comments and packed digits", "P1\n# c\n3 1\n1 0\n1", {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
        {"P4 rows padded to bytes", "P4 2 2\n" + raw({0x80, 0x40}), {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
        {"P2 maxval 15", "P2 2 1 15 15 0", {255, 255, 255, 255, 0, 0, 0, 255}},
        {"P3", "P3 1 1 255\n10 20 30\n", {10, 20, 30, 255}},
        {"P5 16-bit", "P5 3 1 65535\n" + raw({0xff, 0xff, 0x00, 0x80, 0x00, 0x81}), {255, 255, 255, 255, 0, 0, 0, 255, 1, 1, 1, 255}},
        {"P6", "P6\n1 1\n255\n" + raw({1, 2, 3}), {1, 2, 3, 255}},
        {"P6 odd maxval", "P6 1 1 1023\n" + raw({0x03, 0xff, 0x02, 0x00, 0x00, 0x00}), {255, 128, 0, 255}},
        {"P7 grey alpha", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n" + raw({0x40, 0x80}), {64, 64, 64, 128}},
        {"P7 black and white (1 is white)", "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n" + raw({1, 0}), {255, 255, 255, 255, 0, 0, 0, 255}},
        {"P7 rgba 16-bit", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 65535\nENDHDR\n" + raw({1, 1, 2, 2, 0xff, 0xff, 0, 0x81}), {1, 2, 255, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_ok(bytes_of(c.data), ImageFormat::Pnm), c.pixels);
    }
}

// All of these count as damaged files, including the width of 99999999999, which does not fit 32
// bits: it is reported as a decoding error and not as a picture over the limit.
TEST(Pnm, RefusesBrokenFiles) {
    const std::string cases[] = {
        "P6 1 1 255\n" + raw({1, 2}),        // truncated samples
        "P5 2 1 255",                  // no data at all
        "P2 1 1 10 11",                // sample above maxval
        "P2 1 1 0 0",                  // maxval 0
        "P2 1 1 70000 1",              // maxval above 65535
        "P3 0 1 255 ",                 // empty picture
        "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n" + raw({0, 0, 0, 0, 0}),
        "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n" + raw({0, 0, 0}),
        "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\n",  // no ENDHDR
        "P1 2 1 1 2",
        "P8",
        "P6 99999999999 1 255 ",
    };
    for (const auto& c : cases) {
        auto img = decode_picture(bytes_of(c), ImageFormat::Pnm);
        // The ASSERT ends the test at the first file that decodes, because there is no error to
        // look at on the next line.
        ASSERT_FALSE(img) << c;
        EXPECT_EQ(img.error().kind, ImageErrorKind::Decoding) << c;
    }
}

// The first header needs 363000000 bytes of samples and 484000000 of RGBA, below the 536870912
// allowed, so only a comparison with the data at hand can refuse it.
TEST(Pnm, HugeHeaderWithLittleDataIsRefusedBeforeAllocating) {
    // 11000 x 11000 fits the limit, but four bytes of data cannot describe it.
    auto img = decode_picture(bytes_of("P6 11000 11000 255\n" + raw({1, 2, 3, 4})), ImageFormat::Pnm);
    ASSERT_FALSE(img);
    EXPECT_EQ(img.error().kind, ImageErrorKind::Decoding);
    // At 60000 x 60000 the RGBA size is 14.4 GB. The file is also cut short, so the expected
    // Limits kind shows that the size limit is checked before the data length.
    auto over = decode_picture(bytes_of("P6 60000 60000 255\n" + raw({1})), ImageFormat::Pnm);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().kind, ImageErrorKind::Limits);
}

// --- Farbfeld ----------------------------------------------------------------

TEST(Farbfeld, ConvertsSixteenBitSamplesAndWritesThemWidened) {
    Bytes f = bytes_of("farbfeld");
    put_be(f, 2, 4);
    put_be(f, 1, 4);
    // Two pixels of four samples. They include the rounding boundary, where 128 gives 0 and 129
    // gives 1, and 65535 in the last place as an opaque alpha.
    for (std::uint16_t v : {65535, 128, 129, 32896, 0, 257, 514, 65535}) put_be(f, v, 2);
    EXPECT_EQ(decode_ok(f, ImageFormat::Farbfeld), (Bytes{255, 0, 1, 128, 0, 1, 2, 255}));

    const Bytes px{1, 2, 3, 4};
    auto encoded = encode_picture(px.data(), 1, 1, ImageFormat::Farbfeld);
    ASSERT_TRUE(encoded);
    Bytes expected = bytes_of("farbfeld");
    put_be(expected, 1, 4);
    put_be(expected, 1, 4);
    // Multiplying by 257 repeats the byte, so 4 becomes 0x0404. This maps 255 to 65535 and lets
    // the reader get the original byte back.
    for (int v : {1, 2, 3, 4}) put_be(expected, v * 257, 2);
    EXPECT_EQ(*encoded, expected);
}

TEST(Farbfeld, RefusesTruncatedOrOversizedFiles) {
    Bytes f = bytes_of("farbfeld");
    put_be(f, 4, 4);
    put_be(f, 4, 4);
    // A pixel takes 8 bytes, and 4 x 4 needs 16 of them. Here 15 follow the header.
    f.resize(f.size() + 8 * 15);  // one pixel short
    EXPECT_EQ(decode_picture(f, ImageFormat::Farbfeld).error().kind, ImageErrorKind::Decoding);
    Bytes huge = bytes_of("farbfeld");
    // Both sides at the 32-bit maximum: the sizes have to be multiplied without wrapping to be
    // recognised as over the limit.
    put_be(huge, 0xffffffff, 4);
    put_be(huge, 0xffffffff, 4);
    EXPECT_EQ(decode_picture(huge, ImageFormat::Farbfeld).error().kind, ImageErrorKind::Limits);
    EXPECT_EQ(decode_picture(bytes_of("farbfel"), ImageFormat::Farbfeld).error().kind, ImageErrorKind::Decoding);
}

// --- ICO -----------------------------------------------------------------------

struct IcoImage {
    // The size and depth written to the directory entry. They are separate from those inside the
    // payload, so a test can make the two disagree or put a PNG in the payload.
    int width, height, bpp;
    Bytes payload;
};

// Writes the 6-byte header, then one 16-byte directory entry per image, then the payloads in the
// same order. With two images the first payload starts at 6 + 32 = 38.
Bytes ico_file(const std::vector<IcoImage>& images) {
    Bytes f;
    put_le(f, 0, 2);
    put_le(f, 1, 2);
    put_le(f, images.size(), 2);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const auto& im : images) {
        // The directory has one byte per side, so a side of 256 is stored as 0.
        f.push_back(static_cast<std::uint8_t>(im.width & 0xff));
        f.push_back(static_cast<std::uint8_t>(im.height & 0xff));
        f.push_back(0);
        f.push_back(0);
        put_le(f, 1, 2);
        put_le(f, im.bpp, 2);
        put_le(f, im.payload.size(), 4);
        put_le(f, offset, 4);
        // Moves on by the payload just described, which is right only while the loop below appends
        // the payloads in the same order and without gaps.
        offset += static_cast<std::uint32_t>(im.payload.size());
    }
    for (const auto& im : images) f.insert(f.end(), im.payload.begin(), im.payload.end());
    return f;
}

// The 40-byte bitmap header used inside icons. The fields have fixed places that the broken-file
// test patches: the height starts at byte 8 and the compression at byte 16.
Bytes dib_header(int w, int h, int bpp, int colours = 0) {
    Bytes b;
    put_le(b, 40, 4);
    put_le(b, w, 4);
    // An icon's bitmap states twice the real height, because it counts the colour rows and the
    // mask rows below them.
    put_le(b, h * 2, 4);
    put_le(b, 1, 2);
    put_le(b, bpp, 2);
    put_le(b, 0, 4);
    put_le(b, 0, 4);
    put_le(b, 0, 4);
    put_le(b, 0, 4);
    put_le(b, colours, 4);
    put_le(b, 0, 4);
    return b;
}

TEST(Ico, ReadsBitmapEntriesWithTheirMasks) {
    // 2x2, 24-bit, bottom-up rows padded to 4 bytes; the mask clears the top-left pixel.
    Bytes dib24 = dib_header(2, 2, 24);
    for (int v : {0, 0, 255, 0, 255, 0, 0, 0}) dib24.push_back(static_cast<std::uint8_t>(v));    // bottom: red, green
    for (int v : {255, 0, 0, 255, 255, 255, 0, 0}) dib24.push_back(static_cast<std::uint8_t>(v));  // top: blue, white
    // A mask row has one bit per pixel and is padded to 4 bytes. In little-endian order the 0x80
    // comes first in the file, and its top bit is the leftmost pixel.
    for (std::uint32_t m : {0x00000000u, 0x00000080u}) put_le(dib24, m, 4);  // bottom row, then top row
    EXPECT_EQ(decode_ok(ico_file({{2, 2, 24, dib24}}), ImageFormat::Ico),
              (Bytes{0, 0, 255, 0, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}));

    // 8-bit palette entry: two colours used.
    Bytes dib8 = dib_header(1, 1, 8, 2);
    put_le(dib8, 0x00000000, 4);
    put_le(dib8, 0x00102030, 4);  // B=0x30 G=0x20 R=0x10
    put_le(dib8, 1, 4);           // index 1, padded row
    put_le(dib8, 0, 4);           // mask
    EXPECT_EQ(decode_ok(ico_file({{1, 1, 8, dib8}}), ImageFormat::Ico), (Bytes{0x10, 0x20, 0x30, 255}));

    // 32-bit: alpha comes from the data; an all-zero alpha falls back to the mask.
    Bytes dib32 = dib_header(1, 1, 32);
    // Stored as the bytes 33 22 11 80, that is blue, green, red and alpha.
    put_le(dib32, 0x80112233, 4);
    put_le(dib32, 0, 4);
    EXPECT_EQ(decode_ok(ico_file({{1, 1, 32, dib32}}), ImageFormat::Ico), (Bytes{0x11, 0x22, 0x33, 0x80}));
    Bytes old32 = dib_header(1, 1, 32);
    // The same colour with alpha 0. If that were taken literally the picture would be invisible,
    // so with no alpha set anywhere the mask decides, and its 0 bit means opaque.
    put_le(old32, 0x00112233, 4);
    put_le(old32, 0, 4);
    EXPECT_EQ(decode_ok(ico_file({{1, 1, 32, old32}}), ImageFormat::Ico), (Bytes{0x11, 0x22, 0x33, 255}));
}

TEST(Ico, PicksTheLargestEntryAndReadsEmbeddedPng) {
    const Bytes white(4 * 4 * 4, 255);
    auto png = encode_picture(white.data(), 4, 4, ImageFormat::Png);
    ASSERT_TRUE(png);
    // A single black pixel, listed before the 4 x 4 white PNG. A reader that took the first entry
    // would return black at width 1.
    Bytes small = dib_header(1, 1, 32);
    put_le(small, 0xff000000, 4);
    put_le(small, 0, 4);
    auto img = decode_picture(ico_file({{1, 1, 32, small}, {4, 4, 32, *png}}), ImageFormat::Ico);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 4u);
    EXPECT_EQ(img->pixels, white);
}

TEST(Ico, RefusesBrokenFiles) {
    Bytes dib = dib_header(4, 4, 32);
    Bytes past_end = ico_file({{4, 4, 32, dib}});  // header but no pixels
    Bytes bad_offset = ico_file({{1, 1, 32, dib_header(1, 1, 32)}});
    // The first entry starts at byte 6 and its offset field is 12 bytes further on, at 18. The new
    // value 255 lies beyond this file of 62 bytes.
    bad_offset[18] = 0xff;  // offset far past the end
    Bytes odd_height = dib_header(1, 1, 32);
    // An odd height cannot be split into equal colour and mask halves.
    odd_height[8] = 3;
    Bytes rle = dib_header(1, 1, 8);
    rle[16] = 1;
    // The three short byte lists are a directory with no entries, a directory that claims five
    // entries but ends at once, and a file that ends inside the header.
    for (const Bytes& f : {past_end, bad_offset, ico_file({{1, 1, 32, odd_height}}), ico_file({{1, 1, 8, rle}}),
                           Bytes{0, 0, 1, 0, 0, 0}, Bytes{0, 0, 1, 0, 5, 0}, Bytes{1, 2}})
        EXPECT_FALSE(decode_picture(f, ImageFormat::Ico));
}

// --- DDS -----------------------------------------------------------------------

Bytes dds_header(std::uint32_t w, std::uint32_t h, std::uint32_t pf_flags, std::uint32_t fourcc, std::uint32_t bits,
                 std::uint32_t rm, std::uint32_t gm, std::uint32_t bm, std::uint32_t am) {
    // Builds the 4-byte signature and the 124-byte header, 128 bytes in all, and leaves the pixel
    // data to the caller.
    Bytes b = bytes_of("DDS ");
    put_le(b, 124, 4);
    put_le(b, 0x1007, 4);
    // Height comes before width in this header, the reverse of the parameter order.
    put_le(b, h, 4);
    put_le(b, w, 4);
    // Fills with zeros up to byte 76, where the pixel format block begins; its flags, code, bit
    // count and masks follow in this order.
    b.resize(76, 0);
    put_le(b, 32, 4);
    put_le(b, pf_flags, 4);
    put_le(b, fourcc, 4);
    put_le(b, bits, 4);
    put_le(b, rm, 4);
    put_le(b, gm, 4);
    put_le(b, bm, 4);
    put_le(b, am, 4);
    b.resize(128, 0);
    return b;
}

// The first character goes into the lowest byte, so put_le writes the four characters in reading
// order.
std::uint32_t fourcc(const char* s) { return s[0] | (s[1] << 8) | (s[2] << 16) | (s[3] << 24); }

TEST(Dds, DecodesBlockCompressedSurfaces) {
    // BC1, three-colour mode (c0 <= c1): red, blue, their mean, transparent.
    Bytes bc1 = dds_header(4, 4, 0x4, fourcc("DXT1"), 0, 0, 0, 0, 0);
    // The smaller colour comes first on purpose: that order selects three colours plus
    // transparent, and the reverse order, used in the next block, selects four colours.
    put_le(bc1, 0x001f, 2);  // blue
    put_le(bc1, 0xf800, 2);  // red
    // Each pixel has two bits, lowest first. 0xE4 is 11 10 01 00, which reads as 0, 1, 2, 3.
    put_le(bc1, 0xE4E4E4E4, 4);  // indices 0,1,2,3 on every row
    auto px = decode_ok(bc1, ImageFormat::Dds);
    ASSERT_EQ(px.size(), 64u);
    EXPECT_EQ(Bytes(px.begin(), px.begin() + 16), (Bytes{0, 0, 255, 255, 255, 0, 0, 255, 127, 0, 127, 255, 0, 0, 0, 0}));

    // BC1, four-colour mode on a 2x2 picture: only the block's top-left corner is kept.
    Bytes bc1b = dds_header(2, 2, 0x4, fourcc("DXT1"), 0, 0, 0, 0, 0);
    put_le(bc1b, 0xffff, 2);
    put_le(bc1b, 0x0000, 2);
    // Index 2 is two thirds of the way towards the first colour, (2 * 255 + 0) / 3 = 170, and
    // index 3 is the opposite, 85. The block always describes 4 x 4 pixels, so the rest is
    // dropped.
    put_le(bc1b, 0x00000E02, 4);  // row0: 2,0 ; row1: 2,3
    EXPECT_EQ(decode_ok(bc1b, ImageFormat::Dds),
              (Bytes{170, 170, 170, 255, 255, 255, 255, 255, 170, 170, 170, 255, 85, 85, 85, 255}));

    // BC2: explicit 4-bit alpha.
    Bytes bc2 = dds_header(4, 4, 0x4, fourcc("DXT3"), 0, 0, 0, 0, 0);
    put_le(bc2, 0xFFFFFFFFFFFF0F00ULL, 8);  // alpha nibbles of pixels 0-3: 0, 0, 15, 0
    // The two colours are equal, which in BC1 would select the mode with a transparent index; here
    // alpha comes from the nibbles alone, and a 4-bit 15 widens to 255.
    put_le(bc2, 0xffff, 2);
    put_le(bc2, 0xffff, 2);
    put_le(bc2, 0, 4);
    auto p2 = decode_ok(bc2, ImageFormat::Dds);
    ASSERT_EQ(p2.size(), 64u);
    EXPECT_EQ(p2[3], 0);
    EXPECT_EQ(p2[7], 0);
    EXPECT_EQ(p2[11], 255);
    EXPECT_EQ(p2[15], 0);
    EXPECT_EQ(p2[0], 255);

    // BC3: interpolated alpha; a0 = 255, a1 = 0, index 2 is (6*255 + 0) / 7.
    Bytes bc3 = dds_header(4, 4, 0x4, fourcc("DXT5"), 0, 0, 0, 0, 0);
    bc3.push_back(255);
    bc3.push_back(0);
    // Alpha indices are three bits each, lowest first. Index 1 is a1 itself, 0, and index 7 is
    // (255 + 6 * 0) / 7 = 36.4, which gives 36, while index 2 gives 218.6, rounded to 219.
    put_le(bc3, 0x000000000002ULL | (1ULL << 3) | (7ULL << 6), 6);  // pixels 0..2: 2, 1, 7
    put_le(bc3, 0, 8);
    auto p3 = decode_ok(bc3, ImageFormat::Dds);
    ASSERT_EQ(p3.size(), 64u);
    EXPECT_EQ(p3[3], 219);
    EXPECT_EQ(p3[7], 0);
    EXPECT_EQ(p3[11], 36);
}

TEST(Dds, DecodesMaskedAndDx10Surfaces) {
    // The masks say where each channel sits, so 0x80102030 splits into alpha 80, red 10, green 20
    // and blue 30.
    Bytes argb = dds_header(1, 1, 0x41, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
    put_le(argb, 0x80102030, 4);
    EXPECT_EQ(decode_ok(argb, ImageFormat::Dds), (Bytes{0x10, 0x20, 0x30, 0x80}));

    Bytes rgb565 = dds_header(1, 1, 0x40, 0, 16, 0xf800, 0x07e0, 0x001f, 0);
    // Red and blue have all five bits set and green none. Full fields must widen to 255: a plain
    // shift of 31 by three bits would give just 248.
    put_le(rgb565, 0xf81f, 2);
    EXPECT_EQ(decode_ok(rgb565, ImageFormat::Dds), (Bytes{255, 0, 255, 255}));

    // A single mask describes the luminance, which is copied into red, green and blue.
    Bytes lum = dds_header(1, 1, 0x20000, 0, 8, 0xff, 0, 0, 0);
    lum.push_back(77);
    EXPECT_EQ(decode_ok(lum, ImageFormat::Dds), (Bytes{77, 77, 77, 255}));

    Bytes dx10 = dds_header(1, 1, 0x4, fourcc("DX10"), 0, 0, 0, 0, 0);
    // With the DX10 code, 20 more bytes stand between the header and the pixels, and the first
    // field gives the format. A reader that skipped them wrongly would return header bytes as
    // colour.
    put_le(dx10, 28, 4);  // R8G8B8A8_UNORM
    put_le(dx10, 3, 4);
    put_le(dx10, 0, 4);
    put_le(dx10, 1, 4);
    put_le(dx10, 0, 4);
    for (int v : {1, 2, 3, 4}) dx10.push_back(static_cast<std::uint8_t>(v));
    EXPECT_EQ(decode_ok(dx10, ImageFormat::Dds), (Bytes{1, 2, 3, 4}));
}

TEST(Dds, RefusesBrokenFiles) {
    Bytes truncated = dds_header(8, 8, 0x4, fourcc("DXT1"), 0, 0, 0, 0, 0);
    // An 8 x 8 BC1 surface is four blocks of 8 bytes and needs 32 bytes of data.
    truncated.resize(truncated.size() + 31);  // one block short
    Bytes huge = dds_header(0x7fffffff, 0x7fffffff, 0x4, fourcc("DXT5"), 0, 0, 0, 0, 0);
    Bytes unknown = dds_header(4, 4, 0x4, fourcc("ATI2"), 0, 0, 0, 0, 0);
    // Enough data for one 16-byte block is present, so the refusal comes from the unknown code and
    // not from a short file.
    unknown.resize(unknown.size() + 16);
    Bytes bad_bits = dds_header(1, 1, 0x40, 0, 12, 0xf00, 0xf0, 0xf, 0);
    bad_bits.resize(bad_bits.size() + 4);
    EXPECT_EQ(decode_picture(truncated, ImageFormat::Dds).error().kind, ImageErrorKind::Decoding);
    EXPECT_EQ(decode_picture(huge, ImageFormat::Dds).error().kind, ImageErrorKind::Limits);
    EXPECT_EQ(decode_picture(unknown, ImageFormat::Dds).error().kind, ImageErrorKind::Decoding);
    EXPECT_EQ(decode_picture(bad_bits, ImageFormat::Dds).error().kind, ImageErrorKind::Decoding);
    EXPECT_FALSE(decode_picture(bytes_of("DDS |"), ImageFormat::Dds));
}

// --- Radiance HDR ----------------------------------------------------------------

TEST(Hdr, ReadsFlatAndRunLengthRows) {
    // Width 2: rows are flat RGBE. (128, 64, 0, 129) is linear (1.0, 0.5, 0.0):
    // 0.5 is sRGB 188.
    const std::string flat = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n" + raw({128, 64, 0, 129, 0, 0, 0, 0});
    // The shared exponent 129 scales by 2^(129 - 136) = 1/128, so 128 becomes 1.0 and 64 becomes
    // 0.5. An exponent of 0 means black.
    EXPECT_EQ(decode_ok(bytes_of(flat), ImageFormat::Hdr), (Bytes{255, 188, 0, 255, 0, 0, 0, 255}));

    // Width 8, one run-length row: a run for each channel.
    std::string rle = "#?RGBE\n\n-Y 1 +X 8\n" + raw({2, 2, 0, 8});
    // The row stores all reds, then all greens, all blues and all exponents. A count above 128 is
    // a run of count - 128 equal bytes, so 136 and 32 give eight greens of 32/128 = 0.25. A count
    // of 8 introduces eight separate bytes; only the last blue is set, so the last pixel differs
    // from the first.
    rle += raw({128 + 8, 128}) + raw({128 + 8, 32}) + raw({8, 0, 0, 0, 0, 0, 0, 0, 128}) + raw({128 + 8, 129});
    const auto px = decode_ok(bytes_of(rle), ImageFormat::Hdr);
    ASSERT_EQ(px.size(), 32u);
    EXPECT_EQ(Bytes(px.begin(), px.begin() + 4), (Bytes{255, 137, 0, 255}));  // linear 0.25
    EXPECT_EQ(Bytes(px.end() - 4, px.end()), (Bytes{255, 137, 255, 255}));
}

TEST(Hdr, RefusesBrokenFilesWithoutHanging) {
    // Eight is the smallest width that may use run-length rows, so the bytes 2, 2, 0, 8 after this
    // header are read as the start of such a row.
    const std::string head = "#?RADIANCE\n\n-Y 1 +X 8\n";
    const std::string cases[] = {
        head + raw({2, 2, 0, 8, 0}),                          // a run of length zero
        head + raw({2, 2, 0, 8, 128 + 9, 1}),                 // a run past the row
        head + raw({2, 2, 0, 9}),                             // scanline width differs
        head + raw({2, 2, 0, 8, 128 + 8}),                    // cut inside a run
        "#?RADIANCE\n\n+Y 1 +X 8\n" + raw({2, 2, 0, 8}),   // orientation not supported
        "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n" + raw({1, 1, 1, 1}),
        "#?RADIANCE\n\n-Y 100000 +X 100000\n" + raw({2, 2}),
        "not radiance",
    };
    // A run of length zero makes no progress along the row, so a reader that accepted it could
    // loop for ever; it must be an error.
    for (const auto& c : cases) EXPECT_FALSE(decode_picture(bytes_of(c), ImageFormat::Hdr)) << c;
}

// --- BMP writer ------------------------------------------------------------------

TEST(BmpWriter, WritesBottomUpBgraWithAnAlphaMask) {
    const Bytes px{1, 2, 3, 4, 5, 6, 7, 8};  // 1 wide, 2 tall
    auto bmp = encode_picture(px.data(), 1, 2, ImageFormat::Bmp);
    ASSERT_TRUE(bmp);
    // 14 bytes of file header, 108 of picture header and two pixels of 4 bytes. A row of 32-bit
    // pixels is already a multiple of 4 and needs no padding.
    ASSERT_EQ(bmp->size(), 14u + 108u + 8u);
    EXPECT_EQ((*bmp)[0], 'B');
    EXPECT_EQ((*bmp)[28], 32);  // bits per pixel
    EXPECT_EQ((*bmp)[30], 3);   // bit fields
    // The lower pixel 5, 6, 7, 8 is written first, and red and blue change places, giving 7, 6, 5,
    // 8.
    EXPECT_EQ(Bytes(bmp->end() - 8, bmp->end()), (Bytes{7, 6, 5, 8, 3, 2, 1, 4}));
}

}  // namespace
}  // namespace mesk::io

namespace mesk::io {
namespace {

// --- Run-length BMP ---------------------------------------------------------

// A palette BMP of the given size, compression, bit depth and pixel data.
Bytes rle_bmp(std::uint32_t compression, std::uint32_t bits, const std::string& pixels, std::uint32_t width = 4,
              std::uint32_t height = 2) {
    // Builds strings and not Bytes, so that the header fields below can be joined with +.
    auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
        return s;
    };
    std::string palette;
    for (int i = 0; i < 16; ++i) palette += raw({i * 10, i * 20, i * 5, 0});  // B, G, R, 0
    // The two headers take 14 and 40 bytes and the 16 palette entries 64, so the pixel data starts
    // at byte 118.
    const std::uint32_t offset = 14 + 40 + 64;
    std::string f = "BM" + le(offset + static_cast<std::uint32_t>(pixels.size()), 4) + le(0, 4) + le(offset, 4);
    f += le(40, 4) + le(width, 4) + le(height, 4) + le(1, 2) + le(bits, 2) + le(compression, 4) +
         le(static_cast<std::uint32_t>(pixels.size()), 4) + le(2835, 4) + le(2835, 4) + le(16, 4) + le(0, 4);
    return bytes_of(f + palette + pixels);
}

TEST(BmpRle, RunsLiteralsAndMovesInBothDepths) {
    // The palette is stored blue first, so index 1 is blue 10, green 20, red 5, and comes out as
    // 5, 20, 10 in RGBA order.
    auto colour = [](int i) { return Bytes{static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(i * 20),
                                           static_cast<std::uint8_t>(i * 10), 255}; };
    auto row = [&](std::initializer_list<int> indices) {
        Bytes out;
        for (int i : indices) {
            // Index -1 stands for a pixel the data never sets, which is expected as transparent
            // black.
            const Bytes c = i < 0 ? Bytes{0, 0, 0, 0} : colour(i);
            out.insert(out.end(), c.begin(), c.end());
        }
        return out;
    };
    // Bottom row: a run of 1, 2, 1, 2; top row: three literal pixels 3, 4, 5,
    // the fourth skipped (transparent).
    const Bytes rle4 = decode_ok(rle_bmp(2, 4, raw({4, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 0, 0, 1})), ImageFormat::Bmp);
    // The top row comes first here although the file stores it last. In the data, 4 and 0x12
    // alternate the two nibbles over four pixels; 0 and 3 announce three separate pixels, whose
    // nibbles fill 0x34 and 0x50 with the last one unused.
    Bytes expected = row({3, 4, 5, -1});
    const Bytes bottom = row({1, 2, 1, 2});
    expected.insert(expected.end(), bottom.begin(), bottom.end());
    EXPECT_EQ(rle4, expected);
    // RLE8: a run of two 7s, a move of one right and one up, then 9 at (3, top).
    const Bytes rle8 = decode_ok(rle_bmp(1, 8, raw({2, 7, 0, 2, 1, 1, 1, 9, 0, 1})), ImageFormat::Bmp);
    // The run leaves the position at x = 2 on the bottom row. The move of one right and one up
    // leads to x = 3 on the top row, where the 9 lands.
    Bytes want = row({-1, -1, -1, 9});
    const Bytes low = row({7, 7, -1, -1});
    want.insert(want.end(), low.begin(), low.end());
    EXPECT_EQ(rle8, want);
    // A bad depth is refused.
    EXPECT_EQ(decode_picture(rle_bmp(1, 4, raw({0, 1})), ImageFormat::Bmp).error().kind, ImageErrorKind::Decoding);
}

TEST(BmpRle, RunsThatStopBeforeThePictureEndsAreRefusedBeforeItsBufferIsMade) {
    // 11000 x 11000 pixels declared: runs cut short, or no runs at all, are
    // damage found without the picture's 484 MB; so are marks that end the
    // picture or move up at once, over all its rows, which would leave it
    // transparent. An end-of-picture mark in a picture its data can cover
    // leaves the rest transparent, as the format says.
    const std::string truncated = "Format error decoding BMP: the pixel data is truncated";
    const std::string too_short = "Format error decoding BMP: the pixel data is too short for the picture's size";
    std::string moves;
    // 44 moves of 255 rows come to 11220, more than the 11000 rows declared, so the data claims to
    // have covered the whole height with 176 bytes.
    for (int i = 0; i < 44; ++i) moves += raw({0, 2, 0, 255});
    const struct {
        const char* name;
        std::string pixels;
        // A reference to one of the two strings above, which outlive this array.
        const std::string& error;
    } cases[] = {{"rle8-literal-past-the-end.bmp", raw({0, 200, 1}), truncated},
                 {"rle8-without-runs.bmp", "", truncated},
                 {"rle8-one-row-then-nothing.bmp", raw({200, 7, 0, 0}), truncated},
                 {"rle8-ends-at-once.bmp", raw({0, 1}), too_short},
                 {"rle8-moves-to-the-top.bmp", moves, too_short}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = rle_bmp(1, 8, c.pixels, 11000, 11000);
        testing::keep_seed("fuzz/corpus/bmp", c.name, file);
        // Only the decode lies between start and stop, so building the file and comparing texts do
        // not count towards the largest allocation.
        allocation_watch::start();
        const auto r = decode_picture(file, ImageFormat::Bmp);
        allocation_watch::stop();
        ASSERT_FALSE(r);
        EXPECT_EQ(image_error_message(r.error()), c.error);
        // The bound of 1 MiB leaves room for small working buffers and error texts but is far
        // below the 484 MB picture.
        EXPECT_LT(allocation_watch::largest(), 1u << 20);
    }
    // One end-of-line mark a row is enough data for a wide transparent picture.
    std::string lines;
    // Eight marks of two bytes describe eight rows of 30000 pixels. This shows that the length
    // check goes by rows and not by the number of pixels.
    for (int i = 0; i < 8; ++i) lines += raw({0, 0});
    const auto sparse = decode_picture(rle_bmp(1, 8, raw({1, 3}) + lines, 30000, 8), ImageFormat::Bmp);
    ASSERT_TRUE(sparse) << image_error_message(sparse.error());
    // Pixels are stored from the top down, so the bottom row, where the single run lands, begins
    // at pixel 7 * 30000.
    EXPECT_EQ(sparse->pixels[(7 * 30000) * 4 + 3], 255);
    EXPECT_EQ(sparse->pixels[3], 0);
    const auto ended = decode_picture(rle_bmp(1, 8, raw({2, 7, 0, 1}), 4, 2), ImageFormat::Bmp);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->pixels[(4 + 0) * 4 + 3], 255);  // the run, on the bottom row
    EXPECT_EQ(ended->pixels[3], 0);                  // the top row, transparent
}

}  // namespace
}  // namespace mesk::io
