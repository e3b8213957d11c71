#include "mesk/kra/lzf.hpp"
#include "mesk/kra/tiles.hpp"
#include "mesk/protocol/layer.hpp"
#include "mesk/support/parallel.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>

using namespace mesk::kra;
using mesk::protocol::Layer;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

void append(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// One LZF record of a planar tile.
void add_record(Bytes& file, int x, int y, const Bytes& tile, std::uint8_t flag = 1) {
    Bytes packed = lzf_compress(tile);
    append(file, std::to_string(x) + "," + std::to_string(y) + ",LZF," + std::to_string(packed.size() + 1) + "\n");
    file.push_back(flag);
    file.insert(file.end(), packed.begin(), packed.end());
}

Bytes header(int pixel_size, int count, int tile = 64) {
    return bytes("VERSION 2\nTILEWIDTH " + std::to_string(tile) + "\nTILEHEIGHT " + std::to_string(tile) +
                 "\nPIXELSIZE " + std::to_string(pixel_size) + "\nDATA " + std::to_string(count) + "\n");
}

// RGBA of pixel (x, y) of a decoded buffer.
std::array<std::uint8_t, 4> px(std::span<const std::uint8_t> b, std::uint32_t w, std::uint32_t x, std::uint32_t y) {
    const std::size_t o = (static_cast<std::size_t>(y) * w + x) * 4;
    return {b[o], b[o + 1], b[o + 2], b[o + 3]};
}

Layer paint_layer(std::uint32_t w, std::uint32_t h) {
    Layer l;
    l.width = w;
    l.height = h;
    l.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    return l;
}

}  // namespace

TEST(KraTiles, PaintLayerRoundTrip) {
    Layer l = paint_layer(130, 70);
    for (std::uint32_t y = 0; y < 70; ++y)
        for (std::uint32_t x = 0; x < 130; ++x) {
            if ((x + y) % 3 == 0) continue;  // leave some transparent
            std::uint8_t* p = &l.pixels[(y * 130 + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x ^ y);
            p[3] = static_cast<std::uint8_t>(1 + (x * y) % 255);
        }
    Bytes file = kra_export::write_paint_layer_tiles(l);
    auto back = kra_import::read_tiled_layer(file, 130, 70, 0, 0, 0u);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, l.pixels);
    EXPECT_TRUE(std::string(file.begin(), file.begin() + 60).starts_with(
        "VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE 4\nDATA 6\n"));
    // The tile past the right edge, packed after full ones, holds zeros
    // where the layer has no pixels.
    const std::string text(file.begin(), file.end());
    const std::size_t record = text.find("128,0,LZF,");
    ASSERT_NE(record, std::string::npos);
    const std::size_t line_end = text.find('\n', record);
    const std::size_t n = std::stoul(text.substr(record + 10, line_end - record - 10));
    Bytes tile(64 * 64 * 4);
    ASSERT_TRUE(mesk::kra::lzf_decode_exact(std::span(file).subspan(line_end + 2, n - 1), tile));
    for (std::size_t plane = 0; plane < 4; ++plane)
        for (std::size_t r = 0; r < 64; ++r)
            for (std::size_t c = 2; c < 64; ++c) ASSERT_EQ(tile[plane * 4096 + r * 64 + c], 0) << plane << "," << r << "," << c;
    // Rows of tiles are packed side by side and joined in order: the same
    // bytes as packing them one after another.
    const bool was = mesk::parallel::set_serial(true);
    const Bytes serial = kra_export::write_paint_layer_tiles(l);
    mesk::parallel::set_serial(was);
    EXPECT_EQ(file, serial);
}

TEST(KraTiles, TransparentLayerAndSingleEdgeTile) {
    Layer empty = paint_layer(100, 100);
    EXPECT_EQ(kra_export::write_paint_layer_tiles(empty),
              bytes("VERSION 2\nTILEWIDTH 64\nTILEHEIGHT 64\nPIXELSIZE 4\nDATA 0\n"));
    Layer l = paint_layer(65, 1);
    l.pixels[64 * 4 + 3] = 255;
    l.pixels[64 * 4 + 0] = 9;
    Bytes file = kra_export::write_paint_layer_tiles(l);
    const std::string text(file.begin(), file.end());
    EXPECT_NE(text.find("DATA 1\n64,0,LZF,"), std::string::npos);
    auto back = kra_import::read_tiled_layer(file, 65, 1, 0, 0, std::nullopt);
    ASSERT_TRUE(back);
    EXPECT_EQ(px(*back, 65, 64, 0), (std::array<std::uint8_t, 4>{9, 0, 0, 255}));
}

TEST(KraTiles, MasksRoundTripWithTheirDefaultByte) {
    for (std::uint8_t def : {std::uint8_t{0}, std::uint8_t{255}}) {
        Layer l = paint_layer(200, 150);
        l.mask_default_color = def;
        l.mask_bounds = mesk::protocol::MaskBounds{10, 20, 40, 90};  // top, left, bottom, right
        Bytes mask(30 * 70);
        for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(i * 7);
        Bytes file = kra_export::write_mask_tiles(l, mask);
        // Tiles holding only the default byte are left out, and read back from it.
        auto back = kra_import::read_tiled_layer(file, 200, 150, 0, 0, def);
        ASSERT_TRUE(back);
        for (std::uint32_t y = 0; y < 150; ++y)
            for (std::uint32_t x = 0; x < 200; ++x) {
                const bool inside = x >= 20 && x < 90 && y >= 10 && y < 40;
                const std::uint8_t want = inside ? mask[(y - 10) * 70 + (x - 20)] : def;
                ASSERT_EQ((*back)[y * 200 + x], want) << x << "," << y;
            }
    }
}

TEST(KraTiles, HeaderRules) {
    auto run = [](const std::string& head, std::optional<std::uint32_t> def = std::nullopt) {
        return kra_import::read_tiled_layer(bytes(head), 4, 4, 0, 0, def);
    };
    EXPECT_EQ(run("VERSION 2\nTILEWIDTH 64\n").error(), "DATA marker not found");
    EXPECT_EQ(run(std::string(3000, ' ') + "DATA 0\n").error(), "DATA marker not found");
    EXPECT_EQ(run("DAT").error(), "DATA marker not found");
    // PIXELSIZE +1 selects one byte per pixel; -1 falls back to 4.
    EXPECT_EQ(run("PIXELSIZE +1\nDATA 0\n")->size(), 16u);
    EXPECT_EQ(run("PIXELSIZE -1\nDATA 0\n")->size(), 64u);
    // A later unparsable line resets the earlier value: the 32 x 32 tile is
    // then too short for a 64 x 32 one.
    Bytes tile32(32 * 32 * 4, 0);
    Bytes file = bytes("TILEWIDTH 32\nTILEWIDTH x\nTILEHEIGHT 32\nDATA 1\n");
    add_record(file, 0, 0, tile32);
    auto r = kra_import::read_tiled_layer(file, 4, 4, 0, 0, std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "the tile at 0,0: the data ends after 4096 of 8192 bytes");
    // Without records the default pixel (stored B, G, R, A) fills everything.
    auto d = run("DATA 0\n", 0x281E140Au);  // B=10 G=20 R=30 A=40
    ASSERT_TRUE(d);
    EXPECT_EQ(px(*d, 4, 3, 3), (std::array<std::uint8_t, 4>{30, 20, 10, 40}));
}

TEST(KraTiles, RecordRules) {
    // A raw record copies its bytes into plane 0 (blue); a blank after the comma still parses.
    Bytes file = header(4, 2, 2);
    append(file, "0, 0,RAW,3\n");
    file.insert(file.end(), {7, 8, 9});
    append(file, "0,0,LZF,0\n");  // skipped, not counted
    auto r = kra_import::read_tiled_layer(file, 2, 2, 0, 0, std::nullopt);
    ASSERT_TRUE(r);
    EXPECT_EQ(px(*r, 2, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 7, 0}));
    EXPECT_EQ(px(*r, 2, 1, 0), (std::array<std::uint8_t, 4>{0, 0, 8, 0}));

    // A tile half off the canvas places only its visible half, and the default
    // pixel fills the rest.
    Bytes tile(64 * 64 * 4, 0);
    for (int k = 0; k < 64 * 64; ++k) tile[3 * 64 * 64 + k] = 200;  // alpha plane
    Bytes f2 = header(4, 1);
    add_record(f2, -32, 0, tile);
    auto r2 = kra_import::read_tiled_layer(f2, 64, 64, 0, 0, 0x0A000000u);
    ASSERT_TRUE(r2);
    EXPECT_EQ(px(*r2, 64, 31, 0)[3], 200);
    EXPECT_EQ(px(*r2, 64, 32, 0)[3], 10);

    Bytes f3 = header(4, 1);
    add_record(f3, 0, 0, tile);
    auto r3 = kra_import::read_tiled_layer(f3, 128, 64, 0, 0, std::nullopt);
    ASSERT_TRUE(r3);
    EXPECT_EQ(px(*r3, 128, 0, 0)[3], 200);
    EXPECT_EQ(px(*r3, 128, 64, 0)[3], 0);

    // Offsets move every tile.
    auto r4 = kra_import::read_tiled_layer(f3, 128, 64, 64, 0, std::nullopt);
    EXPECT_EQ(px(*r4, 128, 63, 0)[3], 0);
    EXPECT_EQ(px(*r4, 128, 64, 0)[3], 200);
}

TEST(KraTiles, DamagedTilesAreErrorsNamingTheTile) {
    // Flag 0 stores a tile as it is; flag 1 compresses it.
    const Bytes tile(2 * 2 * 4, 9);
    Bytes raw = header(4, 1, 2);
    append(raw, "0,0,LZF,17\n");
    raw.push_back(0);
    raw.insert(raw.end(), tile.begin(), tile.end());
    auto stored = kra_import::read_tiled_layer(raw, 2, 2, 0, 0, std::nullopt);
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ(*stored, tile);

    const Bytes one_more = Bytes(2 * 2 * 4 + 1, 9);
    const struct {
        Bytes file;
        const char* error;
    } cases[] = {
        {[] {
             Bytes f = header(4, 2, 2);
             add_record(f, 0, 0, Bytes(16, 1));
             append(f, "64,0,LZF,999999\n\x01");
             return f;
         }(),
         "the tile at 64,0 needs 999999 bytes but the data ends after 1"},
        {[&] {
             Bytes f = header(4, 1, 2);
             add_record(f, 2, 0, one_more);
             return f;
         }(),
         "the tile at 2,0: the data holds more than 16 bytes"},
        {[] {
             Bytes f = header(4, 1, 2);
             add_record(f, 0, 2, Bytes(15, 1));
             return f;
         }(),
         "the tile at 0,2: the data ends after 15 of 16 bytes"},
        {[] {
             Bytes f = header(4, 1, 2);
             append(f, "0,0,LZF,3\n\x01\x20\x05");
             return f;
         }(),
         "the tile at 0,0: a back reference reaches before the start"},
        {[] {
             Bytes f = header(4, 1, 2);
             append(f, std::string_view("0,0,LZF,4\n\x00\x01\x02\x03", 14));
             return f;
         }(),
         "the tile at 0,0 holds 3 bytes where 16 are stored"},
    };
    for (const auto& c : cases) {
        auto r = kra_import::read_tiled_layer(c.file, 4, 4, 0, 0, std::nullopt);
        ASSERT_FALSE(r) << c.error;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(KraTiles, DeltaCodedPlanesAndSixteenBitTiles) {
    // Flag 2: each plane holds differences from the byte before.
    Bytes planar(2 * 2 * 1, 0);
    planar = {5, 1, 1, 1};
    Bytes file = header(1, 1, 2);
    add_record(file, 0, 0, planar, 2);
    auto r = kra_import::read_tiled_layer(file, 2, 2, 0, 0, std::nullopt);
    EXPECT_EQ(*r, (Bytes{5, 6, 7, 8}));

    // Pixel size 8: the high bytes of B, G, R, A.
    Bytes t8(1 * 1 * 8);
    t8 = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    Bytes f8 = header(8, 1, 1);
    add_record(f8, 0, 0, t8);
    auto r8 = kra_import::read_tiled_layer(f8, 1, 1, 0, 0, std::nullopt);
    EXPECT_EQ(px(*r8, 1, 0, 0), (std::array<std::uint8_t, 4>{0x06, 0x04, 0x02, 0x08}));

    // Pixel size 2: grey and alpha; the default pixel fills the rest.
    Bytes f2 = header(2, 1, 1);
    add_record(f2, 0, 0, Bytes{90, 200});
    auto r2 = kra_import::read_tiled_layer(f2, 2, 1, 0, 0, kra_import::default_pixel_from_bytes(Bytes{7, 30}));
    EXPECT_EQ(*r2, (Bytes{90, 90, 90, 200, 7, 7, 7, 30}));
}

TEST(KraTiles, DefaultPixelBytesAndHostileSizes) {
    EXPECT_EQ(kra_import::default_pixel_from_bytes(Bytes{1, 2, 3, 4, 5, 6, 7, 8}), 0x08060402u);
    EXPECT_EQ(kra_import::default_pixel_from_bytes(Bytes{1, 2, 3, 4}), 0x04030201u);
    EXPECT_EQ(kra_import::default_pixel_from_bytes(Bytes{0xFF}), 0xFFu);  // a mask's one byte
    EXPECT_FALSE(kra_import::default_pixel_from_bytes(Bytes{1, 2, 3}).has_value());
    EXPECT_FALSE(kra_import::read_tiled_layer(bytes("DATA 0\n"), 100000, 100000, 0, 0, std::nullopt).has_value());
    EXPECT_FALSE(kra_import::read_tiled_layer(bytes("TILEWIDTH 4000000000\nDATA 0\n"), 4, 4, 0, 0, std::nullopt)
                     .has_value());
}

TEST(KraTiles, ColourSpacesNamedByTheLayerAreReadByTheirOwnLayout) {
    // One pixel of each space as Krita stores it (little-endian samples), read
    // from a 1 x 1 tile and as the default pixel of a file without tiles.
    using kra_import::TileColour;
    struct Case {
        const char* space;
        bool linear;
        Bytes stored;
        std::array<std::uint8_t, 4> rgba;
    };
    const std::vector<Case> cases = {
        // 16-bit grey: 0x8080 is 128.5 in 8 bits, rounded; alpha 0x4000 is 64.
        {"GRAYAU16", false, {0x80, 0x80, 0x00, 0x40}, {128, 128, 128, 64}},
        // The same grey as linear light: sRGB's 188.
        {"GRAYAU16", true, {0xFF, 0x7F, 0xFF, 0xFF}, {188, 188, 188, 255}},
        // Half floats 0.5 and 1.0: linear, or as they stand.
        {"GRAYAF16", true, {0x00, 0x38, 0x00, 0x3C}, {188, 188, 188, 255}},
        {"GRAYAF16", false, {0x00, 0x38, 0x00, 0x3C}, {128, 128, 128, 255}},
        // Float grey 0.2159 (sRGB's 128) and alpha 0.5.
        {"GRAYAF32", true, {0x89, 0x0A, 0x5D, 0x3E, 0x00, 0x00, 0x00, 0x3F}, {128, 128, 128, 128}},
        // Colour in R, G, B, A order: 1.0, 0, 0.5 and alpha 0.25; beyond 1 and
        // below 0 clamp.
        {"RGBAF16", true, {0x00, 0x3C, 0x00, 0x00, 0x00, 0x38, 0x00, 0x34}, {255, 0, 188, 64}},
        {"RGBAF16", true, {0x00, 0x44, 0x00, 0xBC, 0x00, 0x00, 0x00, 0x3C}, {255, 0, 0, 255}},
        {"RGBAF32",
         true,
         {0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E},
         {255, 0, 188, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.space) + (c.linear ? " linear" : ""));
        const auto colour = kra_import::tile_colour(c.space);
        ASSERT_TRUE(colour);
        const kra_import::TileFormat format{*colour, c.linear};
        const int size = static_cast<int>(c.stored.size());
        Bytes planar(static_cast<std::size_t>(size), 0);
        for (int j = 0; j < size; ++j) planar[static_cast<std::size_t>(j)] = c.stored[static_cast<std::size_t>(j)];
        Bytes file = header(size, 1, 1);
        add_record(file, 0, 0, planar);
        const auto tile = kra_import::read_tiled_layer(file, 1, 1, 0, 0, std::nullopt, format);
        ASSERT_TRUE(tile) << tile.error();
        EXPECT_EQ(px(*tile, 1, 0, 0), c.rgba);

        const auto fill = kra_import::default_pixel_from_bytes(c.stored, format);
        ASSERT_TRUE(fill);
        const auto filled = kra_import::read_tiled_layer(header(size, 0), 1, 1, 0, 0, fill, format);
        ASSERT_TRUE(filled) << filled.error();
        EXPECT_EQ(px(*filled, 1, 0, 0), c.rgba);

        // Tiles of another pixel size are damage, not colour.
        Bytes other = header(size == 4 ? 8 : 4, 1, 1);
        add_record(other, 0, 0, Bytes(size == 4 ? 8 : 4, 0x3C));
        EXPECT_FALSE(kra_import::read_tiled_layer(other, 1, 1, 0, 0, std::nullopt, format));
        EXPECT_FALSE(kra_import::default_pixel_from_bytes(Bytes(size == 4 ? 8 : 4, 0), format));
    }
    for (const char* unread : {"CMYKA", "CMYKAU16", "LABA", "LABAU16", "XYZAF32", "rgbaf16"})
        EXPECT_FALSE(kra_import::tile_colour(unread)) << unread;
}

TEST(KraTiles, TellsAProfileOfLinearLightFromOthers) {
    // A profile of one tone curve tag: its header, the tag table and the tag.
    const auto profile = [](std::string_view tag, Bytes curve) {
        Bytes b(128, 0);
        const auto be32 = [&](std::uint32_t v) {
            for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
        };
        be32(1);
        b.insert(b.end(), tag.begin(), tag.end());
        be32(144);
        be32(static_cast<std::uint32_t>(curve.size()));
        b.insert(b.end(), curve.begin(), curve.end());
        return b;
    };
    const Bytes identity{'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes gamma1{'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0, 1, 0x01, 0x00, 0, 0};
    const Bytes gamma22{'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0, 1, 0x02, 0x33, 0, 0};
    const Bytes table{'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0x40, 0, 0xFF, 0xFF};
    const Bytes power1{'p', 'a', 'r', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    const Bytes srgb{'p', 'a', 'r', 'a', 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0x66, 0x66};
    EXPECT_EQ(kra_import::icc_tone_is_linear(profile("kTRC", identity)), true);
    EXPECT_EQ(kra_import::icc_tone_is_linear(profile("rTRC", gamma1)), true);
    EXPECT_EQ(kra_import::icc_tone_is_linear(profile("kTRC", power1)), true);
    EXPECT_EQ(kra_import::icc_tone_is_linear(profile("rTRC", gamma22)), false);
    EXPECT_EQ(kra_import::icc_tone_is_linear(profile("kTRC", table)), false);
    EXPECT_EQ(kra_import::icc_tone_is_linear(profile("rTRC", srgb)), false);
    // No tone curve, or one cut short: nothing is known.
    EXPECT_EQ(kra_import::icc_tone_is_linear(profile("wtpt", gamma1)), std::nullopt);
    EXPECT_EQ(kra_import::icc_tone_is_linear(profile("kTRC", Bytes{'c', 'u', 'r', 'v', 0, 0})), std::nullopt);
    EXPECT_EQ(kra_import::icc_tone_is_linear(Bytes(100, 0)), std::nullopt);
}
