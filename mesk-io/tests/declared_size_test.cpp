// A small file that declares a huge picture must fail with a clear error
// having cost what its data holds, not what its header says: every decoder
// allocates in proportion to its data, except one that can only tell a short
// stream by decoding it, which makes the picture's buffer unfilled and touches
// only the rows its data reaches.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "allocation_watch.hpp"
#include "hostile_seed.hpp"
#include "mesk/io/codec.hpp"
#include "resident_memory.hpp"
#include "test_support.hpp"

namespace mesk::io {
namespace {

using Bytes = std::vector<std::uint8_t>;

void be32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
void le16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void le32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t rd_le32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::size_t find(const Bytes& b, std::string_view what, std::size_t from = 0) {
    auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), what.begin(), what.end());
    return it == b.end() ? std::string::npos : static_cast<std::size_t>(it - b.begin());
}
Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes encoded(ImageFormat format) {
    const auto img = test::reference_picture();
    auto bytes = encode_picture(img.pixels.data(), img.width, img.height, format);
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : Bytes{};
}

// The reference picture as a GIF with the given logical screen, its frame at
// (left, top) and declaring `frame` x `frame` pixels.
Bytes gif_sized(std::uint16_t screen_w, std::uint16_t screen_h, std::uint16_t left, std::uint16_t top,
                std::uint16_t frame) {
    Bytes b = encoded(ImageFormat::Gif);
    le16(b, 6, screen_w);
    le16(b, 8, screen_h);
    std::size_t at = 13;
    if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);
    while (b[at] == 0x21) {  // extensions: label, then sub-blocks up to an empty one
        at += 2;
        while (b[at] != 0) at += b[at] + 1u;
        ++at;
    }
    EXPECT_EQ(b[at], 0x2c);
    le16(b, at + 1, left);
    le16(b, at + 3, top);
    le16(b, at + 5, frame);
    le16(b, at + 7, frame);
    return b;
}

// The reference picture as an OpenEXR file whose data window is one row of
// `width` pixels.
Bytes exr_wide(std::uint32_t width) {
    Bytes b = encoded(ImageFormat::OpenExr);
    const std::size_t box = find(b, std::string("dataWindow\0box2i\0", 17)) + 17 + 4;
    le32(b, box + 8, width - 1);
    le32(b, box + 12, 0);
    return b;
}

// The 8 x 8 reference picture as each format writes it, its header changed to
// declare about 8000 x 8000 pixels (256 MB as 8-bit RGBA, within the decoding
// limit) while the data stays that of 64 pixels.
struct Case {
    const char* name;
    ImageFormat format;
    std::function<Bytes()> make;
    // The decoder makes the picture's buffer, unfilled, before it reads the
    // pixel data.
    bool buffer_before_data = false;
};

const Case kCases[] = {
    {"png", ImageFormat::Png,
     [] {
         Bytes b = encoded(ImageFormat::Png);
         be32(b, 16, 8192);
         be32(b, 20, 8192);
         be32(b, 29, static_cast<std::uint32_t>(crc32(0, b.data() + 12, 17)));
         return b;
     }},
    {"jpeg", ImageFormat::Jpeg,
     [] {
         Bytes b = encoded(ImageFormat::Jpeg);
         const std::size_t sof = find(b, "\xff\xc0");
         b[sof + 5] = 8000 >> 8, b[sof + 6] = 8000 & 0xff, b[sof + 7] = 8000 >> 8, b[sof + 8] = 8000 & 0xff;
         return b;
     }},
    {"gif", ImageFormat::Gif, [] { return gif_sized(8000, 8000, 0, 0, 8000); }},
    // The 8 x 8 frame itself on an 8000 x 8000 screen, or placed 8000 pixels
    // in on a screen of no size (its offset then sizes the picture).
    {"gif-screen", ImageFormat::Gif, [] { return gif_sized(8000, 8000, 0, 0, 8); }},
    {"gif-offset", ImageFormat::Gif, [] { return gif_sized(0, 0, 8000, 8000, 8); }},
    {"webp", ImageFormat::WebP,
     [] {
         Bytes b = encoded(ImageFormat::WebP);
         const std::size_t vp8l = find(b, "VP8L");
         if (vp8l != std::string::npos) {
             std::uint32_t bits = rd_le32(b, vp8l + 9);
             bits = (bits & ~0x0fffffffu) | 7999u | (7999u << 14);
             le32(b, vp8l + 9, bits);
         } else {
             const std::size_t vp8 = find(b, "VP8 ");
             le16(b, vp8 + 14, 8000);
             le16(b, vp8 + 16, 8000);
         }
         return b;
     },
     true},
    {"tiff", ImageFormat::Tiff,
     [] {
         Bytes b = encoded(ImageFormat::Tiff);
         const std::size_t ifd = rd_le32(b, 4);
         const std::size_t count = b[ifd] | (b[ifd + 1] << 8);
         for (std::size_t e = 0; e < count; ++e) {
             const std::size_t at = ifd + 2 + 12 * e;
             const unsigned tag = b[at] | (b[at + 1] << 8);
             if (tag == 256 || tag == 257 || tag == 278) le32(b, at + 8, tag == 278 ? 8000 : 8000);
         }
         return b;
     }},
    {"qoi", ImageFormat::Qoi,
     [] {
         Bytes b = encoded(ImageFormat::Qoi);
         be32(b, 4, 8192);
         be32(b, 8, 8192);
         return b;
     }},
    {"farbfeld", ImageFormat::Farbfeld,
     [] {
         Bytes b = encoded(ImageFormat::Farbfeld);
         be32(b, 8, 4000);
         be32(b, 12, 4000);
         return b;
     }},
    {"pnm", ImageFormat::Pnm, [] { return text("P6\n8000 8000\n255\nabcdefghijklmnop"); }},
    {"hdr", ImageFormat::Hdr,
     [] { return text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8000 +X 8000\n\x02\x02\x1f\x40\x80\x01"); }},
    {"tga", ImageFormat::Tga,
     [] {
         Bytes b = encoded(ImageFormat::Tga);
         le16(b, 12, 8000);
         le16(b, 14, 8000);
         return b;
     }},
    {"bmp", ImageFormat::Bmp,
     [] {
         Bytes b = encoded(ImageFormat::Bmp);
         le32(b, 18, 8000);
         le32(b, 22, 8000);
         return b;
     }},
    {"dds", ImageFormat::Dds,
     [] {
         Bytes b = test::read_fixture("dxt1.dds");
         le32(b, 12, 8000);
         le32(b, 16, 8000);
         return b;
     }},
    {"exr", ImageFormat::OpenExr,
     [] {
         Bytes b = encoded(ImageFormat::OpenExr);
         for (const char* window : {"dataWindow", "displayWindow"}) {
             const std::size_t at = find(b, std::string(window) + std::string("\0box2i\0", 7));
             const std::size_t box = at + std::strlen(window) + 7 + 4;
             le32(b, box + 8, 7999);
             le32(b, box + 12, 7999);
         }
         return b;
     }},
    // A window one row of a million pixels high: small in area, but its four
    // float channels need 16 MB.
    {"exr-wide", ImageFormat::OpenExr, [] { return exr_wide(1'000'000); }},
};

TEST(DeclaredSize, SmallFilesDeclaringHugePicturesFailWithoutFillingThem) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.make();
        ASSERT_LT(file.size(), 64u * 1024u);
        // Each one seeds its format's fuzz target ("gif-screen" that of gif).
        const std::string name = c.name;
        testing::keep_seed("fuzz/corpus/" + name.substr(0, name.find('-')), "declared-" + name, file);
        ASSERT_TRUE(resident_memory::start());
        allocation_watch::start();
        const auto result = decode_picture(file, c.format);
        allocation_watch::stop();
        const std::int64_t touched = resident_memory::peak_growth();
        EXPECT_FALSE(result) << c.name << " decoded to " << result->width << " x " << result->height;
        if (!result) {
            EXPECT_FALSE(image_error_message(result.error()).empty());
        }
        // The declared picture needs at least 64 MB; the data describes 64
        // pixels. Under the sanitizers a freed buffer of 256 MB also writes
        // 32 MB of shadow memory.
        if (!c.buffer_before_data) {
            EXPECT_LT(allocation_watch::largest(), 16u << 20) << c.name;
        }
        EXPECT_LT(touched, std::int64_t{100} << 20) << c.name;
    }
}

TEST(DeclaredSize, QoiStreamEndingBeforeTheLastPixelIsAnError) {
    // One row more than the stream holds: an error, as in the other formats,
    // not a picture padded with the last pixel.
    Bytes b = encoded(ImageFormat::Qoi);
    be32(b, 8, 9);
    const auto result = decode_picture(b, ImageFormat::Qoi);
    ASSERT_FALSE(result);
    EXPECT_NE(image_error_message(result.error()).find("the stream ends before the last pixel"), std::string::npos)
        << image_error_message(result.error());
    be32(b, 8, 8);
    ASSERT_TRUE(decode_picture(b, ImageFormat::Qoi));
}

TEST(DeclaredSize, ATinyWebPOfALargeOneColourPictureIsDecodedOnceIntoItsPicture) {
    // An opaque picture of one colour compresses to almost nothing, yet it is a
    // real picture and opens: straight into its RGBA buffer, not first into an
    // RGB one that is then widened (three quarters more memory and a pass over
    // every pixel).
    constexpr std::uint32_t kSide = 2048;
    std::vector<std::uint8_t> rgba(std::size_t{kSide} * kSide * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 1] = 10, rgba[i + 2] = 30, rgba[i + 3] = 255;
    const auto file = encode_picture(rgba.data(), kSide, kSide, ImageFormat::WebP);
    ASSERT_TRUE(file);
    ASSERT_LT(file->size(), 4096u);
    allocation_watch::start();
    const auto result = decode_picture(*file, ImageFormat::WebP);
    allocation_watch::stop();
    ASSERT_TRUE(result) << image_error_message(result.error());
    EXPECT_TRUE(result->pixels == rgba);
    EXPECT_LT(allocation_watch::total(), rgba.size() + rgba.size() / 4);
}

}  // namespace
}  // namespace mesk::io
