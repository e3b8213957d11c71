/*
 * Builds zip archives in memory and feeds them to import_kpp_bundle, checking which ones yield a
 * brush preset and what that preset holds. Content comes mostly from picture(), which encodes a
 * one-colour image; zip() wraps it in headers, going through deflate_raw for method 8. The archive
 * writer is hand-made because several tests need headers that contradict the content. Nothing is
 * written to disk, and the tests share no changing state, so their order does not matter.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "mesk/io/brush/kpp_bundle.hpp"
#include "mesk/io/codec.hpp"

namespace mesk::io::brush_import {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One archive member plus switches for how it is written. The tests fill it by position, so
// {"a.xml", Bytes{1}, 0, true} means stored and marked encrypted; a field inserted in the middle
// would silently change what those lists say.
struct ZipEntry {
    std::string name;
    Bytes content;
    std::uint16_t method = 0;  // 0 stored, 8 deflate, anything else as given
    // Sets bit 0 of the flags in both headers; the content itself stays readable.
    bool encrypted = false;
    // Alters the checksum in the local and the central header alike, so the two agree with each
    // other but not with the content.
    bool bad_crc = false;
    // Changes the signature of the local header, while the central directory still points at it
    // with a correct record.
    bool bad_local_signature = false;
    bool damaged = false;  // compressed bytes overwritten
};

// Appends the low n bytes of v, lowest first, the byte order zip headers use: le(b, 0x04034b50, 4)
// appends 50 4b 03 04. n must not exceed 4, because shifting a 32-bit value by 32 or more is
// undefined.
void le(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The negative window size asks zlib for a bare deflate stream without its own header and
// checksum, which is the form zip stores under method 8.
Bytes deflate_raw(const Bytes& in) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream and gives an upper limit, so the single Z_FINISH
    // call below has room to complete. The buffer is then cut to the bytes really produced.
    Bytes out(deflateBound(&z, in.size()));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A minimal zip writer, so each entry's method, flags and checksums can be
// set to exactly what a test needs.
Bytes zip(const std::vector<ZipEntry>& entries) {
    // The directory has to follow the data of the last entry, so it grows in its own buffer while
    // the loop writes local headers and content to out.
    Bytes out, central;
    for (const auto& e : entries) {
        // Methods other than 8 leave the content as it is, so the bzip2 entry in ScanRules is
        // plain bytes under the number 12.
        Bytes data = e.method == 8 ? deflate_raw(e.content) : e.content;
        // Overwrites bytes 2, 5, 8 and so on without changing the length, so the sizes in the
        // headers still hold and it is the stream itself that fails.
        if (e.damaged)
            for (std::size_t i = 2; i < data.size(); i += 3) data[i] = 0xff;
        // Zip checksums cover the uncompressed content, so this value is taken from e.content and
        // is unaffected by the damage above.
        std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, e.content.data(), static_cast<uInt>(e.content.size())));
        if (e.bad_crc) crc ^= 0xdeadbeef;
        const std::uint16_t flags = e.encrypted ? 1 : 0;
        // Must be taken before the local header is appended, since the central record uses it to
        // find the start of that header.
        const auto offset = static_cast<std::uint32_t>(out.size());
        le(out, e.bad_local_signature ? 0x04034b51 : 0x04034b50, 4);
        le(out, 20, 2);
        le(out, flags, 2);
        le(out, e.method, 2);
        le(out, 0, 4);  // time, date
        le(out, crc, 4);
        le(out, static_cast<std::uint32_t>(data.size()), 4);
        le(out, static_cast<std::uint32_t>(e.content.size()), 4);
        le(out, static_cast<std::uint32_t>(e.name.size()), 2);
        le(out, 0, 2);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), data.begin(), data.end());

        // The central record repeats the flags, method, checksum and sizes of the local header;
        // keep both in step when adding a switch.
        le(central, 0x02014b50, 4);
        le(central, 20, 2);
        le(central, 20, 2);
        le(central, flags, 2);
        le(central, e.method, 2);
        le(central, 0, 4);
        le(central, crc, 4);
        le(central, static_cast<std::uint32_t>(data.size()), 4);
        le(central, static_cast<std::uint32_t>(e.content.size()), 4);
        le(central, static_cast<std::uint32_t>(e.name.size()), 2);
        le(central, 0, 2);  // extra
        le(central, 0, 2);  // comment
        le(central, 0, 2);  // disk
        le(central, 0, 2);  // internal attributes
        le(central, 0, 4);  // external attributes
        le(central, offset, 4);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    // Read before the directory is appended, so that it marks the directory's start. With no
    // entries it is 0 and the archive is just the 22-byte end record.
    const auto cd_offset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    le(out, 0x06054b50, 4);
    le(out, 0, 2);
    le(out, 0, 2);
    le(out, static_cast<std::uint32_t>(entries.size()), 2);
    le(out, static_cast<std::uint32_t>(entries.size()), 2);
    le(out, static_cast<std::uint32_t>(central.size()), 4);
    le(out, cd_offset, 4);
    le(out, 0, 2);
    return out;
}

// Fills the picture with one colour, so a test can state the expected mask as a single repeated
// value.
Bytes picture(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba, ImageFormat format = ImageFormat::Png) {
    Bytes px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) std::memcpy(px.data() + i, rgba.data(), 4);
    auto encoded = encode_picture(px.data(), w, h, format);
    EXPECT_TRUE(encoded);
    return *encoded;
}

// For tests that ask whether a preview is found, where the size and colour of the picture do not
// matter.
const Bytes kWhite = picture(3, 2, {255, 255, 255, 255});

TEST(KppBundle, PresetFromThePreviewPicture) {
    const auto preset = import_kpp_bundle(zip({{"preview.png", picture(300, 200, {255, 255, 255, 255}), 8}}),
                                          "Soft Brush.kpp");
    ASSERT_TRUE(preset);
    // The space in the file name becomes an underscore while the dot stays, and the tip's width
    // and height are appended.
    EXPECT_EQ(preset->id, "kpp_imported_Soft_Brush.kpp_300x200");
    EXPECT_EQ(preset->name, "Soft Brush.kpp (KPP)");
    EXPECT_EQ(preset->category, "Imported");
    EXPECT_EQ(preset->style, BrushStyle::Bitmap);
    EXPECT_EQ(preset->tip.style, BrushStyle::Bitmap);
    EXPECT_EQ(preset->tip.size, 300.0f);
    EXPECT_EQ(preset->tip.bitmap_w, 300u);
    EXPECT_EQ(preset->tip.bitmap_h, 200u);
    // The mask has one byte per pixel, 300 × 200 = 60000, not four as in the source picture.
    EXPECT_EQ(preset->tip.bitmap_pixels, Bytes(60000, 255));
    EXPECT_EQ(preset->tip.hardness, 1.0f);
    EXPECT_EQ(preset->tip.spacing, 0.1f);
    EXPECT_EQ(preset->tip.ink_depletion, 0.3f);
    EXPECT_TRUE(preset->pressure_size && preset->pressure_opacity && preset->pressure_flow);
    // Same bytes, same name: the same preset.
    EXPECT_EQ(import_kpp_bundle(zip({{"preview.png", picture(300, 200, {255, 255, 255, 255}), 8}}), "Soft Brush.kpp"),
              preset);
}

// A side longer than 512 shrinks the tip in proportion, and fractions are cut off: 3000 × 7 gives
// 7 × 512 / 3000 = 1.19, so height 1. For 513 × 1 the height drops to 0, and a preset with an
// empty mask is still expected. The 564 case pins 511 where exact arithmetic would give 512.
TEST(KppBundle, TipSizes) {
    const struct {
        std::uint32_t w, h, tw, th;
    } cases[] = {{1024, 768, 512, 384}, {564, 564, 511, 511}, {3000, 7, 512, 1}, {513, 1, 512, 0}, {512, 512, 512, 512}};
    for (const auto& c : cases) {
        const auto preset = import_kpp_bundle(zip({{"preview.png", picture(c.w, c.h, {255, 255, 255, 255})}}), "b.kpp");
        ASSERT_TRUE(preset) << c.w << "x" << c.h;
        EXPECT_EQ(preset->tip.bitmap_w, c.tw);
        EXPECT_EQ(preset->tip.bitmap_h, c.th);
        EXPECT_EQ(preset->tip.size, static_cast<float>(std::max(c.tw, c.th)));
        EXPECT_EQ(preset->tip.bitmap_pixels.size(), std::size_t{c.tw} * c.th);
        EXPECT_TRUE(preset->id.ends_with("_" + std::to_string(c.tw) + "x" + std::to_string(c.th))) << preset->id;
    }
}

// The expected values fit the weights 0.299, 0.587 and 0.114 with the fraction cut off, not
// rounded: pure green is 255 × 0.587 = 149.7 and gives 149.
TEST(KppBundle, MaskIsLuminanceTimesAlpha) {
    const struct {
        std::array<std::uint8_t, 4> rgba;
        std::uint8_t mask;
    } cases[] = {
        {{37, 37, 37, 255}, 36}, {{128, 128, 128, 255}, 128}, {{255, 255, 255, 128}, 128}, {{255, 255, 255, 0}, 0},
        {{255, 0, 0, 255}, 76},  {{0, 255, 0, 255}, 149},     {{0, 0, 255, 255}, 29},      {{0, 0, 0, 255}, 0},
        {{255, 255, 255, 255}, 255},
    };
    for (const auto& c : cases) {
        const auto preset = import_kpp_bundle(zip({{"preview.png", picture(1, 1, c.rgba)}}), "m.kpp");
        ASSERT_TRUE(preset);
        EXPECT_EQ(preset->tip.bitmap_pixels, Bytes{c.mask}) << int(c.rgba[0]) << "," << int(c.rgba[3]);
    }
}

TEST(KppBundle, MaskSamplesTheNearestSourcePixel) {
    // 1024 x 2: left half black, right half white; the 512 x 1 tip keeps the split.
    Bytes px(1024 * 2 * 4, 255);
    // Clears three of the four bytes, so the left half is black but still opaque and its zero mask
    // comes from luminance, not alpha.
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 512; ++x) std::memset(px.data() + (y * 1024 + x) * 4, 0, 3);
    auto png = encode_picture(px.data(), 1024, 2, ImageFormat::Png);
    const auto preset = import_kpp_bundle(zip({{"preview.png", *png}}), "n.kpp");
    ASSERT_TRUE(preset);
    ASSERT_EQ(preset->tip.bitmap_w, 512u);
    ASSERT_EQ(preset->tip.bitmap_h, 1u);
    // At half scale, tip column 255 covers source columns 510 and 511, and column 256 covers 512
    // and 513. The values switch from 0 to 255 with no grey between them.
    EXPECT_EQ(preset->tip.bitmap_pixels[255], 0);
    EXPECT_EQ(preset->tip.bitmap_pixels[256], 255);
}

// The match ignores case and looks at the end of the entry name, so folders and prefixes such as
// "tip_" are accepted, but a further suffix or a trailing slash is not.
TEST(KppBundle, PreviewEntryNames) {
    for (const char* name : {"PREVIEW.PNG", "brushes/soft/preview.png", "tip_preview.png", "Preview.Png"})
        EXPECT_TRUE(import_kpp_bundle(zip({{"other.xml", Bytes{'x'}}, {name, kWhite}}), "a.kpp")) << name;
    EXPECT_FALSE(import_kpp_bundle(
        zip({{"preview.jpg", kWhite}, {"preview.png.bak", kWhite}, {"preview.png/", Bytes{}}}), "a.kpp"));
}

// Entries are taken in archive order. An encrypted entry, an unsupported method or a bad local
// header ends the search even if a good preview follows, whereas an empty, corrupt or damaged
// preview is passed over for the next one. A preview found first wins before later entries can
// matter.
TEST(KppBundle, ScanRules) {
    const Bytes jpeg = picture(4, 4, {255, 255, 255, 255}, ImageFormat::Jpeg);
    // Stored with a correct checksum, so it unpacks well and fails only as a picture.
    const Bytes garbage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    const struct {
        const char* what;
        std::vector<ZipEntry> entries;
        bool found;
    } cases[] = {
        {"encrypted entry first", {{"a.xml", Bytes{1}, 0, true}, {"preview.png", kWhite}}, false},
        {"bzip2 entry first", {{"a.xml", Bytes{1}, 12}, {"preview.png", kWhite}}, false},
        {"preview then encrypted", {{"preview.png", kWhite}, {"a.xml", Bytes{1}, 0, true}}, true},
        {"empty preview skipped", {{"preview.png", Bytes{}}, {"x/preview.png", kWhite}}, true},
        {"bad CRC skipped", {{"preview.png", kWhite, 0, false, true}, {"x/preview.png", kWhite}}, true},
        {"damaged deflate skipped", {{"preview.png", kWhite, 8, false, false, false, true}, {"x/preview.png", kWhite, 8}}, true},
        {"undecodable preview stops the scan", {{"preview.png", garbage}, {"x/preview.png", kWhite}}, false},
        {"JPEG data under a PNG name", {{"preview.png", jpeg}}, true},
        {"bad local header", {{"a.xml", Bytes{1}, 0, false, false, true}, {"preview.png", kWhite}}, false},
        {"no preview", {{"a.xml", Bytes{1}}}, false},
        {"empty archive", {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(import_kpp_bundle(zip(c.entries), "s.kpp").has_value(), c.found) << c.what;
}

TEST(KppBundle, NonZipInputGivesNothing) {
    EXPECT_FALSE(import_kpp_bundle(Bytes{}, "x.kpp"));
    EXPECT_FALSE(import_kpp_bundle(Bytes(100, 0x50), "x.kpp"));
    // A real preset file of another program: a plain PNG, not an archive.
    EXPECT_FALSE(import_kpp_bundle(kWhite, "real.kpp"));
    // Ten bytes less leaves 12 of the 22 bytes of the end record: its signature is there but the
    // directory offset is gone.
    Bytes cut = zip({{"preview.png", kWhite}});
    cut.resize(cut.size() - 10);
    EXPECT_FALSE(import_kpp_bundle(cut, "x.kpp"));
}

}  // namespace
}  // namespace mesk::io::brush_import
