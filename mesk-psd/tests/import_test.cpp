/*
 * Builds PSD files in memory with build_psd, hands them to import_psd and checks the layers, the
 * error text or the captured log messages that come back. The helpers make layer records, which a
 * test lists bottom first, so a group is written as its divider, then its children, then its
 * folder record. Fields that a test leaves alone keep the builder's defaults: a 4 x 4 canvas, 8
 * bits, mode 3 and a merged image of zeros.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <filesystem>
#include <fstream>

#include "budget_text.hpp"
#include "deflate_stream.hpp"
#include "mesk/protocol/layer_effect.hpp"
#include "mesk/psd/psd_import.hpp"
#include "mesk/support/log.hpp"
#include "mesk/support/memory.hpp"
#include "psd_builder.hpp"

namespace mesk::psd {
namespace {

using namespace test;
using protocol::Layer;
using protocol::LayerType;

// Covers the 2 x 2 top left corner only. Alpha (-1) gets the same value as the colours, so a
// covered pixel is four equal bytes and one number is enough to recognise it.
BLayer pixel_layer(const std::string& name, std::uint8_t value) {
    BLayer l;
    l.bottom = 2;
    l.right = 2;
    l.name = name;
    for (std::int16_t id : {-1, 0, 1, 2}) l.channels.push_back(raw_channel(id, Bytes(4, value)));
    return l;
}

// A folder has no rectangle and no channels; its lsct block alone makes it a group. With an empty
// key the block carries no blend mode, so the record's blend_key is the only one.
BLayer folder(const std::string& name, std::uint32_t type = 1, const std::string& key = "") {
    BLayer l;
    l.name = name;
    l.blocks.push_back(lsct(type, key));
    return l;
}

// Marks the lower end of a group, so it goes before the group's children in the bottom-first list.
BLayer divider() { return folder("</Layer group>", 3); }

// The reference points into r, which must outlive it. A missing name throws, which fails the test
// at once; with duplicate names the first match wins.
const Layer& by_name(const PsdImport& r, const std::string& name) {
    for (const auto& l : r.layers)
        if (l.name == name) return l;
    throw std::runtime_error("no layer " + name);
}

// Result order is bottom to top with each group after its children, which is the order of the
// records once the dividers are dropped.
TEST(Import, NestedGroupsComeBackInPostorderWithTheirFolderProperties) {
    // Top to bottom: O { I { i1 }, o1 }, H (hidden, empty), x
    BFile f;
    BLayer hidden = folder("H", 1);
    // Bit value 2 in the flags byte hides the layer.
    hidden.flags = 2;
    // Type 2 is a closed folder, checked below as collapsed; type 1 is an open one.
    BLayer outer = folder("O", 2, "pass");
    BLayer inner = folder("I", 1, "bad!");
    // The lsct key "bad!" names no blend mode, so this key of the record itself has to take over.
    inner.blend_key = "scrn";
    inner.opacity = 128;
    f.layers = {pixel_layer("x", 1), divider(), hidden, divider(), pixel_layer("o1", 2), divider(),
                pixel_layer("i1", 3), inner, outer};
    auto r = import_psd(build_psd(f));
    ASSERT_TRUE(r) << r.error();
    std::vector<std::string> names;
    for (const auto& l : r->layers) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "H", "o1", "i1", "I", "O"}));
    const Layer& O = by_name(*r, "O");
    const Layer& I = by_name(*r, "I");
    const Layer& H = by_name(*r, "H");
    EXPECT_EQ(O.layer_type, LayerType::Group);
    EXPECT_TRUE(O.collapsed);
    EXPECT_EQ(O.blend_mode, blend::BlendMode::PassThrough);
    EXPECT_FALSE(O.parent_id);
    EXPECT_EQ(I.parent_id, O.id);
    EXPECT_EQ(I.blend_mode, blend::BlendMode::Screen);  // bad key: the folder record's own mode
    EXPECT_NEAR(I.opacity, 128.0f / 255.0f, 1e-6);
    EXPECT_FALSE(H.visible);
    EXPECT_EQ(by_name(*r, "i1").parent_id, I.id);
    EXPECT_EQ(by_name(*r, "o1").parent_id, O.id);
    EXPECT_FALSE(by_name(*r, "x").parent_id);
    for (const auto& l : r->layers) {
        EXPECT_EQ(l.width, 4u);
        // 4 x 4 pixels of 4 bytes are 64: the buffers have the size of the canvas, not of the 2 x
        // 2 rectangle, and groups are held to it too.
        EXPECT_EQ(l.pixels.size(), 64u);
        // Only groups may come without the image resources.
        ASSERT_TRUE(l.layer_type == LayerType::Group || l.psd_image_resources);
    }
}

TEST(Import, PairsRecordDataWithLayers) {
    BFile f;
    // One resource with id 0x03ED, an empty name padded to two bytes, and a data length of zero.
    f.resources = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 0};
    BLayer adj = pixel_layer("adj", 5);
    Bytes curv;
    // The 2 is followed by two pairs, (0, 0) and (255, 255), which are the two curve points
    // expected below.
    for (std::uint32_t v : {1u, 1u, 2u, 0u, 0u, 255u, 255u}) put16(curv, v);
    adj.blocks.push_back({"curv", curv});
    // Fill opacity is a byte out of 255: 51 / 255 = 0.2.
    adj.blocks.push_back({"iOpa", {51, 0}});
    adj.clipping = 1;
    BLayer named = pixel_layer("plain", 6);
    // The record's short name stays "plain" while the luni block says "pläin". The Unicode name
    // must win, and the difference must be logged.
    named.blocks.push_back(unicode_name(u"pl\u00e4in"));
    f.layers = {adj, named};
    // Has to exist before the import runs, or the messages would not be captured.
    log::Capture capture;
    auto r = import_psd(build_psd(f));
    ASSERT_TRUE(r) << r.error();
    const Layer& a = r->layers[0];
    // A layer with pixels stays a raster layer although it also carries an adjustment.
    EXPECT_EQ(a.layer_type, LayerType::Raster);
    ASSERT_TRUE(a.adjustment);
    EXPECT_TRUE(std::holds_alternative<protocol::adjustment::Curves>(*a.adjustment));
    EXPECT_EQ(a.curve_points.size(), 2u);
    ASSERT_TRUE(a.adjustment_raw);
    // The block's bytes are kept unchanged beside the decoded curve.
    EXPECT_EQ(a.adjustment_raw->bytes, curv);
    EXPECT_FLOAT_EQ(a.fill_opacity, 0.2f);
    EXPECT_TRUE(a.clipping_mask);
    EXPECT_EQ(a.psd_image_resources, f.resources);
    EXPECT_EQ(r->layers[1].name, "pl\u00e4in");
    EXPECT_TRUE(capture.contains("PSD import layer name mismatch at index 0"));
}

// One bad divider type makes the sequential parse fail. The import still succeeds, but without
// what that parse would have supplied.
TEST(Import, SequentialFailureStillImportsFromTheSections) {
    BFile f;
    BLayer a = pixel_layer("a", 5);
    // Would give a fill opacity of 0 if it were read; the 1.0 expected below shows that it was
    // lost with the sequential parse.
    a.blocks.push_back({"iOpa", {0, 0}});
    a.blocks.push_back(lsct(5));  // the sections parse stores it as "no divider"
    f.layers = {a};
    // The file says mode 1, yet Rgb is expected, since the mode is not carried over in this
    // fallback either.
    f.mode = 1;
    log::Capture capture;
    auto r = import_psd(build_psd(f));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->color_mode, document::ColorMode::Rgb);
    EXPECT_FLOAT_EQ(r->layers[0].fill_opacity, 1.0f);
    // The resources must be present but empty, not absent: the arrow needs a value to look into.
    EXPECT_TRUE(r->layers[0].psd_image_resources->empty());
    EXPECT_TRUE(capture.contains("parse_psd_sequential failed: Unsupported PSD section-divider type 5"));
}

TEST(Import, PaintingDataBlock) {
    // Lengths come before the data they describe: w * h * 4 bytes of pixels and hm bytes of
    // heightmap. The header takes 50 bytes, so the 4 x 4 block with its heightmap is 50 + 64 + 16
    // = 130 bytes long.
    auto block = [](std::uint32_t w, std::uint32_t h, std::uint32_t hm) {
        Bytes b;
        put_str(b, "MESK");
        put16(b, 1);
        put32(b, w);
        put32(b, h);
        put32(b, w * h * 4);
        put32(b, hm);
        put32(b, 0);
        put32(b, 0);
        put32(b, 1234);
        for (float v : {2.0f, 0.5f, 30.0f, 60.0f}) put32(b, std::bit_cast<std::uint32_t>(v));
        b.insert(b.end(), w * h * 4, 77);
        b.insert(b.end(), hm, 9);
        return b;
    };
    BFile f;
    BLayer good = pixel_layer("good", 1);
    // The block's size equals the canvas, so its pixels (77) replace those decoded from the
    // channels (1).
    good.blocks.push_back({"MESK", block(4, 4, 16)});
    BLayer wrong = pixel_layer("wrong", 1);
    // 3 x 4 does not match the 4 x 4 canvas, so the whole block must be ignored, settings
    // included: the pixels stay 1, and the angle is 45, a number the block does not hold.
    wrong.blocks.push_back({"MESK", block(3, 4, 0)});
    f.layers = {good, wrong};
    auto r = import_psd(build_psd(f));
    ASSERT_TRUE(r) << r.error();
    const Layer& g = r->layers[0];
    EXPECT_EQ(g.pixels, Bytes(64, 77));
    EXPECT_EQ(g.heightmap, Bytes(16, 9));
    EXPECT_FALSE(g.wetness_map);
    EXPECT_EQ(g.wetness_updated_unix_ms, 1234);
    EXPECT_FLOAT_EQ(g.drying_half_life_secs, 2.0f);
    EXPECT_FLOAT_EQ(g.impasto_altitude, 60.0f);
    const Layer& w = r->layers[1];
    EXPECT_EQ(w.pixels[0], 1);
    EXPECT_FLOAT_EQ(w.impasto_angle, 45.0f);
}

// A file of its merged image alone, as several programs write flat files.
TEST(Import, AFlatFileOpensAsOneLayerOfItsMergedImage) {
    // Puts the compression code in front and joins the parts, so a case can list its planes, or
    // its row counts and packets, separately.
    const auto image = [](std::uint16_t code, std::initializer_list<Bytes> body) {
        Bytes b;
        put16(b, code);
        for (const auto& part : body) b.insert(b.end(), part.begin(), part.end());
        return b;
    };
    // Planes of a 2 x 1 picture; PackBits rows as one literal packet each.
    const Bytes row_counts{0, 3, 0, 3, 0, 3};
    // A palette whose entry k is (k, 100 + k, 200 - k).
    Bytes palette(768);
    // The palette is stored as planes: 256 reds, then the greens, then the blues. Sums past 255
    // and differences below 0 wrap, but the entries used, 5 and 40, stay in range and give (5,
    // 105, 195) and (40, 140, 160).
    for (std::size_t k = 0; k < 256; ++k) {
        palette[k] = static_cast<std::uint8_t>(k);
        palette[256 + k] = static_cast<std::uint8_t>(100 + k);
        palette[512 + k] = static_cast<std::uint8_t>(200 - k);
    }
    using enum document::ColorMode;
    struct Case {
        const char* name;
        std::uint16_t mode, depth;
        std::uint8_t channels;
        // Begins with the compression code, as build_psd copies it unchanged.
        Bytes data;
        std::array<std::uint8_t, 8> pixels;  // two RGBA pixels
        document::ColorMode color_mode;
    };
    // The data is planar and the expected pixels are interleaved: {10, 20}, {30, 40}, {50, 60}
    // become (10, 30, 50) and (20, 40, 60). Without an alpha plane alpha is 255, a grey value
    // fills all three colours, and a 16-bit sample keeps its high byte, so 0xC0 0x01 becomes 0xC0.
    const Case cases[] = {
        {"RGB raw", 3, 8, 3, image(0, {{10, 20}, {30, 40}, {50, 60}}), {10, 30, 50, 255, 20, 40, 60, 255}, Rgb},
        {"RGB PackBits",
         3,
         8,
         3,
         image(1, {row_counts, {1, 10, 20}, {1, 30, 40}, {1, 50, 60}}),
         {10, 30, 50, 255, 20, 40, 60, 255},
         Rgb},
        {"RGB with alpha",
         3,
         8,
         4,
         image(0, {{10, 20}, {30, 40}, {50, 60}, {255, 0}}),
         {10, 30, 50, 255, 20, 40, 60, 0},
         Rgb},
        {"16-bit RGB",
         3,
         16,
         3,
         image(0, {{0xC0, 1, 0x30, 1}, {1, 0, 2, 0}, {3, 0, 4, 0}}),
         {0xC0, 1, 3, 255, 0x30, 2, 4, 255},
         Rgb},
        {"grey with alpha",
         1,
         8,
         2,
         image(0, {{90, 200}, {255, 128}}),
         {90, 90, 90, 255, 200, 200, 200, 128},
         Grayscale},
        // Indexed files are always flat: their pixels are palette indices.
        {"indexed", 2, 8, 1, image(1, {{0, 3}, {1, 5, 40}}), {5, 105, 195, 255, 40, 140, 160, 255}, Indexed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BFile f;
        f.width = 2;
        f.height = 1;
        f.mode = c.mode;
        f.depth = c.depth;
        f.channels = c.channels;
        // Only the indexed case has a palette; the others write an empty colour mode section.
        if (c.mode == 2) f.mode_data = palette;
        // Without layer records, the merged image is the only source of pixels.
        f.no_layer_section = true;
        f.image_data = c.data;
        auto r = import_psd(build_psd(f));
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->color_mode, c.color_mode);
        EXPECT_EQ(r->palette.size(), c.mode == 2 ? 256u : 0u);
        ASSERT_EQ(r->layers.size(), 1u);
        const Layer& l = r->layers[0];
        EXPECT_EQ(l.name, "Background");
        EXPECT_EQ(l.layer_type, LayerType::Raster);
        EXPECT_EQ(l.width, 2u);
        EXPECT_EQ(l.height, 1u);
        EXPECT_EQ(Bytes(l.pixels.begin(), l.pixels.end()), Bytes(c.pixels.begin(), c.pixels.end()));
    }
    // A merged image the reader cannot take still leaves nothing to open.
    BFile zipped;
    zipped.no_layer_section = true;
    // Compression code 2 is ZIP, followed by nothing but the two bytes of a zlib header.
    zipped.image_data = Bytes{0, 2, 0x78, 0x9c};
    EXPECT_EQ(import_psd(build_psd(zipped)).error(), "No layers found in PSD");
}

// Layers of an Indexed file hold palette indices: each shown pixel takes
// its palette colour, and the index the resources name transparent is clear.
TEST(Import, AnIndexedFilePaintsItsLayersInItsPalette) {
    BFile f;
    f.mode = 2;
    f.channels = 1;
    // One pixel wider than the layer, so that the third shows what lies outside its rectangle.
    f.width = 3;
    f.height = 1;
    f.mode_data.resize(768);
    // Entry k is (255 - k, k, 9), so a mix-up of planes or indices changes the colour.
    for (std::size_t k = 0; k < 256; ++k) {
        f.mode_data[k] = static_cast<std::uint8_t>(255 - k);
        f.mode_data[256 + k] = static_cast<std::uint8_t>(k);
        f.mode_data[512 + k] = 9;
    }
    f.resources = {'8', 'B', 'I', 'M', 0x04, 0x17, 0, 0, 0, 0, 0, 2, 0, 7};  // transparency index 7
    BLayer l;
    l.name = "Index";
    l.bottom = 1;
    l.right = 2;  // the first two pixels
    // Alpha is 255 for both pixels, so only the transparency index can clear the second one.
    l.channels = {raw_channel(0, {3, 7}), raw_channel(-1, {255, 255})};
    f.layers = {l};
    auto r = import_psd(build_psd(f));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->color_mode, document::ColorMode::Indexed);
    ASSERT_EQ(r->layers.size(), 1u);
    const Layer& layer = r->layers[0];
    // get_pixel packs red into the lowest byte and alpha into the highest: 0xFC is 252, then 3, 9
    // and 255.
    EXPECT_EQ(layer.get_pixel(0, 0), 0xFF0903FCu);  // index 3: (252, 3, 9)
    EXPECT_EQ(layer.get_pixel(1, 0) >> 24, 0u);     // index 7, the transparent one
    EXPECT_EQ(layer.get_pixel(2, 0), 0u);           // off the layer
    ASSERT_EQ(r->palette.size(), 256u);
    EXPECT_EQ(r->palette[3], (std::array<std::uint8_t, 3>{252, 3, 9}));
}

TEST(Import, Refusals) {
    BFile only_groups;
    // A complete but empty group: folders alone do not count as something to open.
    only_groups.layers = {divider(), folder("g")};
    EXPECT_EQ(import_psd(build_psd(only_groups)).error(), "No layers found in PSD");
    // The whole result is checked against the memory limit before anything is
    // made: layers that cover the canvas hold it all.
    BFile big;
    big.width = 3000;
    big.height = 3000;
    // A short merged image keeps the file small; the default would append 3000 * 3000 * 3 zero
    // bytes.
    big.image_data = Bytes{0, 1};
    const auto covering = [](const std::string& name) {
        BLayer l;
        l.bottom = l.right = 3000;
        l.name = name;
        const Bytes zipped = mesk::testing::deflate_stream(Bytes(3000 * 3000, 1));
        // Code 2 is ZIP, which packs nine million equal samples into little data, so the file
        // stays far smaller than the layers it opens to.
        for (std::int16_t id : {-1, 0, 1, 2}) l.channels.push_back({id, 2, zipped});
        return l;
    };
    big.layers = {covering("a"), covering("b")};
    ImportLimits limits;
    // Two layers take 2 * 3000 * 3000 * 4 = 72,000,000 bytes, about 68.7 MiB and shown as 69. That
    // is over 64 MiB but fits the 80 MiB tried next.
    limits.max_total_bytes = 64ULL << 20;
    auto r = import_psd(build_psd(big), limits);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "2 layers of 3000 × 3000 pixels need 69 MiB; " + mesk::testing::budget_free("64 MiB"));
    limits.max_total_bytes = 80ULL << 20;
    EXPECT_TRUE(import_psd(build_psd(big), limits));
    // Small layers on a huge canvas book the rows they cover, not the canvas:
    // eight 2 x 2 layers of 30000 x 30000 (29 GB of canvases) open within
    // 1 MiB, and past a smaller budget are refused with their sizes.
    BFile huge;
    huge.width = 30000;
    huge.height = 30000;
    // Needed here: the default merged image would be 2.7 GB of zeros.
    huge.image_data = Bytes{0, 1};
    for (int i = 0; i < 8; ++i) huge.layers.push_back(pixel_layer("l" + std::to_string(i), 1));
    const auto huge_file = build_psd(huge);
    EXPECT_LT(huge_file.size(), 64u * 1024u);
    limits.max_total_bytes = 1ULL << 20;
    r = import_psd(huge_file, limits);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->layers.size(), 8u);
    // Pixel (1, 1) is the last one that the 2 x 2 rectangle covers.
    EXPECT_EQ(r->layers[0].get_pixel(1, 1), 0x01010101u);
    // The eight layers are booked at 128 KiB, 16 KiB each, which fits 1 MiB but not 64 KiB.
    limits.max_total_bytes = 64ULL << 10;
    r = import_psd(huge_file, limits);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "The pixels of 8 layers on a 30000 × 30000 canvas need 128 KiB; " + mesk::testing::budget_free("64 KiB"));
    // A path that cannot be opened gives an error result, not an exception.
    EXPECT_FALSE(import_psd_file("/nonexistent/dir/file.psd"));
    // Image resources copied into every layer count against the limit too.
    BFile resources;
    resources.layers = {pixel_layer("a", 1), pixel_layer("b", 1)};
    resources.resources = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0x10, 0};
    // Fills up the 0x1000 bytes that the header declares, making 4108 bytes in total. Two copies
    // are 8216 bytes, over the limit of 4096.
    resources.resources.resize(12 + 0x1000, 0);
    limits.max_total_bytes = 4096;
    auto heavy = import_psd(build_psd(resources), limits);
    ASSERT_FALSE(heavy);
    // Only the start of the message is compared, so the exact amount is left open.
    EXPECT_NE(heavy.error().find("2 copies of the image resources need "), std::string::npos) << heavy.error();
}

}  // namespace
}  // namespace mesk::psd
